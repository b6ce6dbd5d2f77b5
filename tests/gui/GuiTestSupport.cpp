#include "GuiTestSupport.h"

#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/FileListWidget.h"
#include "shell/Languages.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <QAbstractButton>
#include <QListWidget>

#include <fstream>

namespace kvx::test {

Answer TestUserInterface::Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                                  bool) {
  messages.push_back({text, caption, buttons, icon});
  if (!answers.empty()) {
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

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
  return true;
}

bool TestUserInterface::OpenWithDesktop(const QString& path) {
  opened.push_back(path);
  return true;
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
