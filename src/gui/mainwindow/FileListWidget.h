#pragma once
// The file list: one drawn line per entry of the current image directory,
// extended selection, the right-button sweep, double click and Enter,
// Backspace and Alt+Up for the parent, a context menu on a right click
// that does not move, and a left drag that carries the selection out.

#include <QImage>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace kvx::gui {

// Column measures of the list font.
struct ListMeasures {
  int nameWidth = 0;   // W1: "MMMMMMMM.MMM  "
  int digitsWidth = 0; // W8: "12345678"
  int digit = 0;       // d: "8"
  int lineHeight = 16;
  static ListMeasures Of(const QFont& font);
};

// Item data roles of a line.
enum ListRole : int {
  kRoleEntry = Qt::UserRole,  // index into the window's entries
  kRoleKind,
  kRoleSize,
  kRoleDateTime,
};

class FileLineDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void SetMeasures(const ListMeasures& measures) { measures_ = measures; }
  // Two rows of the list pictures: on the window colour, then on the selection colour.
  void SetPictures(const QImage& twoRows) { pictures_ = twoRows; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  ListMeasures measures_;
  QImage pictures_;
};

class FileListWidget : public QListWidget {
  Q_OBJECT

public:
  explicit FileListWidget(QWidget* parent);
  FileLineDelegate* lineDelegate() const { return delegate_; }
  void SetListFont(const QFont& font);
  void SetPictures(const QImage& twoRows);
  const ListMeasures& measures() const { return measures_; }

signals:
  // Double click or Enter on the line with the focus.
  void openRequested();
  // The right-button sweep ended.
  void sweepEnded();
  // Backspace or Alt+Up.
  void parentRequested();
  // A right click that did not sweep, or the menu key: the line (-1 for
  // none) and where the menu goes.
  void menuRequested(int row, QPoint globalPos);
  // A left press moved out of the dead zone: the selection (a line pressed
  // outside it became the selection first) is to be dragged out.
  void dragRequested();

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

private:
  FileLineDelegate* delegate_;
  ListMeasures measures_;
};

}  // namespace kvx::gui
