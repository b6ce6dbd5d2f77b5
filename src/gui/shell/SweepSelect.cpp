#include "shell/SweepSelect.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

namespace kvx::gui {

SweepSelect::SweepSelect(QListWidget* list, bool pressToggles)
    : QObject(list), list_(list), pressToggles_(pressToggles) {
  list->viewport()->installEventFilter(this);
}

int SweepSelect::RowAt(QPoint point) const {
  for (int row = 0; row < list_->count(); ++row)
    if (list_->visualItemRect(list_->item(row)).contains(point)) return row;
  return -1;
}

void SweepSelect::Invert(int row) {
  if (QListWidgetItem* line = list_->item(row)) line->setSelected(!line->isSelected());
}

bool SweepSelect::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return QObject::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    if (mouse->button() != Qt::RightButton) return false;
    sweeping_ = true;
    swept_ = false;
    pressedAt_ = at;
    lastTouched_ = -1;
    if (pressToggles_) {
      lastTouched_ = RowAt(at);
      Invert(lastTouched_);
    }
    return true;
  }
  if (!sweeping_) return false;
  if (type == QEvent::MouseMove) {
    if ((at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) swept_ = true;
    const int row = RowAt(at);
    if (row < 0 || row == lastTouched_) return true;
    swept_ = true;
    if (lastTouched_ < 0) {
      Invert(row);
    } else {
      const int step = row > lastTouched_ ? 1 : -1;
      for (int r = lastTouched_ + step; r != row + step; r += step) Invert(r);
    }
    lastTouched_ = row;
    return true;
  }
  if (mouse->button() != Qt::RightButton) return true;
  sweeping_ = false;
  const int row = lastTouched_;
  lastTouched_ = -1;
  emit ended(swept_, row, mouse->globalPosition().toPoint());
  return true;
}

}  // namespace kvx::gui
