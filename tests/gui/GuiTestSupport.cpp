#include "GuiTestSupport.h"

#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/FileListWidget.h"
#include "shell/Languages.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include "mainwindow/Commands.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kvx::test {

Answer TestUserInterface::Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                                  bool) {
  messages.push_back({text, caption, buttons, icon});
  soundLog.push_back("message " + text);
  if (onMessage) onMessage(messages.back());
  if (!answers.empty()) {
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

bool RecordingPlayer::Play(const QString& path, bool repeat) {
  log_.push_back((repeat ? "repeat " : "play ") + path.toStdString());
  return true;
}

void RecordingPlayer::Stop() { log_.push_back("stop"); }

void TestUserInterface::Beep() { soundLog.push_back("beep"); }

QString TestUserInterface::AskOpenFileName(const QString&, const QString&, const QString& proposed) {
  proposedNames.push_back(proposed);
  if (fileNames.empty()) return {};
  const QString name = fileNames.front();
  fileNames.pop_front();
  return name;
}

QString TestUserInterface::AskSaveFileName(const QString& filter, const QString& directory, const QString& proposed) {
  return AskOpenFileName(filter, directory, proposed);
}

bool TestUserInterface::AskFont(QFont& chosen) {
  if (!font) return false;
  chosen = *font;
  return true;
}

int TestUserInterface::RunModal(QDialog& dialog) {
  modalDialogs.push_back(dialog.objectName());
  if (modalHandlers.empty()) return QDialog::Rejected;
  auto handler = std::move(modalHandlers.front());
  modalHandlers.pop_front();
  return handler(dialog);
}

bool TestUserInterface::StartProgram(const QString& program, const QStringList& arguments) {
  started.push_back(QStringList{program} + arguments);
  return launchWorks;
}

bool TestUserInterface::OpenWithDesktop(const QString& path) {
  opened.push_back(path);
  return launchWorks;
}

Qt::DropAction TestUserInterface::RunDrag(QDrag* drag) {
  drags.emplace_back(drag);
  return Qt::CopyAction;
}

WindowFixture::WindowFixture(const std::string& settingsText, const VirtualDrives& drives) {
  const std::string settings = dir_ / "KAVORNIX.INI";
  std::ofstream file(settings);
  file << "[Kavornix]\r\nDispSplashBegin=0\r\n";
  auto bind = [&](const char* key, const std::optional<std::string>& type, const char* medium) {
    if (!type) return;
    file << key << '=';
    if (!type->empty()) file << "sim-" << *type << ':' << (dir_ / medium);
    file << "\r\n";
  };
  bind("DriveA", drives.a, "drive-a.kvf");
  bind("DriveB", drives.b, "drive-b.kvf");
  file << settingsText;
  file.close();
  session_ = std::make_unique<Session>(settings);
  StartSession(*session_, HostSystem(), {});
  window_ = std::make_unique<gui::MainWindow>(*session_, ui_, [](const std::string&) {});
}

WindowFixture::~WindowFixture() {
  window_.reset();
  CurrentLanguages().SelectLanguage(0);
}

void WriteImageFile(const std::string& path, const std::vector<TestFile>& files, const std::string& directory,
                    const std::string& label) {
  ImageStore image;
  CreateEmptyImage(image, 6);
  ImageBuilder builder(image);
  for (const TestFile& f : files) builder.AddFile(0, f.name, std::string(f.size, 'x'), 0x20, f.date, f.time);
  if (!directory.empty()) builder.AddDirectory(0, directory);
  if (!label.empty()) builder.AddRaw(0, RawEntry(label, 0x08));
  builder.Refresh();
  ScriptedUserInterface ui;
  SaveImageFile(ui, path, false, image);
}

void WriteTreeImage(const std::string& path, const std::vector<std::string>& directories,
                    const std::vector<TreeFile>& files, const std::string& label) {
  ImageStore image;
  CreateEmptyImage(image, 6);
  ImageBuilder builder(image);
  std::map<std::string, std::uint16_t> clusters = {{"", 0}};
  auto split = [](const std::string& p) {
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::pair<std::string, std::string>{"", p}
                                      : std::pair<std::string, std::string>{p.substr(0, slash), p.substr(slash + 1)};
  };
  for (const std::string& d : directories) {
    const auto [parent, name] = split(d);
    clusters[d] = builder.AddDirectory(clusters.at(parent), name);
  }
  for (const TreeFile& f : files) {
    const auto [parent, name] = split(f.path);
    builder.AddFile(clusters.at(parent), name, f.content);
  }
  builder.Refresh();
  // The label as checkers expect it, in the boot sector too.
  if (!label.empty()) SetVolumeLabel(image, label);
  ScriptedUserInterface ui;
  SaveImageFile(ui, path, false, image);
}

void WriteHostFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SaveAs(WindowFixture& f, const std::string& path) {
  f.ui().fileNames.push_back(QString::fromStdString(path));
  return f.window().Dispatch(gui::kCmdSaveAs) && !f.window().modified();
}

bool PeersInstalled() { return HaveProgram("fsck.fat") && HaveProgram("mdir") && HaveProgram("mcopy"); }

std::string FsckProblems(const std::string& image) {
  // fsck.fat reads the whole declared disk: a cut image is checked as a padded copy.
  const auto bytes = ReadFileBytes(image);
  if (bytes.size() < 512) return image + " is too short";
  const std::uintmax_t declared = (bytes[0x0B] | bytes[0x0C] << 8) * std::uintmax_t(bytes[0x13] | bytes[0x14] << 8);
  TempDir scratch;
  std::string checked = image;
  if (bytes.size() < declared) {
    checked = scratch / "padded.ima";
    std::filesystem::copy_file(image, checked);
    std::filesystem::resize_file(checked, declared);
  }
  const CommandResult r = RunCommand("fsck.fat -n " + ShellQuote(checked));
  return r.exitCode == 0 ? std::string() : r.out + r.err;
}

std::set<std::string> ImagePaths(const std::string& image) {
  std::set<std::string> paths;
  std::istringstream lines(RunCommand("mdir -/ -b -i " + ShellQuote(image) + " ::/").out);
  // Names compare without regard to case, as on the disk.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("::/", 0) == 0) paths.insert(QString::fromStdString(line.substr(3)).toUpper().toStdString());
  return paths;
}

std::string ImageFileText(const std::string& image, const std::string& path) {
  return RunCommand("mcopy -n -i " + ShellQuote(image) + " " + ShellQuote("::/" + path) + " -").out;
}

std::string ImageLabel(const std::string& image) {
  const std::string out = RunCommand("mlabel -s -i " + ShellQuote(image) + " ::").out;
  const std::string lead = " Volume label is ";
  const auto at = out.find(lead);
  if (at == std::string::npos) return {};
  std::string label = out.substr(at + lead.size());
  while (!label.empty() && (label.back() == '\n' || label.back() == ' ')) label.pop_back();
  return label;
}

std::function<int(QDialog&)> Press(int id) {
  return [id](QDialog& dialog) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    if (!button) return int(QDialog::Rejected);
    dialog.setResult(QDialog::Rejected);
    button->click();
    return dialog.result();
  };
}

std::function<int(QDialog&)> ChooseFiles(const QStringList& paths) {
  return [paths](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files || paths.isEmpty()) return int(QDialog::Rejected);
    files->setDirectory(QFileInfo(paths.first()).absolutePath());
    QStringList names;
    for (const QString& p : paths) names << '"' + QFileInfo(p).fileName() + '"';
    files->findChild<QLineEdit*>("fileNameEdit")->setText(paths.size() == 1 ? QFileInfo(paths.first()).fileName()
                                                                             : names.join(' '));
    return int(QDialog::Accepted);
  };
}

std::function<int(QDialog&)> ChooseButton(int id) {
  return [id](QDialog& dialog) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    if (!button) return int(QDialog::Rejected);
    button->setChecked(true);
    return int(QDialog::Accepted);
  };
}

std::function<int(QDialog&)> Inspect(std::function<void(QDialog&)> inspect, bool accept) {
  return [inspect = std::move(inspect), accept](QDialog& dialog) {
    inspect(dialog);
    return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
}

QStringList ListNames(gui::MainWindow& window) {
  QStringList names;
  for (int row = 0; row < window.fileList()->count(); ++row) names << window.fileList()->item(row)->text();
  return names;
}

}  // namespace kvx::test
