#include "shell/ToolbarControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kvx::gui {

namespace {
const QColor kLightGray(192, 192, 192);
const QColor kGray(128, 128, 128);
}  // namespace

ToolbarControl::ToolbarControl(QWidget* parent, QPixmap strip, int backgroundDown, int backgroundUp,
                               bool alternateLook)
    : QWidget(parent),
      strip_(std::move(strip)),
      backgroundDown_(backgroundDown),
      backgroundUp_(backgroundUp),
      alternateLook_(alternateLook) {
  setObjectName("ControlBar");
  setFocusPolicy(Qt::NoFocus);  // the toolbar never keeps the keyboard focus
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolbarControl::SetStrip(QPixmap strip) {
  strip_ = std::move(strip);
  update();
}

static void PlaceSlot(std::vector<ToolbarControl::Slot>& row, ToolbarControl::Slot& slot, bool alternate) {
  const int top = ToolbarControl::kTopMargin + slot.offset;
  const int left = (row.empty() ? ToolbarControl::kLeftMargin
                                : row.back().rect.right() + 1 + row.back().gapAfter - 1) +
                   slot.gapBefore;
  const int right = left + slot.width + (alternate ? 1 : 0);
  slot.rect = QRect(QPoint(left, top), QPoint(right - 1, top + slot.height - 1));
}

void ToolbarControl::AddButton(int command, int cell, Style style, State state, int gapBefore, int gapAfter,
                               int groupFirst, int groupLast, int disabledCell, int offset) {
  Slot slot;
  slot.command = command;
  slot.cell = cell;
  slot.disabledCell = disabledCell < 0 ? cell : disabledCell;
  slot.style = style;
  slot.state = state;
  slot.gapBefore = gapBefore;
  slot.gapAfter = gapAfter;
  slot.groupFirst = groupFirst;
  slot.groupLast = groupLast;
  slot.offset = offset;
  PlaceSlot(slots_, slot, alternateLook_);
  slots_.push_back(slot);
  update();
}

QWidget* ToolbarControl::AddControl(QWidget* control, int width, int gapAfter, int gapBefore, int height,
                                    int offset) {
  Slot slot;
  slot.drawable = false;
  slot.width = width;
  slot.height = height;
  slot.gapAfter = gapAfter;
  slot.gapBefore = gapBefore;
  slot.offset = offset;
  slot.control = control;
  PlaceSlot(slots_, slot, alternateLook_);
  control->setParent(this);
  control->setGeometry(slot.rect.left(), slot.rect.top(), width, height);
  control->show();
  slots_.push_back(slot);
  return control;
}

int ToolbarControl::ContentWidth() const {
  return slots_.empty() ? kLeftMargin : slots_.back().rect.right() + 1 + slots_.back().gapAfter;
}

bool ToolbarControl::SetState(int command, std::uint8_t state) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.drawable || s.command != command) continue;
    if (s.state != state) {
      s.state = state;
      Redraw(static_cast<int>(i));
    }
    return true;
  }
  return false;
}

void ToolbarControl::SetToolTip(int command, const QString& text) {
  for (Slot& s : slots_)
    if (s.drawable && s.command == command) s.toolTip = text;
}

QString ToolbarControl::toolTip(int command) const {
  for (const Slot& s : slots_)
    if (s.drawable && s.command == command) return s.toolTip;
  return {};
}

bool ToolbarControl::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const int hit = HitTest(help->pos(), true);
  if (hit >= 0 && !slots_[hit].toolTip.isEmpty()) {
    QToolTip::showText(help->globalPos(), slots_[hit].toolTip, this, slots_[hit].rect);
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

std::uint8_t ToolbarControl::GetState(int command) const {
  for (const Slot& s : slots_)
    if (s.drawable && s.command == command) return s.state;
  return kNoButton;
}

int ToolbarControl::HitTest(QPoint point, bool includeDisabled) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.drawable || !s.rect.contains(point)) continue;
    if (s.state == kDisabled && !includeDisabled) continue;
    return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t ToolbarControl::ShownState(int index) const {
  const Slot& s = slots_[index];
  if (index == current_ && leftTracking_) return pointerInside_ ? pendingState_ : std::uint8_t{kUp};
  return s.state;
}

