#pragma once
// The right-button sweep of a list: pressing the right button starts it;
// each time the pointer reaches a line other than the last one touched,
// that line and every line between it and the last one (not the last one
// itself) change their selection, and it becomes the last one touched.
// Mouse moves go to the sweep while it lasts; releasing the button ends it.

#include <QObject>
#include <QPoint>

class QListWidget;

namespace kvx::gui {

class SweepSelect : public QObject {
  Q_OBJECT

public:
  // With pressToggles the line pressed changes at once and is the last one
  // touched; otherwise the first line reached changes alone.
  SweepSelect(QListWidget* list, bool pressToggles);

signals:
  // The sweep ended. swept: the pointer left the line pressed (or moved
  // beyond the drag distance); row: the last line touched, -1 for none.
  void ended(bool swept, int row, QPoint globalPos);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int RowAt(QPoint point) const;
  void Invert(int row);

  QListWidget* list_;
  bool pressToggles_;
  bool sweeping_ = false;
  bool swept_ = false;
  int lastTouched_ = -1;
  QPoint pressedAt_;
};

}  // namespace kvx::gui
