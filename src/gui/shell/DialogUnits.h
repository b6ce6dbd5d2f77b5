#pragma once
// Dialog layouts given in dialog units: a quarter of the average character
// width across, an eighth of the character height down.

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

namespace kvx::gui {

class DialogUnits {
public:
  explicit DialogUnits(const QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    x_ = metrics.averageCharWidth();
    y_ = metrics.height();
  }
  int X(int units) const { return units * x_ / 4; }
  int Y(int units) const { return units * y_ / 8; }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
  QSize Size(int w, int h) const { return QSize(X(w), Y(h)); }

private:
  int x_, y_;
};

}  // namespace kvx::gui
