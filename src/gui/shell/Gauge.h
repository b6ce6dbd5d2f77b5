#pragma once
// The percentage gauge of the progress dialogs.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace kvx::gui {

class Gauge : public QWidget {
  Q_OBJECT

public:
  explicit Gauge(QWidget* parent, bool threeD = true);

  // Stores the value and repaints the bar at once.
  void SetValue(std::uint32_t value);
  void SetColour(QColor colour) { bar_ = colour; update(); }
  std::uint32_t value() const { return value_; }
  std::optional<QColor> colour() const { return bar_; }

  // Right edge of the bar for a gauge `width` pixels wide.
  static int BarRight(std::uint32_t value, int width);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  std::uint32_t value_ = 0;
  std::optional<QColor> bar_;
  bool threeD_;
};

}  // namespace kvx::gui
