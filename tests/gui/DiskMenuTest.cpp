// The Disk menu on virtual drives (read, write, format and write, compare),
// the questions of the drive layer as the window asks them, the image's
// name, modified flag and counts afterwards, the notification sounds around
// a transfer, and the Image menu's Change format and Defragment.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "floppy/platform/SimulatedMedium.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FormatDialog.h"
#include "shell/ProgressDialog.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <QLineEdit>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::VirtualDrives;
using kvx::test::WindowFixture;

namespace {

// An image of a format row holding two files, saved as a file of the fixture.
std::string WriteFormatImage(WindowFixture& f, std::size_t row, std::size_t dataBytes = 3000) {
  ImageStore image;
  if (!CreateEmptyImage(image, row)) return {};
  test::ImageBuilder builder(image);
  builder.AddFile(0, "README.TXT", "read me\r\n");
  builder.AddFile(0, "DATA.BIN", std::string(dataBytes, 'd'));
  builder.Refresh();
  test::ScriptedUserInterface ui;
  const std::string path = f.Path("SOURCE.IMA");
  return SaveImageFile(ui, path, false, image) ? path : std::string();
}

std::string MediumPath(WindowFixture& f) { return f.Path("drive-a.kvf"); }

// Puts a medium in drive A: (the file is the disk).
void InsertMedium(WindowFixture& f, const SimulatedMedium& medium) { QCOMPARE(medium.Save(MediumPath(f)), 0); }

SimulatedMedium LoadMedium(WindowFixture& f) {
  SimulatedMedium medium;
  std::string error;
  if (!medium.Load(MediumPath(f), error)) qWarning("%s", error.c_str());
  return medium;
}

// The window opens the image and writes it with formatting to a blank disk in A:.
void OpenAndFormatWrite(WindowFixture& f, std::size_t row) {
  const std::string path = WriteFormatImage(f, row);
  QVERIFY(!path.empty());
  QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
  InsertMedium(f, SimulatedMedium());
  QVERIFY(f.window().Dispatch(kCmdFormatWrite));
}

// The sound log as one line, to compare and show.
QString Joined(const std::vector<std::string>& log) {
  QStringList lines;
  for (const std::string& l : log) lines << QString::fromStdString(l);
  return lines.join(" | ");
}

// The image written to the floppy in A:, the window emptied, and the floppy
// given a track that fails once when read.
void WrittenFloppyFailingOnce(WindowFixture& f, TrackAddress track) {
  OpenAndFormatWrite(f, kRow144);
  QVERIFY(f.window().Dispatch(kCmdCloseImage));
  SimulatedMedium medium = LoadMedium(f);
  medium.faults.push_back({track, 0, DeviceStatus::CrcError, 1});
  InsertMedium(f, medium);
}

const QStringList kFiles = {"DATA.BIN", "README.TXT"};

QStringList SortedNames(MainWindow& window) {
  QStringList names = test::ListNames(window);
  for (QString& name : names) name = name.toUpper();
  names.sort();
  return names;
}

}  // namespace

