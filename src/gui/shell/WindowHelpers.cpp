#include "shell/WindowHelpers.h"

#include "image/ImageEdits.h"

#include "shell/Languages.h"
#include "shell/Pictures.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStringList>
#include <QWidget>
#include <QWindow>

namespace kvx::gui {

QString TextId(int relative) { return Q(LoadText(relative)); }

void SetWindowTextId(QWidget* window, int relative) { window->setWindowTitle(TextId(relative)); }

void SetItemTextId(QWidget* dialog, int control, int relative) {
  QWidget* item = dialog->findChild<QWidget*>(QString::number(control));
  if (auto* label = qobject_cast<QLabel*>(item)) label->setText(TextId(relative));
  else if (auto* button = qobject_cast<QAbstractButton*>(item)) button->setText(TextId(relative));
  else if (auto* group = qobject_cast<QGroupBox*>(item)) group->setTitle(TextId(relative));
}

void DrawTextId(QPainter& painter, int relative, const QRect& rect, int flags) {
  painter.drawText(rect, flags, TextId(relative));
}

QString DialogText(const DialogTexts* dialog, int control) {
  return dialog ? Q(dialog->Control(control)) : QString();
}

QString DialogText(const DialogTexts* dialog, const char* key) {
  return dialog ? Q(dialog->Control(key)) : QString();
}

Answer MessageBoxId(UserInterface& ui, int textId, int captionId, Buttons buttons, Icon icon) {
  return ui.Message(LoadText(textId), captionId ? LoadText(captionId) : std::string(), buttons, icon);
}

Answer MessageBoxFormat(UserInterface& ui, int formatId, int captionId, Buttons buttons, Icon icon,
                        const std::string& argument) {
  return ui.Message(FormatTextId(formatId, {argument}), captionId ? LoadText(captionId) : std::string(), buttons,
                    icon);
}

QPoint CentredPosition(const QRect& parent, const QSize& size, const QRect& screen) {
  int x = parent.left() + (parent.width() - size.width()) / 2;
  int y = parent.top() + (parent.height() - size.height()) / 2;
  if (x + size.width() > screen.right() + 1) x = screen.right() + 1 - size.width();
  if (y + size.height() > screen.bottom() + 1) y = screen.bottom() + 1 - size.height();
  if (x < screen.left()) x = screen.left();
  if (y < screen.top()) y = screen.top();
  return {x, y};
}

void CentreWindow(QWidget* window) {
  QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  QScreen* screen = parent ? parent->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize size = window->frameGeometry().size().expandedTo(window->sizeHint());
  const QRect over = parent ? parent->frameGeometry() : area;
  window->move(CentredPosition(over, size, area));
}

void FitOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame the window manager adds; before it is known, room for a title bar and borders.
  QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  if (frame.isNull()) {
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    frame = QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
  }
  const QSize room = area.size().shrunkBy(frame);
  const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  // A window that fits where it is stays there.
  const QPoint corner = window->geometry().topLeft() - QPoint(frame.left(), frame.top());
  const QSize outer = size.grownBy(frame);
  QPoint place = corner;
  place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
  place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
  if (place != corner) window->move(place);
}

QImage PictureRows(const QImage& strip, const QColor& window, const QColor& selection) {
  const qreal ratio = strip.devicePixelRatio();
  QImage rows(strip.width(), strip.height() * 2, QImage::Format_ARGB32_Premultiplied);
  rows.setDevicePixelRatio(ratio);
  QPainter p(&rows);
  const int width = qRound(strip.width() / ratio);
  CopyTransparent(p, 0, 0, strip, kTransparentKey, window, 0, width);
  CopyTransparent(p, 0, 16, strip, kTransparentKey, selection, 0, width);
  return rows;
}

QPixmap StripCell(const QImage& strip, int cell) {
  const qreal ratio = strip.devicePixelRatio();
  QImage one(qRound(16 * ratio), qRound(16 * ratio), QImage::Format_ARGB32_Premultiplied);
  one.setDevicePixelRatio(ratio);
  one.fill(Qt::transparent);
  QPainter p(&one);
  CopyTransparent(p, 0, 0, strip, kTransparentKey, Qt::transparent, cell, 16);
  p.end();
  return QPixmap::fromImage(one);
}

QString FileDialogFilter(int relative) { return FileDialogFilter(TextId(relative)); }

QString FileDialogFilter(const QString& text) {
  const QStringList parts = text.split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    const int open = description.lastIndexOf('(');
    if (open > 0) description = description.left(open).trimmed();
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      if (pattern == "*.*") {
        patterns << "*";
        continue;
      }
      patterns << pattern.toUpper();
      if (pattern.toLower() != pattern.toUpper()) patterns << pattern.toLower();
    }
    patterns.removeDuplicates();
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
  }
  return filters.join(";;");
}

void CopyTransparent(QPainter& painter, int x, int y, const QImage& strip, QRgb key, const QColor& background,
                     int cell, int width) {
  const qreal ratio = strip.devicePixelRatio();
  const QRect source(qRound(16 * cell * ratio), 0, qRound(width * ratio), strip.height());
  QImage part = strip.copy(source).convertToFormat(QImage::Format_ARGB32);
  // The mask: pixels of the key colour take the background.
  for (int row = 0; row < part.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
    for (int col = 0; col < part.width(); ++col)
      if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF)) line[col] = background.rgba();
  }
  part.setDevicePixelRatio(ratio);
  painter.drawImage(QPoint(x, y), part);
}

QValidator::State LabelValidator::validate(QString& input, int& position) const {
  UpperCaseValidator::validate(input, position);
  for (const QChar c : input)
    if (!LabelCanHold(S(QString(c)), 437)) return Invalid;
  return Acceptable;
}

}  // namespace kvx::gui
