#pragma once
// The help: HTML pages shown in a window of the program, opened at the
// contents or at a numbered topic (33 Confirmation, 34 Options, 35 Batch,
// 36 Sound and notification).

#include <QDialog>
#include <QObject>
#include <QPointer>

class QTextBrowser;

namespace kvx::gui {

class HelpViewer : public QDialog {
  Q_OBJECT

public:
  // Opens (or raises) the viewer at the contents (topic 0) or a topic.
  static HelpViewer* Show(QWidget* owner, int topic = 0);
  // Closes the viewer; the program no longer needs help.
  static void Quit();
  static HelpViewer* Instance();

  // The page of the current language (text 1047 names it).
  static QString HelpSource();
  QTextBrowser* browser() const { return browser_; }

private:
  explicit HelpViewer(QWidget* owner);
  void Open(int topic);

  QTextBrowser* browser_;
  static QPointer<HelpViewer> instance_;
};

// F1 in any dialog presses its Help button (2073); the key is swallowed.
class DialogHelpKey : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kvx::gui
