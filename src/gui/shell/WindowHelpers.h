#pragma once
// Small window services used by every dialog: texts by number, message boxes
// by number, centring, file dialog filters and transparent picture copies.

#include "ui/UserInterface.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QValidator>

#include <string>

class QPainter;
class QRect;
class QWidget;

namespace kvx {
struct DialogTexts;
}

namespace kvx::gui {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }
// Text `relative` of the current language.
QString TextId(int relative);

void SetWindowTextId(QWidget* window, int relative);
// Sets the text of the child whose object name is the control number.
void SetItemTextId(QWidget* dialog, int control, int relative);
void DrawTextId(QPainter& painter, int relative, const QRect& rect, int flags);

// The text of a dialog control in the current language ("" when missing).
QString DialogText(const DialogTexts* dialog, int control);
QString DialogText(const DialogTexts* dialog, const char* key);

// Caption 0: the program's name.
Answer MessageBoxId(UserInterface& ui, int textId, int captionId, Buttons buttons, Icon icon);
Answer MessageBoxFormat(UserInterface& ui, int formatId, int captionId, Buttons buttons, Icon icon,
                        const std::string& argument);

// Centres a window over its parent (on the screen without one), kept on the screen.
void CentreWindow(QWidget* window);
// Where CentreWindow puts a window of `size` over `parent` on `screen`.
QPoint CentredPosition(const QRect& parent, const QSize& size, const QRect& screen);

// A file-dialog filter from a "description|pattern|..." text: patterns match
// both cases, and *.* matches every file.
QString FileDialogFilter(const QString& text);
QString FileDialogFilter(int relative);

// Shrinks a window to the available area of its screen and moves it onto it.
void FitOnScreen(QWidget* window);

// Two rows of a picture strip (magenta transparent): on `window`, then on `selection`.
QImage PictureRows(const QImage& strip, const QColor& window, const QColor& selection);
// One 16 x 16 cell of a strip with its magenta pixels transparent.
QPixmap StripCell(const QImage& strip, int cell);

// The hourglass for the length of a scope.
class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Turns what is typed into upper case.
class UpperCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// A volume label: upper case, and a keystroke the label cannot hold is refused.
class LabelValidator : public UpperCaseValidator {
public:
  using UpperCaseValidator::UpperCaseValidator;
  State validate(QString& input, int& position) const override;
};

// Copies `width` pixels of the strip from cell `cell` (x = 16 cell) onto the
// painter; pixels of `key` show `background`.
void CopyTransparent(QPainter& painter, int x, int y, const QImage& strip, QRgb key, const QColor& background,
                     int cell, int width);

}  // namespace kvx::gui
