#pragma once
// The window under test: a Qt port whose questions are answered by the test,
// a session with its own settings file, and images built for the test.

#include "mainwindow/MainWindow.h"
#include "shell/QtUserInterface.h"
#include "support/TempDir.h"

#include <QDialog>
#include <QFont>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvx::test {

struct GuiMessage {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
};

class TestUserInterface : public gui::QtUserInterface {
public:
  Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                 bool systemModal = false) override;
  QString AskOpenFileName(const QString& filter, const QString& directory, const QString& proposed) override;
  QString AskSaveFileName(const QString& filter, const QString& directory, const QString& proposed) override;
  bool AskFont(QFont& font) override;
  int RunModal(QDialog& dialog) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
  bool OpenWithDesktop(const QString& path) override;

  std::deque<Answer> answers;  // then Ok / Cancel by the buttons
  std::vector<GuiMessage> messages;
  std::deque<QString> fileNames;  // answers of the file dialogs; "" cancels
  std::vector<QString> proposedNames;
  std::optional<QFont> font;
  // Each modal dialog goes to the next handler (its result is the dialog's);
  // without one the dialog is recorded and rejected.
  std::deque<std::function<int(QDialog&)>> modalHandlers;
  std::vector<QString> modalDialogs;
  std::vector<QStringList> started;  // program then arguments
  std::vector<QString> opened;
};

// The drives of the window under test, written as DriveA and DriveB into its
// settings: a virtual drive of this type ("1.2M", "1.44M", "720K", ...) whose
// medium lies in the test directory, "" for no drive, nothing to leave the
// key out (the settings text may then bind it).
struct VirtualDrives {
  std::optional<std::string> a = "1.44M";
  std::optional<std::string> b = "1.44M";
};

class WindowFixture {
public:
  explicit WindowFixture(const std::string& settingsText = "", const VirtualDrives& drives = {});
  ~WindowFixture();
  gui::MainWindow& window() { return *window_; }
  TestUserInterface& ui() { return ui_; }
  Session& session() { return *session_; }
  std::string Path(const std::string& name) const { return dir_ / name; }

private:
  TempDir dir_;
  TestUserInterface ui_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<gui::MainWindow> window_;
};

struct TestFile {
  std::string name;  // "NAME.EXT"
  std::uint32_t size;
  std::uint16_t date;
  std::uint16_t time;
};

// Writes a 1.44 MB image file holding these root files and, when given, a directory.
void WriteImageFile(const std::string& path, const std::vector<TestFile>& files,
                    const std::string& directory = "", const std::string& label = "");

// Picks the radio button `id` of a dialog and accepts it.
std::function<int(QDialog&)> ChooseButton(int id);
// Accepts (or rejects) a dialog after handing it to `inspect`.
std::function<int(QDialog&)> Inspect(std::function<void(QDialog&)> inspect, bool accept = true);

// The entries' display names in list order.
QStringList ListNames(gui::MainWindow& window);

}  // namespace kvx::test
