// Drives A: and B: of the main window as the floppy layer finds them behind
// the DriveA and DriveB settings (virtual drives here), and the drive chosen
// for an image when UseAdaptFlop is on.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/Commands.h"
#include "shell/Pictures.h"
#include "shell/ToolbarControl.h"
#include "support/ScriptedUserInterface.h"

#include <QAction>

#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::VirtualDrives;
using kvx::test::WindowFixture;

namespace {

constexpr int kNoButton = -1;

// The picture of a toolbar button; kNoButton when the toolbar has none for the command.
int ButtonCell(MainWindow& window, int command) {
  for (const ToolbarControl::Slot& slot : window.toolbar()->buttonSlots())
    if (slot.command == command && !slot.control) return slot.cell;
  return kNoButton;
}

std::optional<std::string> Binding(const QString& type) { return type.toStdString(); }

// An empty image of a row of the format table, saved as a file of the fixture.
std::string WriteFormat(WindowFixture& f, std::size_t row) {
  const std::string path = f.Path("FORMAT" + std::to_string(row) + ".IMA");
  ImageStore image;
  if (!CreateEmptyImage(image, row)) return {};
  kvx::test::ScriptedUserInterface ui;
  return SaveImageFile(ui, path, false, image) ? path : std::string();
}

// The current drive as the setting, the menu check marks and the drive buttons show it.
void VerifyCurrentDrive(WindowFixture& f, int drive) {
  QCOMPARE(int(f.session().settings.floppy), drive);
  QCOMPARE(f.window().MenuAction(kCmdDriveA)->isChecked(), drive == 0);
  QCOMPARE(f.window().MenuAction(kCmdDriveB)->isChecked(), drive == 1);
  if (f.window().drives().a && f.window().drives().b) {
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveA), drive == 0 ? ToolbarControl::kDown : ToolbarControl::kUp);
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveB), drive == 1 ? ToolbarControl::kDown : ToolbarControl::kUp);
  }
}

}  // namespace

