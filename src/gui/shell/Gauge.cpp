#include "shell/Gauge.h"

#include <QPainter>

namespace kvx::gui {

Gauge::Gauge(QWidget* parent, bool threeD) : QWidget(parent), threeD_(threeD) {
  setObjectName("Jauge");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::SetValue(std::uint32_t value) {
  value_ = value;
  repaint();  // visible even while the operation keeps the event loop away
}

int Gauge::BarRight(std::uint32_t value, int width) {
  int x = static_cast<int>(static_cast<std::uint32_t>(value * static_cast<std::uint32_t>(width - 2)) / 100u);
  if (x < 1) x = 1;
  if (x < 2) x = 2;  // never left of the inner area
  return x;
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int W = width(), H = height();
  const QColor gray(128, 128, 128), light(192, 192, 192);
  // Sunken outer edge.
  p.fillRect(0, 0, W, 1, gray);
  p.fillRect(0, 0, 1, H, gray);
  p.fillRect(0, H - 1, W, 1, Qt::white);
  p.fillRect(W - 1, 0, 1, H, Qt::white);
  // Inner edge.
  const QColor far = threeD_ ? light : QColor(Qt::black);
  p.fillRect(1, 1, W - 2, 1, Qt::black);
  p.fillRect(1, 1, 1, H - 2, Qt::black);
  p.fillRect(1, H - 2, W - 2, 1, far);
  p.fillRect(W - 2, 1, 1, H - 2, far);
  // Bar and the rest.
  const QRect inner(QPoint(2, 2), QPoint(W - 3, H - 3));
  const int x = BarRight(value_, W);
  p.fillRect(QRect(QPoint(inner.left(), inner.top()), QPoint(x - 1, inner.bottom())), bar_.value_or(gray));
  p.fillRect(QRect(QPoint(x, inner.top()), inner.bottomRight()), Qt::white);
  p.setPen(Qt::black);
  p.drawText(inner, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1 %").arg(value_));
}

}  // namespace kvx::gui