void ToolbarControl::DrawButton(QPainter& p, const Slot& slot, std::uint8_t state, bool highlight) const {
  const int w = kButtonWidth, h = kButtonHeight;
  p.save();
  p.translate(slot.rect.topLeft());
  p.fillRect(0, 0, w, h, kLightGray);
  const int cell = state == kDisabled ? slot.disabledCell : slot.cell;
  const int shift = state == kDown ? 1 : 0;
  p.drawPixmap(QPointF((w - 16) / 2 + shift, (h - 17) / 2 + shift), strip_,
               QRectF(16.0 * cell * strip_.devicePixelRatio(), 0, 16 * strip_.devicePixelRatio(),
                      16 * strip_.devicePixelRatio()));
  auto hline = [&](int x, int y, int length, QColor c) { p.fillRect(x, y, length, 1, c); };
  auto vline = [&](int x, int y, int length, QColor c) { p.fillRect(x, y, 1, length, c); };
  const QColor frame = palette().color(QPalette::WindowText);
  if (!alternateLook_) {
    hline(1, 0, w - 2, frame);
    hline(1, h - 1, w - 2, frame);
    vline(0, 1, h - 2, frame);
    vline(w - 1, 1, h - 2, frame);
    if (state == kDown) {
      hline(1, 1, w - 2, kGray);
      vline(1, 1, h - 2, kGray);
    } else {
      hline(1, 1, w - 3, Qt::white);
      vline(1, 1, h - 3, Qt::white);
      hline(1, h - 2, w - 2, kGray);
      hline(2, h - 3, w - 3, kGray);
      vline(w - 2, 1, h - 2, kGray);
      vline(w - 3, 2, h - 4, kGray);
    }
  } else if (state == kDown) {
    hline(0, 0, w, kGray);
    vline(0, 0, h, kGray);
  } else {
    hline(0, h - 1, w, kGray);
    vline(w - 1, 0, h, kGray);
    hline(0, 0, w - 1, Qt::white);
    vline(0, 0, h - 1, Qt::white);
  }
  if (highlight) {
    const QColor blue(0, 0, 255);
    hline(1, 1, w - 2, blue);
    vline(1, 1, h - 2, blue);
    hline(2, h - 2, w - 3, blue);
    vline(w - 2, 1, h - 2, blue);
  }
  p.restore();
}

void ToolbarControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int W = width(), H = height();
  p.fillRect(0, 1, W, H - 3, palette().color(QPalette::Button));
  p.fillRect(0, 0, W, 1, Qt::white);
  p.fillRect(0, H - 2, W, 1, kGray);
  p.fillRect(0, H - 1, W, 1, Qt::black);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].drawable) continue;
    const int index = static_cast<int>(i);
    DrawButton(p, slots_[i], ShownState(index), helpMode_ && index == current_);
  }
}

void ToolbarControl::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (helpMode_) return;
    pointerInside_ = true;
    leftTracking_ = true;
    const int hit = HitTest(at, false);
    if (hit < 0) {
      if (backgroundDown_ != 0) emit commandPosted(backgroundDown_, 0);
      return;
    }
    Slot& s = slots_[hit];
    if (s.style == kRadio && s.state == kDown) return;
    current_ = hit;
    stateBeforePress_ = s.state;
    pendingState_ = s.state == kDown ? kUp : kDown;
    Redraw(hit);
    emit menuSelected(s.command, false);
  } else if (event->button() == Qt::RightButton) {
    if (leftTracking_) return;
    helpMode_ = true;
    const int hit = HitTest(at, true);
    if (hit >= 0) emit menuSelected(slots_[hit].command, false);
    else emit menuSelected(0, true);
    current_ = hit;
    Redraw(hit);
  }
}

void ToolbarControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (leftTracking_) {
    if (current_ >= 0) {
      const bool inside = slots_[current_].rect.contains(at);
      if (inside != pointerInside_) {
        pointerInside_ = inside;
        Redraw(current_);
      }
    }
    return;
  }
  if ((event->buttons() & Qt::RightButton) && !helpMode_) helpMode_ = true;
  if (!helpMode_) return;
  const int hit = HitTest(at, true);
  if (hit == current_) return;
  const int previous = current_;
  current_ = hit;
  Redraw(previous);
  Redraw(hit);
  if (hit >= 0) emit menuSelected(slots_[hit].command, false);
  else emit menuSelected(0, true);
}

void ToolbarControl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (!leftTracking_) return;
    leftTracking_ = false;
    if (current_ < 0) {
      if (backgroundUp_ != 0) emit commandPosted(backgroundUp_, 1);
      return;
    }
    const int index = current_;
    Slot& s = slots_[index];
    if (HitTest(at, false) == index) {
      if (s.style == kRadio || s.style == kToggle) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
          Slot& other = slots_[i];
          if (static_cast<int>(i) == index || !other.drawable) continue;
          if (other.command < s.groupFirst || other.command > s.groupLast) continue;
          if (other.state != kUp) {
            other.state = kUp;
            Redraw(static_cast<int>(i));
          }
        }
      }
      const std::uint8_t newState =
          s.style == kPush ? std::uint8_t{kUp} : std::uint8_t(stateBeforePress_ == kDown ? kUp : kDown);
      s.state = newState;
      emit commandPosted(s.command, newState);
    }
    emit menuSelected(0, false);
    current_ = -1;
    Redraw(index);
  } else if (event->button() == Qt::RightButton) {
    if (!helpMode_) return;
    helpMode_ = false;
    emit menuSelected(0, false);
    const int previous = current_;
    current_ = -1;
    Redraw(previous);
  }
}

}  // namespace kvx::gui
