#pragma once
// The column header strip above the file list: Name, Size, Date, Time.

#include "mainwindow/FileListWidget.h"

#include <QWidget>

namespace kvx::gui {

class HeaderStrip : public QWidget {
  Q_OBJECT

public:
  explicit HeaderStrip(QWidget* parent);
  void SetMeasures(const ListMeasures& measures);
  // Re-reads the titles of the current language.
  void SetTitles();
  // Height of "Eesg" in the strip's font plus 4.
  int StripHeight() const;
  QStringList titles() const { return titles_; }

signals:
  void pressed(Qt::MouseButton button);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  ListMeasures measures_;
  QStringList titles_;
};

// The status bar: the menu help line, or three sunken panes.
class StatusPanes : public QWidget {
  Q_OBJECT

public:
  explicit StatusPanes(QWidget* parent);
  void SetPanes(const QString& size, const QString& count, const QString& path);
  // Shows a help line in place of the panes.
  void ShowHelp(const QString& text);
  void ShowPanes();
  bool helpShown() const { return helpShown_; }
  QString helpText() const { return help_; }
  QString paneText(int pane) const { return panes_[pane]; }
  // What pane n shows: the path pane cuts a long path at its start.
  QString ShownText(int pane) const;
  // Pane n (0-2) spans, empty when not drawn.
  QRect PaneRect(int pane) const;
  int BarHeight() const;
  // The unit of the pane layout.
  int CharUnit() const;

signals:
  void pressed(Qt::MouseButton button);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  // How much wider than its 14 units the size pane is, so that it holds its
  // longest text whole.
  int SizePaneGrowth(int c) const;
  QString panes_[3];
  QString help_;
  bool helpShown_ = false;
};

}  // namespace kvx::gui