class DiskMenuTest : public QObject {
  Q_OBJECT

private slots:
  void writeThenReadOnEveryDriveType_data() {
    QTest::addColumn<QString>("drive");
    QTest::addColumn<int>("row");
    QTest::newRow("360 Kb") << "360K" << 3;
    QTest::newRow("720 Kb") << "720K" << 4;
    QTest::newRow("1.2 Mb") << "1.2M" << 5;
    QTest::newRow("1.44 Mb") << "1.44M" << 6;
    QTest::newRow("2.88 Mb") << "2.88M" << 7;
  }
  void writeThenReadOnEveryDriveType() {
    QFETCH(QString, drive);
    QFETCH(int, row);
    WindowFixture f("Floppy=0\r\nVerify=1\r\n", VirtualDrives{drive.toStdString(), ""});
    OpenAndFormatWrite(f, std::size_t(row));
    QVERIFY2(f.ui().messages.empty(), f.ui().messages.empty() ? "" : f.ui().messages[0].text.c_str());
    // On the floppy now: not modified, written once, the name kept.
    QVERIFY(!f.window().modified());
    QCOMPARE(f.window().writtenCount(), std::uint16_t(1));
    QCOMPARE(f.session().run.written, 1u);
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Named);
    QVERIFY(!f.window().windowTitle().endsWith('*'));
    // Closing asks nothing.
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    QVERIFY(f.ui().messages.empty());

    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    QVERIFY(f.ui().messages.empty());
    QCOMPARE(SortedNames(f.window()), kFiles);
    QCOMPARE(f.window().image().SectorsPerTrack(), FormatTable[std::size_t(row)].sectorsPerTrack);
    // Read from a floppy: untitled and modified, so closing asks to save.
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);
    QVERIFY(f.window().modified());
    QCOMPARE(f.window().windowTitle(), TextId(kTxtTitleUntitled) + '*');
    QCOMPARE(f.window().writtenCount(), std::uint16_t(0));
    QCOMPARE(f.session().run.read, 1u);
    QVERIFY(f.window().labelBox()->isEnabled());
    f.ui().answers = {Answer::Cancel};
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, LoadText(kTxtSaveBeforeClosing));
  }

  void theReadFillsTheListInBusyModeWithTheDiskDialog() {
    WindowFixture f;
    // A sector that fails once: the question comes in the middle of the read.
    WrittenFloppyFailingOnce(f, {40, 1});
    bool busy = false, disk = false;
    QStringList shown;
    f.ui().onMessage = [&](const test::GuiMessage&) {
      busy = !f.window().idle();
      disk = f.ui().openProgress && f.ui().openProgress->kind() == ProgressKind::Disk;
      shown = SortedNames(f.window());
    };
    f.ui().answers = {Answer::Retry};
    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].buttons, Buttons::AbortRetryIgnore);
    QVERIFY(busy);
    QVERIFY(disk);
    QCOMPARE(shown, kFiles);
    QVERIFY(f.window().idle());
    QVERIFY(!f.ui().openProgress);
  }

  void aDiskErrorIsAnswered_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("read");
    QTest::newRow("Retry") << int(Answer::Retry) << true;
    QTest::newRow("Ignore") << int(Answer::Ignore) << true;
    QTest::newRow("Abort") << int(Answer::Abort) << false;
  }
  void aDiskErrorIsAnswered() {
    QFETCH(int, answer);
    QFETCH(bool, read);
    WindowFixture f;
    WrittenFloppyFailingOnce(f, {60, 0});
    f.ui().answers = {static_cast<Answer>(answer)};
    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.window().image().imagePresent, read);
    QCOMPARE(f.window().imageState(), read ? MainWindow::ImageState::Untitled : MainWindow::ImageState::None);
    QCOMPARE(f.window().modified(), read);
    QCOMPARE(f.session().run.read, read ? 1u : 0u);
    QCOMPARE(f.window().windowTitle(), read ? TextId(kTxtTitleUntitled) + '*' : TextId(kTxtKavornix));
  }

  void noFloppyThenRetryAfterInsertingOne() {
    WindowFixture f;
    OpenAndFormatWrite(f, kRow144);
    const SimulatedMedium written = LoadMedium(f);
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    std::filesystem::remove(MediumPath(f));
    f.ui().onMessage = [&](const test::GuiMessage& m) {
      if (m.buttons == Buttons::RetryCancel) InsertMedium(f, written);
    };
    f.ui().answers = {Answer::Retry};
    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].buttons, Buttons::RetryCancel);
    QCOMPARE(SortedNames(f.window()), kFiles);
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);

    // Cancel leaves no image.
    QVERIFY(f.window().SaveImageAs(QString::fromStdString(f.Path("KEPT.IMA"))));
    std::filesystem::remove(MediumPath(f));
    f.ui().onMessage = nullptr;
    f.ui().messages.clear();
    f.ui().answers = {Answer::Cancel};
    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
    QVERIFY(!f.window().image().imagePresent);
    QVERIFY(test::ListNames(f.window()).isEmpty());
  }

  void aWriteProtectedDiskLeavesTheImageAsItWas() {
    WindowFixture f;
    const std::string path = WriteFormatImage(f, kRow144);
    QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
    f.window().SetModified();
    SimulatedMedium medium;
    QVERIFY(medium.FormatAs(kRow144));
    medium.writeProtected = true;
    InsertMedium(f, medium);
    f.ui().answers = {Answer::Cancel};
    QVERIFY(f.window().Dispatch(kCmdWriteDisk));
    QVERIFY(!f.ui().messages.empty());
    QCOMPARE(f.ui().messages[0].text, LoadText(kTxtWriteProtected));
    QVERIFY(f.window().modified());
    QCOMPARE(f.window().writtenCount(), std::uint16_t(0));
    QCOMPARE(f.session().run.written, 0u);
    QCOMPARE(f.window().imageName(), QString::fromStdString(path));
    QVERIFY(f.window().windowTitle().endsWith('*'));
  }

  void withoutAnImageTheCommandsAreGreyed_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Write") << int(kCmdWriteDisk);
    QTest::newRow("Format and write") << int(kCmdFormatWrite);
    QTest::newRow("Compare") << int(kCmdCompareDisk);
    QTest::newRow("Change format") << int(kCmdChangeFormat);
    QTest::newRow("Defragment") << int(kCmdDefragment);
  }
  void withoutAnImageTheCommandsAreGreyed() {
    QFETCH(int, command);
    WindowFixture f;
    QVERIFY(!f.window().MenuAction(command)->isEnabled());
    QVERIFY(!f.window().Dispatch(command));
    QVERIFY(f.ui().messages.empty());
    QVERIFY(f.ui().modalDialogs.empty());
    QVERIFY(f.window().MenuAction(kCmdReadDisk)->isEnabled());
  }

  void compareTellsEqualAndDifferentDisks() {
    WindowFixture f;
    OpenAndFormatWrite(f, kRow144);
    QVERIFY(f.ui().messages.empty());
    QVERIFY(f.window().Dispatch(kCmdCompareDisk));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, LoadText(kTxtFormatsIdentical));
    QCOMPARE(f.ui().messages[0].caption, LoadText(kTxtComparing));
    QVERIFY(!f.window().modified());

    // A changed byte in the first track: reported, no "identical".
    SimulatedMedium medium = LoadMedium(f);
    medium.track({0, 1}).data[7] ^= 0x55;
    InsertMedium(f, medium);
    f.ui().messages.clear();
    f.ui().answers = {Answer::Ignore};
    QVERIFY(f.window().Dispatch(kCmdCompareDisk));
    QVERIFY(!f.ui().messages.empty());
    for (const test::GuiMessage& m : f.ui().messages) QVERIFY(m.text != LoadText(kTxtFormatsIdentical));
    QCOMPARE(f.window().writtenCount(), std::uint16_t(1));
    QVERIFY(!f.window().modified());
  }

  void soundsFollowTheReadAndRestartAroundADiskError() {
    WindowFixture f("ReadFlopTypeOfSound=PlayFile\r\nReadFlopSoundFile=/sounds/reading.wav\r\n"
                    "EndReadFlopTypeOfSound=PlayFile\r\nEndReadFlopSoundFile=/sounds/done.wav\r\nEndReadFlopMessage=1\r\n");
    WrittenFloppyFailingOnce(f, {20, 0});
    f.ui().soundLog.clear();
    f.ui().answers = {Answer::Retry};
    QVERIFY(f.window().Dispatch(kCmdReadDisk));
    const std::string error = f.ui().messages.at(0).text;
    const std::vector<std::string> expected = {
        "repeat /sounds/reading.wav", "stop", "beep", "message " + error, "repeat /sounds/reading.wav", "stop",
        "play /sounds/done.wav", "message " + LoadText(kTxtReadCompleted)};
    QCOMPARE(Joined(f.ui().soundLog), Joined(expected));
    QCOMPARE(f.ui().messages.back().caption, LoadText(kTxtOperationCompleted));
  }

  void theEndOfAWriteShowsItsMessageWithoutASound() {
    WindowFixture f("EndWriteFlopTypeOfSound=NoSound\r\nEndWriteFlopMessage=1\r\n");
    f.ui().soundLog.clear();
    OpenAndFormatWrite(f, kRow144);
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, LoadText(kTxtWriteCompleted));
    QCOMPARE(f.ui().messages[0].caption, LoadText(kTxtOperationCompleted));
    QCOMPARE(Joined(f.ui().soundLog), Joined({"message " + LoadText(kTxtWriteCompleted)}));
  }

  void changeFormatCancelledLeavesEverything() {
    WindowFixture f("OnlyStdFmt=0\r\n");
    const std::string path = WriteFormatImage(f, kRow144);
    QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
    ImageStore* before = &f.window().image();
    QVERIFY(f.window().Dispatch(kCmdChangeFormat));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>{"BOXCHFMT"});
    QCOMPARE(&f.window().image(), before);
    QVERIFY(!f.window().modified());
    QCOMPARE(f.window().image().SectorsPerTrack(), std::uint16_t(18));
  }

  void changeFormatRebuildsTheImage() {
    WindowFixture f("OnlyStdFmt=1\r\n");
    const std::string path = WriteFormatImage(f, kRow144, 300000);
    QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
    QString caption;
    f.ui().modalHandlers.push_back([&](QDialog& d) {
      caption = d.windowTitle();
      return test::ChooseButton(500 + 4)(d);  // 720 Kb
    });
    QVERIFY(f.window().Dispatch(kCmdChangeFormat));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>{"BOXSTDCHFMT"});
    QCOMPARE(caption, TextId(kTxtChangeFormat));
    QCOMPARE(f.window().image().SectorsPerTrack(), std::uint16_t(9));
    QCOMPARE(SortedNames(f.window()), kFiles);
    QVERIFY(f.window().modified());
    QCOMPARE(f.window().imageName(), QString::fromStdString(path));

    // A format too small for the files: refused, the image stays.
    f.ui().modalHandlers.push_back(test::ChooseButton(500 + 0));  // 160 Kb
    ImageStore* before = &f.window().image();
    QVERIFY(f.window().Dispatch(kCmdChangeFormat));
    QCOMPARE(&f.window().image(), before);
    QVERIFY(!f.ui().messages.empty());
    QVERIFY(f.ui().messages.back().text.starts_with(LoadText(kTxtCannotChangeFormat)));
    QCOMPARE(f.window().image().SectorsPerTrack(), std::uint16_t(9));
  }

  void defragmentKeepsTheNameAndMarksModified() {
    WindowFixture f;
    const std::string path = WriteFormatImage(f, kRow144);
    QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
    QVERIFY(f.window().SaveImageAs(QString::fromStdString(path)));
    QVERIFY(f.window().savedCount() > 0);
    QVERIFY(f.window().Dispatch(kCmdDefragment));
    QVERIFY(f.ui().messages.empty());
    QVERIFY(f.ui().modalDialogs.empty());
    QCOMPARE(f.window().imageName(), QString::fromStdString(path));
    QVERIFY(f.window().modified());
    QCOMPARE(f.window().savedCount(), std::uint16_t(0));
    QCOMPARE(f.window().windowTitle(), Q(FormatTextId(kTxtTitleWithFile, {path})) + '*');
    QCOMPARE(SortedNames(f.window()), kFiles);
  }
};

KVX_GUI_SUITE(DiskMenuTest);
#include "DiskMenuTest.moc"
