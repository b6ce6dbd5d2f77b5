#pragma once
// After a left press that may start a drag: waits until the pointer leaves
// the dead zone around the press with the button still down (then the drag
// starts) or the button comes up (nothing happens). The dead zone is the
// desktop's start-drag distance.

#include <QObject>
#include <QPoint>

#include <functional>

namespace kvx::gui {

class DragStartWatch : public QObject {
  Q_OBJECT

public:
  // Watches the application's mouse events from `pressedAt` (global) on;
  // `start` runs once the pointer has left the dead zone. The watch ends
  // itself; one started while another runs replaces it.
  static void Start(QObject* owner, QPoint pressedAt, std::function<void()> start);
  // Whether a watch is waiting.
  static bool Waiting();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  DragStartWatch(QObject* owner, QPoint pressedAt, std::function<void()> start);
  ~DragStartWatch() override;
  void Finish();

  QPoint pressedAt_;
  std::function<void()> start_;
};

}  // namespace kvx::gui
