// New, Open, Save, Save as, Close image and the recently used files.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "image/FormatTable.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "support/ImageDiskMaker.h"
#include "support/TelediskMaker.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QFileInfo>
#include <QMenu>

#include <filesystem>
#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::TestFile;
using kvx::test::WindowFixture;
using kvx::test::WriteImageFile;

namespace {

const std::vector<TestFile> kFiles = {{"ONE.TXT", 10, 0x5A21, 0x6000}, {"TWO.TXT", 20, 0x5A21, 0x6000}};

QString Canonical(const std::string& path) { return QFileInfo(QString::fromStdString(path)).canonicalFilePath(); }

bool Open(WindowFixture& f, const std::string& path) {
  f.ui().fileNames.push_back(QString::fromStdString(path));
  return f.window().Dispatch(kCmdOpen);
}

QStringList RecentTexts(MainWindow& window) {
  QStringList texts;
  for (QAction* a : window.fileMenu()->actions()) {
    const int command = a->data().toInt();
    if (command >= kCmdRecentFirst && command <= kCmdRecentLast) texts << a->text();
  }
  return texts;
}

}  // namespace

class ImageCommandsTest : public QObject {
  Q_OBJECT

private slots:
  void newBuildsTheChosenFormat_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("1.44 Mb") << "OnlyStdFmt=1\r\n" << 506 << "BOXSTDCHFMT";
    QTest::newRow("360 Kb") << "OnlyStdFmt=1\r\n" << 503 << "BOXSTDCHFMT";
    QTest::newRow("1.72 Mb non-standard") << "OnlyStdFmt=0\r\n" << 509 << "BOXCHFMT";
    QTest::newRow("820 Kb non-standard") << "OnlyStdFmt=0\r\n" << 508 << "BOXCHFMT";
  }
  void newBuildsTheChosenFormat() {
    QFETCH(QString, settings);
    QFETCH(int, button);
    QFETCH(QString, dialog);
    const std::uint32_t bytes = ParametersForRow(static_cast<std::size_t>(button - 500)).ImageBytes();
    WindowFixture f(settings.toStdString(), {"1.44M", ""});
    bool defaultWas144 = false, offersNonStandard = false;
    f.ui().modalHandlers.push_back([&](QDialog& d) -> int {
      defaultWas144 = d.findChild<QAbstractButton*>("506")->isChecked();
      offersNonStandard = d.findChild<QAbstractButton*>("508") != nullptr;
      return kvx::test::ChooseButton(button)(d);
    });
    QVERIFY(f.window().Dispatch(kCmdNew));
    QVERIFY(defaultWas144);
    QCOMPARE(offersNonStandard, dialog == "BOXCHFMT");
    QCOMPARE(f.ui().modalDialogs.back(), dialog);
    QCOMPARE(f.window().image().TotalBytes(), bytes);
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);
    QVERIFY(!f.window().modified());
    QCOMPARE(f.session().run.created, 1u);
    QCOMPARE(f.window().fileList()->count(), 0);
  }

  void newCancelledKeepsTheImage() {
    WindowFixture f;
    const std::string path = f.Path("disk1.ima");
    WriteImageFile(path, kFiles);
    QVERIFY(Open(f, path));
    f.window().SetModified();
    f.ui().answers = {Answer::No};  // do not save; then cancel the format dialog
    QVERIFY(f.window().Dispatch(kCmdNew));
    QCOMPARE(f.window().imageName(), Canonical(path));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"one.txt", "two.txt"}));
  }

  void openShowsTheImageAndSaveWritesIt() {
    WindowFixture f;
    const std::string path = f.Path("disk1.ima");
    WriteImageFile(path, kFiles, "SUB", "MY DISK");
    QVERIFY(Open(f, path));
    QCOMPARE(f.window().windowTitle(), "Kavornix - " + Canonical(path));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"sub", "one.txt", "two.txt"}));
    QCOMPARE(f.window().labelBox()->text(), QString("MY DISK"));
    QVERIFY(f.window().labelBox()->isEnabled());
    f.window().SetModified();
    QVERIFY(f.window().windowTitle().endsWith('*'));
    std::filesystem::remove(path);
    QVERIFY(f.window().Dispatch(kCmdSave));
    QVERIFY(std::filesystem::exists(path));
    QVERIFY(!f.window().windowTitle().endsWith('*'));
    QCOMPARE(f.window().savedCount(), std::uint16_t(1));
    // The saved file opens again with the same contents.
    QVERIFY(Open(f, path));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"sub", "one.txt", "two.txt"}));
  }

  void saveQuestionOnClose_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << int(Answer::Yes) << true << true;
    QTest::newRow("no") << int(Answer::No) << true << false;
    QTest::newRow("cancel") << int(Answer::Cancel) << false << false;
  }
  void saveQuestionOnClose() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    WindowFixture f;
    const std::string path = f.Path("disk1.ima");
    WriteImageFile(path, kFiles);
    QVERIFY(Open(f, path));
    f.window().SetModified();
    std::filesystem::remove(path);
    f.ui().answers = {static_cast<Answer>(answer)};
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    QCOMPARE(f.ui().messages.front().text, LoadText(kTxtSaveBeforeClosing));
    QCOMPARE(f.ui().messages.front().buttons, Buttons::YesNoCancel);
    QCOMPARE(f.window().imageState() == MainWindow::ImageState::None, closed);
    QCOMPARE(std::filesystem::exists(path), saved);
  }

  void openingANonImageReportsIt() {
    WindowFixture f;
    const std::string path = f.Path("notes.txt");
    std::ofstream(path) << "not an image\r\n";
    QVERIFY(Open(f, path));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, FormatTextId(kTxtErrorReadingFile, {path}) +
                                          ": no boot sector with 512-byte sectors in its first 16 KB");
    QCOMPARE(f.ui().messages[0].icon, Icon::Error);
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
    QCOMPARE(f.window().windowTitle(), QString("Kavornix"));
  }

  void commandLineListWithoutImagesIsReported() {
    WindowFixture f;
    const std::string path = f.Path("list.kvl");
    std::ofstream(path) << "[Image]\r\nGONE.IMA\r\n";
    f.window().OpenCommandLine(QString::fromStdString(path));
    // The batch assistant closes at once on a list naming no image file.
    QVERIFY(f.ui().modalDialogs.empty());
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, FormatTextId(kTxtErrorReadingFile, {path}));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
  }

  void recentFilesAreListedAndForgotten() {
    WindowFixture f;
    const std::string one = f.Path("disk1.ima"), two = f.Path("disk2.ima");
    WriteImageFile(one, kFiles);
    WriteImageFile(two, kFiles);
    QVERIFY(Open(f, one));
    QVERIFY(Open(f, two));
    QCOMPARE(RecentTexts(f.window()), QStringList({"&1 " + Canonical(two), "&2 " + Canonical(one)}));
    const QString oneName = Canonical(one);
    std::filesystem::remove(one);
    QVERIFY(f.window().Dispatch(kCmdRecentFirst + 1));
    QCOMPARE(f.ui().messages.back().text, FormatTextId(kTxtFileDoesNotExist, {oneName.toStdString()}));
    QCOMPARE(RecentTexts(f.window()), QStringList({"&1 " + Canonical(two)}));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
  }

  void recentFileWithCancelledSaveQuestionChangesNothing() {
    WindowFixture f;
    const std::string one = f.Path("disk1.ima"), two = f.Path("disk2.ima");
    WriteImageFile(one, kFiles);
    WriteImageFile(two, kFiles);
    QVERIFY(Open(f, one));
    QVERIFY(Open(f, two));
    f.window().SetModified();
    f.ui().answers = {Answer::Cancel};
    QVERIFY(f.window().Dispatch(kCmdRecentFirst + 1));
    QCOMPARE(f.window().imageName(), Canonical(two));
    QCOMPARE(RecentTexts(f.window()).size(), 2);
  }

  void wizardProposesTheNextName() {
    WindowFixture f;
    const std::string one = f.Path("DISK1.IMA");
    WriteImageFile(one, kFiles);
    QVERIFY(Open(f, one));
    // Save as: the next name of the last saved one, existing or not.
    f.ui().fileNames = {QString::fromStdString(one)};
    QVERIFY(f.window().Dispatch(kCmdSaveAs));
    f.ui().fileNames = {""};
    QVERIFY(f.window().Dispatch(kCmdSaveAs));
    QCOMPARE(f.ui().proposedNames.back(), QString::fromStdString(f.Path("DISK2.IMA")));
    // Open: the next name of the last opened one, only when such a file exists.
    f.ui().fileNames = {""};
    QVERIFY(f.window().Dispatch(kCmdOpen));
    QCOMPARE(f.ui().proposedNames.back(), QString());
    WriteImageFile(f.Path("DISK2.IMA"), kFiles);
    f.ui().fileNames = {""};
    QVERIFY(f.window().Dispatch(kCmdOpen));
    QCOMPARE(f.ui().proposedNames.back(), QString::fromStdString(f.Path("DISK2.IMA")));
  }

  void aFailedSaveLeavesTheImageUntitled() {
    WindowFixture f;
    const std::string one = f.Path("disk1.ima");
    WriteImageFile(one, kFiles);
    QVERIFY(Open(f, one));
    const std::string nowhere = f.Path("missing/dir/out.ima");
    f.ui().fileNames = {QString::fromStdString(nowhere)};
    QVERIFY(f.window().Dispatch(kCmdSaveAs));
    QCOMPARE(f.ui().messages.back().text,
             FormatTextId(kTxtErrorWritingFile, {nowhere}) + ": No such file or directory");
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);
    QCOMPARE(kvx::test::ListNames(f.window()).size(), 2);
  }

  void aDamagedImageAsksBeforeItIsSaved() {
    WindowFixture f;
    const std::string raw = f.Path("disk.ima"), imd = f.Path("disk.imd"), out = f.Path("out.ima");
    WriteImageFile(raw, kFiles);
    std::vector<kvx::test::ImdTrack> tracks = kvx::test::ImdTracksOf(kvx::test::ReadFileBytes(raw), 2, 18);
    tracks.back().sectors[17] = {18, 0, {}};  // unavailable, in free space
    kvx::test::WriteFileBytes(imd, kvx::test::MakeImageDisk("", tracks));
    QVERIFY(Open(f, imd));
    QCOMPARE(kvx::test::ListNames(f.window()).size(), 2);
    f.ui().fileNames = {QString::fromStdString(out)};
    f.ui().answers = {Answer::No};
    QVERIFY(f.window().Dispatch(kCmdSaveAs));
    QVERIFY(!std::filesystem::exists(out));
    const kvx::test::GuiMessage& asked = f.ui().messages.back();
    QCOMPARE(asked.buttons, Buttons::YesNo);
    QVERIFY(asked.text.find("cylinder 79 head 1: sector 18 missing") != std::string::npos);
    f.ui().fileNames = {QString::fromStdString(out)};
    f.ui().answers = {Answer::Yes};
    QVERIFY(f.window().Dispatch(kCmdSaveAs));
    QVERIFY(std::filesystem::exists(out));
  }

  // Save never turns a Teledisk file into a raw image under its own name.
  void saveOfATelediskImageAsksForAName() {
    WindowFixture f;
    const std::string raw = f.Path("disk.ima"), td0 = f.Path("disk.td0"), out = f.Path("copy.ima");
    WriteImageFile(raw, kFiles);
    const auto bytes = kvx::test::MakeTeledisk({true, 4096, "", 2}, kvx::test::Td0TracksOf(kvx::test::ReadFileBytes(raw), 2, 18));
    kvx::test::WriteFileBytes(td0, bytes);
    QVERIFY(Open(f, td0));
    QCOMPARE(kvx::test::ListNames(f.window()).size(), 2);
    f.ui().fileNames = {QString::fromStdString(out)};
    QVERIFY(f.window().Dispatch(kCmdSave));
    QCOMPARE(kvx::test::ReadFileBytes(td0), bytes);
    auto saved = kvx::test::ReadFileBytes(out), whole = kvx::test::ReadFileBytes(raw);
    whole.resize(saved.size());  // saved cut after the last used cylinder, as TruncIma says
    QCOMPARE(saved, whole);
    QCOMPARE(f.window().imageName(), Canonical(out));
  }

  void savedAndWrittenCountsStartOverWithAChange() {
    WindowFixture f;
    const std::string one = f.Path("disk1.ima");
    WriteImageFile(one, kFiles);
    QVERIFY(Open(f, one));
    QVERIFY(f.window().Dispatch(kCmdSave));
    QVERIFY(f.window().Dispatch(kCmdSave));
    QCOMPARE(f.window().savedCount(), std::uint16_t(2));
    f.window().SetModified();
    QCOMPARE(f.window().savedCount(), std::uint16_t(0));
  }
};

KVX_GUI_SUITE(ImageCommandsTest);
#include "ImageCommandsTest.moc"
