#include "mainwindow/HeaderStrip.h"

#include "mainwindow/ListLineText.h"

#include "image/FormatTable.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kvx::gui {

namespace {
const QColor kLightGray(192, 192, 192);
const QColor kGray(128, 128, 128);
}  // namespace

HeaderStrip::HeaderStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("HeaderStrip");
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetTitles();
}

void HeaderStrip::SetMeasures(const ListMeasures& measures) {
  measures_ = measures;
  update();
}

void HeaderStrip::SetTitles() {
  titles_ = {TextId(kTxtName), TextId(kTxtSize), TextId(kTxtDate), TextId(kTxtTime)};
  update();
}

int HeaderStrip::StripHeight() const { return fontMetrics().boundingRect("Eesg").height() + 4; }

void HeaderStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int W = width(), H = height();
  p.fillRect(0, 1, W, H - 3, kLightGray);
  p.fillRect(0, 0, W, 1, Qt::white);
  p.fillRect(0, H - 2, W, 1, kGray);
  p.fillRect(0, H - 1, W, 1, Qt::black);
  const ListMeasures& m = measures_;
  const int top = 1, bottom = H - 2;
  auto title = [&](int index, int from, int to) {
    p.drawText(QRect(QPoint(from, top), QPoint(to - 1, bottom)), Qt::AlignCenter, titles_.value(index));
  };
  p.setPen(Qt::black);
  title(0, 25, 25 + m.nameWidth / 2);
  title(1, 25 + m.nameWidth, 25 + m.nameWidth + 10 * m.digit);
  const int x = 25 + m.nameWidth + m.digitsWidth + 3 * m.digit;
  title(2, x, x + 7 * m.digit);
  title(3, x + 8 * m.digit, x + 15 * m.digit);
}

void HeaderStrip::mousePressEvent(QMouseEvent* event) { emit pressed(event->button()); }

StatusPanes::StatusPanes(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusPanes::SetPanes(const QString& size, const QString& count, const QString& path) {
  panes_[0] = size;
  panes_[1] = count;
  panes_[2] = path;
  update();
}

void StatusPanes::ShowHelp(const QString& text) {
  help_ = text;
  helpShown_ = true;
  update();
}

void StatusPanes::ShowPanes() {
  helpShown_ = false;
  help_.clear();
  update();
}

int StatusPanes::BarHeight() const {
  const QFontMetrics m(font());
  return (m.height() + m.leading()) * 4 / 3 + 2;
}

int StatusPanes::CharUnit() const {
  // The widest character of the font, kept near the proportions of the
  // original system font (about twice the average width).
  const QFontMetrics m(font());
  return std::min(m.maxWidth(), 2 * m.averageCharWidth() + 1);
}

int StatusPanes::SizePaneGrowth(int c) const {
  // The longest text is that of the largest format, in the current language.
  static const std::uint32_t largest = [] {
    std::uint32_t bytes = 0;
    for (std::size_t row = 0; row < kChoiceRowCount; ++row) bytes = std::max(bytes, ParametersForRow(row).ImageBytes());
    return bytes;
  }();
  const int needed = fontMetrics().horizontalAdvance(Q(SizePaneText(largest, largest, ' '))) + c / 2 + 1;
  return std::max(0, needed - (14 * c + 4 - c / 2));
}

QRect StatusPanes::PaneRect(int pane) const {
  const int c = CharUnit();
  const int g = SizePaneGrowth(c);  // the panes after the size pane move along
  const int top = 3, bottom = height() - 3;
  int left = 0, right = 0;
  switch (pane) {
    case 0: left = c / 2; right = 14 * c + 4 + g; break;
    case 1: left = 14 * c + c / 2 + 4 + g; right = 33 * c + g; break;
    default: left = 33 * c + c / 2 + g; right = width() - c / 2; break;
  }
  if (left >= right) return {};
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QString StatusPanes::ShownText(int pane) const {
  const QRect r = PaneRect(pane);
  if (r.isNull()) return {};
  if (pane != 2) return panes_[pane];
  // A long path shows its end, where the current directory is named.
  return fontMetrics().elidedText(panes_[pane], Qt::ElideLeft, r.width() - CharUnit() / 2 - 2);
}

void StatusPanes::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int W = width(), H = height();
  const QColor face = palette().color(QPalette::Button);
  p.fillRect(0, 2, W, H - 2, face);
  p.fillRect(0, 0, W, 1, Qt::black);
  p.fillRect(0, 1, W, 1, Qt::white);
  p.setPen(palette().color(QPalette::ButtonText));
  const int c = CharUnit();
  if (helpShown_) {
    p.drawText(QRect(c, 3, W - c, H - 3), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, help_);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const QRect r = PaneRect(i);
    if (r.isNull()) continue;
    p.fillRect(r, face);
    p.fillRect(r.left(), r.top(), r.width(), 1, palette().color(QPalette::Dark));
    p.fillRect(r.left(), r.top(), 1, r.height(), palette().color(QPalette::Dark));
    p.fillRect(r.left(), r.bottom(), r.width(), 1, palette().color(QPalette::Light));
    p.fillRect(r.right(), r.top(), 1, r.height(), palette().color(QPalette::Light));
    p.save();
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    p.drawText(r.adjusted(c / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText(i));
    p.restore();
  }
}

void StatusPanes::mousePressEvent(QMouseEvent* event) { emit pressed(event->button()); }

}  // namespace kvx::gui
