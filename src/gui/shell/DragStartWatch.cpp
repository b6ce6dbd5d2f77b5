#include "shell/DragStartWatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace kvx::gui {

namespace {
QPointer<DragStartWatch> current;
}  // namespace

DragStartWatch::DragStartWatch(QObject* owner, QPoint pressedAt, std::function<void()> start)
    : QObject(owner), pressedAt_(pressedAt), start_(std::move(start)) {
  qApp->installEventFilter(this);
}

DragStartWatch::~DragStartWatch() { qApp->removeEventFilter(this); }

void DragStartWatch::Start(QObject* owner, QPoint pressedAt, std::function<void()> start) {
  if (current) current->Finish();
  current = new DragStartWatch(owner, pressedAt, std::move(start));
}

bool DragStartWatch::Waiting() { return current && current->start_; }

void DragStartWatch::Finish() {
  qApp->removeEventFilter(this);
  start_ = nullptr;
  deleteLater();
}

bool DragStartWatch::eventFilter(QObject* watched, QEvent* event) {
  if (!start_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Finish();
  } else if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    if (!(move->buttons() & Qt::LeftButton)) {
      Finish();
    } else if ((move->globalPosition().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
      const std::function<void()> start = std::move(start_);
      Finish();
      start();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx::gui