class DrivesTest : public QObject {
  Q_OBJECT

private slots:
  void drivesComeFromTheBindings_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("floppy");
    QTest::addColumn<int>("typeA");
    QTest::addColumn<int>("typeB");
    QTest::addColumn<int>("cellA");
    QTest::addColumn<int>("cellB");
    QTest::addColumn<int>("current");
    QTest::newRow("1.2 Mb A:, 1.44 Mb B:") << "1.2M" << "1.44M" << 1 << 2 << 4 << int(kCellDriveA525)
                                            << int(kCellDriveB35) << 1;
    QTest::newRow("1.44 Mb A:, 1.2 Mb B:") << "1.44M" << "1.2M" << 0 << 4 << 2 << int(kCellDriveA35)
                                            << int(kCellDriveB525) << 0;
    QTest::newRow("360 Kb A:, 1.2 Mb B:") << "360K" << "1.2M" << 1 << 1 << 2 << int(kCellDriveA525)
                                           << int(kCellDriveB525) << 1;
    QTest::newRow("720 Kb A:, 2.88 Mb B:") << "720K" << "2.88M" << 0 << 3 << 5 << int(kCellDriveA35)
                                            << int(kCellDriveB35) << 0;
    QTest::newRow("no B: makes A: current") << "1.2M" << "" << 1 << 2 << 0 << kNoButton << kNoButton << 0;
    QTest::newRow("no A: makes B: current") << "" << "1.44M" << 0 << 0 << 4 << kNoButton << kNoButton << 1;
    QTest::newRow("no drive at all") << "" << "" << 1 << 0 << 0 << kNoButton << kNoButton << 0;
  }
  void drivesComeFromTheBindings() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, floppy);
    QFETCH(int, typeA);
    QFETCH(int, typeB);
    QFETCH(int, cellA);
    QFETCH(int, cellB);
    QFETCH(int, current);
    WindowFixture f("Floppy=" + std::to_string(floppy) + "\r\n", VirtualDrives{Binding(a), Binding(b)});
    MainWindow& w = f.window();
    QVERIFY(w.driveProblem().empty());
    QCOMPARE(int(w.driveSystem().types[0]), typeA);
    QCOMPARE(int(w.driveSystem().types[1]), typeB);
    QCOMPARE(int(w.drives().typeA), typeA);
    QCOMPARE(int(w.drives().typeB), typeB);
    // The toolbar pictures: the large diskette for 5.25-inch drives.
    QCOMPARE(ButtonCell(w, kCmdDriveA), cellA);
    QCOMPARE(ButtonCell(w, kCmdDriveB), cellB);
    // A missing drive's menu item is greyed and refused.
    QCOMPARE(w.MenuAction(kCmdDriveA)->isEnabled(), typeA != 0);
    QCOMPARE(w.MenuAction(kCmdDriveB)->isEnabled(), typeB != 0);
    VerifyCurrentDrive(f, current);
    QCOMPARE(w.Dispatch(kCmdDriveA), typeA != 0);
    if (typeA != 0) VerifyCurrentDrive(f, 0);
    QCOMPARE(w.Dispatch(kCmdDriveB), typeB != 0);
    if (typeB != 0) VerifyCurrentDrive(f, 1);
  }

  void aBindingThatNamesNothingLeavesTheDriveEmpty() {
    WindowFixture f("DriveB=sim-9M:drive-b.kvf\r\nFloppy=1\r\n", VirtualDrives{"1.2M", std::nullopt});
    MainWindow& w = f.window();
    QVERIFY(w.driveProblem().find("drive B:") != std::string::npos);
    QCOMPARE(int(w.driveSystem().types[0]), 2);
    QCOMPARE(int(w.driveSystem().types[1]), 0);
    QVERIFY(!w.MenuAction(kCmdDriveB)->isEnabled());
    QCOMPARE(ButtonCell(w, kCmdDriveA), kNoButton);
    VerifyCurrentDrive(f, 0);
  }

  void adaptingPicksTheDriveThatSuitsTheImage_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    const QString adapt = "UseAdaptFlop=1\r\n";
    QTest::newRow("720 Kb goes to the 3.5-inch drive") << "1.2M" << "1.44M" << 4 << adapt << 0 << 1;
    QTest::newRow("720 Kb, UseAdaptFlop off") << "1.2M" << "1.44M" << 4 << "UseAdaptFlop=0\r\n" << 0 << 0;
    QTest::newRow("1.2 Mb goes to the 5.25-inch drive") << "1.2M" << "1.44M" << 5 << adapt << 1 << 0;
    QTest::newRow("360 Kb goes to the 1.2 Mb drive") << "1.2M" << "1.44M" << 3 << adapt << 1 << 0;
    QTest::newRow("1.44 Mb goes to B:") << "1.2M" << "1.44M" << 6 << adapt << 0 << 1;
    QTest::newRow("2.88 Mb goes to the 2.88 Mb drive") << "1.44M" << "2.88M" << 7 << adapt << 0 << 1;
    QTest::newRow("a current drive that suits is kept") << "720K" << "1.44M" << 4 << adapt << 1 << 1;
    QTest::newRow("an unfit current drive gives way") << "1.44M" << "360K" << 4 << adapt << 1 << 0;
    QTest::newRow("1.72 Mb, only standard formats") << "1.2M" << "1.44M" << 9 << adapt + "OnlyStdFmt=1\r\n" << 0
                                                    << 0;
    QTest::newRow("1.72 Mb, non-standard allowed") << "1.2M" << "1.44M" << 9 << adapt + "OnlyStdFmt=0\r\n" << 0
                                                   << 1;
    QTest::newRow("820 Kb non-standard on both: kept") << "1.2M" << "1.44M" << 8 << adapt + "OnlyStdFmt=0\r\n" << 1
                                                       << 1;
    QTest::newRow("standard beats the current non-standard") << "1.44M" << "1.2M" << 4 << adapt + "OnlyStdFmt=0\r\n"
                                                             << 1 << 0;
    QTest::newRow("1.44 Mb with 720 Kb A: and no B:") << "720K" << "" << 6 << adapt + "OnlyStdFmt=0\r\n" << 0 << 0;
  }
  void adaptingPicksTheDriveThatSuitsTheImage() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, row);
    QFETCH(QString, settings);
    QFETCH(int, before);
    QFETCH(int, after);
    WindowFixture f(settings.toStdString() + "Floppy=" + std::to_string(before) + "\r\n",
                    VirtualDrives{Binding(a), Binding(b)});
    VerifyCurrentDrive(f, before);
    const std::string path = WriteFormat(f, static_cast<std::size_t>(row));
    QVERIFY(!path.empty());
    QCOMPARE(f.window().OpenImageByName(QString::fromStdString(path)), MainWindow::OpenResult::Loaded);
    VerifyCurrentDrive(f, after);
  }

  void openAndNewAdaptTheDrive() {
    WindowFixture f("UseAdaptFlop=1\r\nOnlyStdFmt=1\r\n", VirtualDrives{"1.2M", "1.44M"});
    VerifyCurrentDrive(f, 0);
    // Open: a 720 Kb image wants the 3.5-inch drive B:.
    f.ui().fileNames.push_back(QString::fromStdString(WriteFormat(f, 4)));
    QVERIFY(f.window().Dispatch(kCmdOpen));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Named);
    VerifyCurrentDrive(f, 1);
    // New: a 1.2 Mb image wants the 5.25-inch drive A:.
    f.ui().modalHandlers.push_back(kvx::test::ChooseButton(505));
    QVERIFY(f.window().Dispatch(kCmdNew));
    QCOMPARE(f.window().image().TotalBytes(), 1228800u);
    VerifyCurrentDrive(f, 0);
    // A file that is no image leaves the drive as it was.
    f.window().Dispatch(kCmdDriveB);
    const std::string junk = f.Path("JUNK.IMA");
    { std::ofstream(junk) << "not an image"; }
    f.ui().fileNames.push_back(QString::fromStdString(junk));
    QVERIFY(f.window().Dispatch(kCmdOpen));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
    VerifyCurrentDrive(f, 1);
  }
};

KVX_GUI_SUITE(DrivesTest);
#include "DrivesTest.moc"
