#pragma once
// The toolbar: a row of 24 x 22 picture buttons drawn from one strip, with
// push buttons, radio groups, disabled pictures, two looks, hosted child
// controls, and a help mode on the right button that shows a button's help
// line without running it. Commands and help requests leave as signals.

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace kvx::gui {

class ToolbarControl : public QWidget {
  Q_OBJECT

public:
  enum Style : std::uint8_t { kPush = 0, kRadio = 2, kToggle = 3 };
  enum State : std::uint8_t { kUp = 0, kDown = 1, kDisabled = 2 };
  static constexpr std::uint8_t kNoButton = 255;
  static constexpr int kLeftMargin = 6;
  static constexpr int kTopMargin = 3;
  static constexpr int kButtonWidth = 24;
  static constexpr int kButtonHeight = 22;

  struct Slot {
    bool drawable = true;
    int gapBefore = 0, width = kButtonWidth, gapAfter = 0, offset = 0, height = kButtonHeight;
    int command = 0, groupFirst = 0, groupLast = 0;
    std::uint8_t style = kPush, state = kUp;
    int cell = 0, disabledCell = 0;
    QWidget* control = nullptr;
    QRect rect;  // hit-test rectangle, right and bottom edges excluded
    QString toolTip;
  };

  // backgroundDown / backgroundUp: commands sent for presses and releases
  // outside every button (0: none).
  ToolbarControl(QWidget* parent, QPixmap strip, int backgroundDown, int backgroundUp, bool alternateLook);

  // disabledCell -1: the same picture in every state.
  void AddButton(int command, int cell, Style style, State state, int gapBefore, int gapAfter, int groupFirst,
                 int groupLast, int disabledCell, int offset);
  // Hosts a child control in the next slot; the toolbar takes ownership.
  QWidget* AddControl(QWidget* control, int width, int gapAfter, int gapBefore, int height, int offset);
  // False when no button has that command.
  bool SetState(int command, std::uint8_t state);
  // The text shown when the pointer rests on the button of a command.
  void SetToolTip(int command, const QString& text);
  QString toolTip(int command) const;
  // kNoButton when no button has that command.
  std::uint8_t GetState(int command) const;
  void SetStrip(QPixmap strip);

  const std::vector<Slot>& buttonSlots() const { return slots_; }
  bool helpMode() const { return helpMode_; }
  // The button pressed or highlighted; -1 for none.
  int currentIndex() const { return current_; }
  // Right edge of the last slot plus its gap after.
  int ContentWidth() const;

signals:
  // A click completed on a button (with its new state) or on the background.
  void commandPosted(int command, int state);
  // Help line of a command; command 0 clears it, separator: over no button.
  void menuSelected(int command, bool separator);

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int HitTest(QPoint point, bool includeDisabled) const;
  void DrawButton(QPainter& p, const Slot& slot, std::uint8_t state, bool highlight) const;
  void Redraw(int index) { if (index >= 0) update(slots_[index].rect.adjusted(0, 0, 1, 1)); }
  // What a slot is drawn as right now.
  std::uint8_t ShownState(int index) const;

  QPixmap strip_;
  std::vector<Slot> slots_;
  int backgroundDown_, backgroundUp_;
  bool alternateLook_;
  int current_ = -1;
  std::uint8_t stateBeforePress_ = kUp, pendingState_ = kUp;
  bool pointerInside_ = false, leftTracking_ = false, helpMode_ = false;
};

}  // namespace kvx::gui
