#include "mainwindow/FileListWidget.h"

#include "shell/SweepSelect.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

namespace kvx::gui {

ListMeasures ListMeasures::Of(const QFont& font) {
  const QFontMetrics m(font);
  ListMeasures out;
  out.nameWidth = m.horizontalAdvance("MMMMMMMM.MMM  ");
  out.digitsWidth = m.horizontalAdvance("12345678");
  out.digit = m.horizontalAdvance("8");
  out.lineHeight = std::max(16, m.height());
  return out;
}

void FileLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  p->save();
  p->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  p->setFont(option.font);

  const int kind = index.data(kRoleKind).toInt();
  if (!pictures_.isNull()) {
    const qreal ratio = pictures_.devicePixelRatio();
    const QRectF source(16.0 * (kind + 8) * ratio, selected ? 16 * ratio : 0, 16 * ratio, 16 * ratio);
    p->drawImage(QRectF(r.left() + 5, r.top(), 16, 16), pictures_, source);
  }
  const ListMeasures& m = measures_;
  const int h = r.height();
  p->drawText(QRect(r.left() + 25, r.top(), m.nameWidth + 8 * m.digit, h), Qt::AlignLeft | Qt::AlignTop,
              index.data(Qt::DisplayRole).toString());
  p->drawText(QRect(r.left() + 25, r.top(), m.nameWidth + 8 * m.digit, h), Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
              index.data(kRoleSize).toString());
  p->drawText(QRect(r.left() + 25 + m.nameWidth + 3 * m.digit + m.digitsWidth, r.top(), r.width(), h),
              Qt::AlignLeft | Qt::AlignTop, index.data(kRoleDateTime).toString());
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text), 1, Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

QSize FileLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(25 + measures_.nameWidth + 18 * measures_.digit + 2 * measures_.digitsWidth, measures_.lineHeight);
}

FileListWidget::FileListWidget(QWidget* parent) : QListWidget(parent), delegate_(new FileLineDelegate(this)) {
  setObjectName("180");
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Files leave by dragging; drops go to the window.
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  auto* sweep = new SweepSelect(this, true);
  connect(sweep, &SweepSelect::ended, this, [this](bool swept, int row, QPoint globalPos) {
    if (swept) {
      emit sweepEnded();
      return;
    }
    // A click rather than a sweep: the line keeps its selection and gets the menu.
    if (QListWidgetItem* line = item(row)) line->setSelected(!line->isSelected());
    emit menuRequested(row, globalPos);
  });
}

void FileListWidget::SetListFont(const QFont& font) {
  setFont(font);
  measures_ = ListMeasures::Of(font);
  delegate_->SetMeasures(measures_);
  doItemsLayout();
  viewport()->update();
}

void FileListWidget::SetPictures(const QImage& twoRows) {
  delegate_->SetPictures(twoRows);
  viewport()->update();
}

void FileListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && count() > 0) emit openRequested();
}

void FileListWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
    emit openRequested();
    return;
  }
  if ((key == Qt::Key_Backspace && modifiers == Qt::NoModifier) || (key == Qt::Key_Up && modifiers == Qt::AltModifier)) {
    emit parentRequested();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FileListWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu comes with the release of the right button.
  if (event->reason() != QContextMenuEvent::Keyboard) {
    event->accept();
    return;
  }
  const int row = currentRow();
  const QRect line = row >= 0 ? visualItemRect(item(row)) : QRect();
  const QPoint at = line.isValid() ? line.bottomLeft() + QPoint(25, 0) : QPoint(0, 0);
  emit menuRequested(row, viewport()->mapToGlobal(at));
}

void FileListWidget::startDrag(Qt::DropActions) { emit dragRequested(); }

}  // namespace kvx::gui
