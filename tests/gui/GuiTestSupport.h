#pragma once
// The window under test: a Qt port whose questions are answered by the test,
// a session with its own settings file, and images built for the test.

#include "mainwindow/MainWindow.h"
#include "shell/QtUserInterface.h"
#include "shell/SoundPlayer.h"
#include "support/TempDir.h"

#include <QDialog>
#include <QDrag>
#include <QFont>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kvx::test {

struct GuiMessage {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
};

// A player that only writes down what it was asked: "play FILE" or "repeat
// FILE", and "stop", into a log shared with the port's beeps and messages.
class RecordingPlayer : public gui::SoundPlayer {
public:
  explicit RecordingPlayer(std::vector<std::string>& log) : log_(log) {}
  bool Play(const QString& path, bool repeat) override;
  void Stop() override;

private:
  std::vector<std::string>& log_;
};

class TestUserInterface : public gui::QtUserInterface {
public:
  void Beep() override;
  gui::SoundPlayer& Player() override { return player; }

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                 bool systemModal = false) override;
  QString AskOpenFileName(const QString& filter, const QString& directory, const QString& proposed) override;
  QString AskSaveFileName(const QString& filter, const QString& directory, const QString& proposed) override;
  bool AskFont(QFont& font) override;
  int RunModal(QDialog& dialog) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
  bool OpenWithDesktop(const QString& path) override;
  Qt::DropAction RunDrag(QDrag* drag) override;

  std::deque<Answer> answers;  // then Ok / Cancel by the buttons
  // Called with each message before it is answered (a test puts a floppy in).
  std::function<void(const GuiMessage&)> onMessage;
  // Beeps ("beep"), sounds (RecordingPlayer) and messages ("message TEXT") in order.
  std::vector<std::string> soundLog;
  RecordingPlayer player{soundLog};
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
  bool launchWorks = true;  // what starting a program or opening a file answers
  // The drags out of the window, not run: the test asks for their data as a target would.
  std::vector<QPointer<QDrag>> drags;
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

// An image holding directories (made in the order given) and files, paths
// such as "SUB/DEEP/C.TXT" with '/' between the 8.3 names.
struct TreeFile {
  std::string path;
  std::string content;
};
void WriteTreeImage(const std::string& path, const std::vector<std::string>& directories,
                    const std::vector<TreeFile>& files, const std::string& label = "");

// A host file with this text (its directories made), and the text of one.
void WriteHostFile(const std::string& path, const std::string& text);
std::string HostText(const std::string& path);

// Saves the window's image under `path` with Save as.
bool SaveAs(WindowFixture& f, const std::string& path);

// What the peers make of an image file: fsck.fat -n finds it clean (the
// report when not), mdir lists these paths ("SUB/", "SUB/B.TXT"), mcopy reads
// a file, mlabel shows the label ("" for none).
bool PeersInstalled();
std::string FsckProblems(const std::string& image);
std::set<std::string> ImagePaths(const std::string& image);
std::string ImageFileText(const std::string& image, const std::string& path);
std::string ImageLabel(const std::string& image);

// Presses the button `id` of a dialog; its result is the dialog's.
std::function<int(QDialog&)> Press(int id);
// Fills a file dialog with existing paths (files of one directory, or one
// directory) and accepts it.
std::function<int(QDialog&)> ChooseFiles(const QStringList& paths);

// Picks the radio button `id` of a dialog and accepts it.
std::function<int(QDialog&)> ChooseButton(int id);
// Accepts (or rejects) a dialog after handing it to `inspect`.
std::function<int(QDialog&)> Inspect(std::function<void(QDialog&)> inspect, bool accept = true);

// The entries' display names in list order.
QStringList ListNames(gui::MainWindow& window);

}  // namespace kvx::test
