// The window's commands: title and enabling, menus and keys, check marks,
// display switches, busy mode, drives and languages.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/ToolbarControl.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <fstream>
#include <sstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

namespace {

void NewImage(WindowFixture& f) {
  f.ui().modalHandlers.push_back(kvx::test::ChooseButton(506));
  QVERIFY(f.window().Dispatch(kCmdNew));
}

QStringList MenuTitles(QMenuBar* bar) {
  QStringList titles;
  for (QAction* a : bar->actions()) titles << a->text();
  return titles;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

private slots:
  void titleFollowsTheImage() {
    WindowFixture f;
    QCOMPARE(f.window().windowTitle(), QString("Kavornix"));
    NewImage(f);
    QCOMPARE(f.window().windowTitle(), QString("Kavornix - (Untitled)"));
    f.window().SetModified();
    QCOMPARE(f.window().windowTitle(), QString("Kavornix - (Untitled)*"));
    f.ui().answers = {Answer::No};
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    QCOMPARE(f.window().windowTitle(), QString("Kavornix"));
  }

  void imageCommandsAreGreyedWithoutAnImage() {
    WindowFixture f;
    for (int command : kImageCommands) {
      QVERIFY2(!f.window().MenuAction(command)->isEnabled(), qPrintable(QString::number(command)));
    }
    for (int command : kImageButtons) QCOMPARE(f.window().toolbar()->GetState(command), ToolbarControl::kDisabled);
    QVERIFY(!f.window().AcceleratorAction(kCmdSave)->isEnabled());
    QVERIFY(!f.window().AcceleratorAction(kCmdDeleteFile)->isEnabled());
    QVERIFY(!f.window().Dispatch(kCmdSaveAs));
    QVERIFY(f.ui().messages.empty());
    for (int command : {kCmdNew, kCmdOpen, kCmdReadDisk, kCmdSortSize, kCmdFont})
      QVERIFY(f.window().MenuAction(command)->isEnabled());

    NewImage(f);
    for (int command : kImageCommands) QVERIFY(f.window().MenuAction(command)->isEnabled());
    for (int command : kImageButtons) QCOMPARE(f.window().toolbar()->GetState(command), ToolbarControl::kUp);
    QVERIFY(f.window().AcceleratorAction(kCmdSave)->isEnabled());
  }

  void acceleratorTableHasBothSpellings_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("command");
    for (const Accelerator& a : AcceleratorTable())
      QTest::newRow(qPrintable(QKeySequence(a.key).toString())) << QKeySequence(a.key) << a.command;
  }
  void acceleratorTableHasBothSpellings() {
    QFETCH(QKeySequence, key);
    QFETCH(int, command);
    WindowFixture f;
    QAction* action = f.window().AcceleratorAction(command);
    QVERIFY(action);
    QVERIFY(action->shortcuts().contains(key));
  }

  void keysReachTheirCommands() {
    WindowFixture f;
    f.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    // Greyed: Ctrl+S does nothing without an image.
    QTest::keyClick(&f.window(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(f.ui().proposedNames.empty());
    // Ctrl+N asks for a format; the French spelling Ctrl+E then saves the untitled image (Save as).
    f.ui().modalHandlers.push_back(kvx::test::ChooseButton(504));
    QTest::keyClick(&f.window(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);
    QTest::keyClick(&f.window(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(f.ui().proposedNames.size(), std::size_t(1));
    QTest::keyClick(&f.window(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(int(f.session().settings.floppy), 1);
    QTest::keyClick(&f.window(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(int(f.session().settings.floppy), 0);
    QTest::keyClick(&f.window(), Qt::Key_F1);
    QVERIFY(HelpViewer::Instance() && HelpViewer::Instance()->isVisible());
    HelpViewer::Quit();
  }

  void sortCommandsSetTheCheckMarks_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<char>("mode");
    QTest::newRow("name") << int(kCmdSortName) << 'I';
    QTest::newRow("type") << int(kCmdSortType) << 'J';
    QTest::newRow("size") << int(kCmdSortSize) << 'K';
    QTest::newRow("date") << int(kCmdSortDate) << 'L';
  }
  void sortCommandsSetTheCheckMarks() {
    QFETCH(int, command);
    QFETCH(char, mode);
    WindowFixture f;
    QVERIFY(f.window().Dispatch(command));
    QCOMPARE(f.session().settings.sortDir, mode);
    for (int c = kCmdSortName; c <= kCmdSortDate; ++c) {
      QCOMPARE(f.window().MenuAction(c)->isChecked(), c == command);
      QCOMPARE(f.window().toolbar()->GetState(c), c == command ? ToolbarControl::kDown : ToolbarControl::kUp);
    }
  }

  void displaySwitchesHideTheirStrips() {
    WindowFixture f;
    f.window().resize(600, 400);
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    QVERIFY(f.window().headerStrip()->isVisible());
    for (int command : {kCmdToolBar, kCmdTitleBar, kCmdStatusBar}) {
      QVERIFY(f.window().MenuAction(command)->isChecked());
      QVERIFY(f.window().Dispatch(command));
      QVERIFY(!f.window().MenuAction(command)->isChecked());
    }
    QVERIFY(!f.window().toolbar()->isVisible());
    QVERIFY(!f.window().headerStrip()->isVisible());
    QVERIFY(!f.window().statusPanes()->isVisible());
    QVERIFY(f.window().isVisible());  // the title bar switch is the column strip, not the caption
    QCoreApplication::processEvents();
    QCOMPARE(f.window().fileList()->geometry(), f.window().centralWidget()->rect());
  }

  void busyModeRefusesCommandsAndClosing() {
    WindowFixture f;
    NewImage(f);
    f.window().show();
    const QStringList menus = MenuTitles(f.window().menuBar());
    f.ui().EnterBusyMode();
    QVERIFY(!f.window().idle());
    QVERIFY(!f.window().toolbar()->isEnabled());
    QCOMPARE(MenuTitles(f.window().menuBar()), menus);  // titles only
    for (QAction* a : f.window().menuBar()->actions()) QVERIFY(a->menu()->actions().isEmpty());
    QVERIFY(!f.window().Dispatch(kCmdNew));
    QVERIFY(!f.window().Dispatch(kCmdSortSize));
    QVERIFY(f.ui().modalDialogs.size() == 1);
    QVERIFY(!f.window().close());
    QCOMPARE(f.ui().messages.back().text, LoadText(kTxtRunningFromFloppy));
    QCOMPARE(f.ui().messages.back().icon, Icon::Warning);
    QVERIFY(f.window().isVisible());
    // Always on Top works in both states.
    QVERIFY(f.window().Dispatch(kCmdAlwaysOnTop));
    QVERIFY(f.session().settings.alwaysOnTop);
    QVERIFY(f.window().windowFlags() & Qt::WindowStaysOnTopHint);
    f.ui().LeaveBusyMode();
    QVERIFY(f.window().idle());
    QVERIFY(f.window().toolbar()->isEnabled());
    QVERIFY(!f.window().menuBar()->actions().first()->menu()->actions().isEmpty());
    QVERIFY(f.window().MenuAction(kCmdAlwaysOnTop)->isChecked());
    QCOMPARE(f.window().iconProgressValue(), 999u);
  }

  void withoutDriveBThereAreNoDriveButtons() {
    WindowFixture f("Floppy=1\r\n", {"1.44M", ""});
    QCOMPARE(int(f.session().settings.floppy), 0);
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveA), ToolbarControl::kNoButton);
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveB), ToolbarControl::kNoButton);
    QVERIFY(!f.window().MenuAction(kCmdDriveB)->isEnabled());
    QVERIFY(f.window().MenuAction(kCmdDriveA)->isChecked());
    QVERIFY(!f.window().Dispatch(kCmdDriveB));
    // Read disk follows Select after a 5-pixel gap.
    const auto& row = f.window().toolbar()->buttonSlots();
    for (std::size_t i = 1; i < row.size(); ++i)
      if (row[i].command == kCmdReadDisk) {
        QCOMPARE(row[i - 1].command, int(kCmdSelect));
        QCOMPARE(row[i].rect.left(), row[i - 1].rect.right() + 5);
      }
  }

  void driveButtonsFollowTheCurrentDrive() {
    WindowFixture f("", {"1.44M", "1.2M"});
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveA), ToolbarControl::kDown);
    QVERIFY(f.window().Dispatch(kCmdDriveB));
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveA), ToolbarControl::kUp);
    QCOMPARE(f.window().toolbar()->GetState(kCmdDriveB), ToolbarControl::kDown);
    QVERIFY(f.window().MenuAction(kCmdDriveB)->isChecked());
  }

  void statusHelpOfMenusAndButtons_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<bool>("helpShown");
    QTest::addColumn<int>("text");
    QTest::newRow("save") << 103 << false << true << int(kTxtHelpSaveImage);
    QTest::newRow("recent file shows Open") << 8003 << false << true << int(kTxtHelpOpenImage);
    QTest::newRow("always on top") << 153 << false << true << int(kTxtHelpAlwaysOnTop);
    QTest::newRow("over no button") << 0 << true << true << 0;
    QTest::newRow("menu closing") << 0 << false << false << 0;
  }
  void statusHelpOfMenusAndButtons() {
    QFETCH(int, command);
    QFETCH(bool, separator);
    QFETCH(bool, helpShown);
    QFETCH(int, text);
    WindowFixture f;
    f.window().ShowCommandHelp(command, separator);
    QCOMPARE(f.window().statusPanes()->helpShown(), helpShown);
    QCOMPARE(f.window().statusPanes()->helpText(), text ? QString::fromStdString(LoadText(text)) : QString());
  }

  void hoveringAMenuItemShowsItsHelp() {
    WindowFixture f;
    QMenu* option = f.window().mainMenus()[3];
    emit option->hovered(f.window().MenuAction(kCmdFont));
    QCOMPARE(f.window().statusPanes()->helpText(), QString::fromStdString(LoadText(kTxtHelpChangeFont)));
    emit option->aboutToHide();
    QVERIFY(!f.window().statusPanes()->helpShown());
  }

  void alwaysOnTopIsInTheOptionMenu() {
    WindowFixture f;
    QAction* top = f.window().MenuAction(kCmdAlwaysOnTop);
    QVERIFY(top);
    QVERIFY(f.window().mainMenus()[3]->actions().contains(top));
    QCOMPARE(top->text(), QString("Always on &Top"));
  }

  void switchingLanguageChangesMenusAtOnce() {
    WindowFixture f;
    QVERIFY(CurrentLanguages().SelectLanguage(1));
    f.window().ApplyLanguage();
    QCOMPARE(f.window().fileMenu()->title(), QString("&Fichier"));
    QVERIFY(f.window().MenuAction(kCmdSave)->text().endsWith("Ctrl+E"));
    QCOMPARE(f.window().headerStrip()->titles().first(), QString("Nom"));
    QCOMPARE(f.window().labelCaption()->text(), QString("Nom :"));
    NewImage(f);
    QCOMPARE(f.window().windowTitle(), QString("Kavornix - (Sans titre)"));
    // Both spellings still work: Ctrl+S is there in French too.
    QVERIFY(f.window().AcceleratorAction(kCmdSave)->shortcuts().contains(QKeySequence("Ctrl+S")));
    QVERIFY(CurrentLanguages().SelectLanguage(0));
    f.window().ApplyLanguage();
    QCOMPARE(f.window().fileMenu()->title(), QString("&File"));
  }

  void saveSettingsNowWritesWithoutClosing() {
    WindowFixture f;
    f.window().show();
    QVERIFY(f.window().Dispatch(kCmdSortDate));
    QVERIFY(f.window().Dispatch(kCmdSaveSettingsNow));
    std::ifstream in(f.Path("KAVORNIX.INI"));
    std::stringstream text;
    text << in.rdbuf();
    QVERIFY(text.str().find("SortDir=76") != std::string::npos);
    QVERIFY(text.str().find("Time=") != std::string::npos);
    QVERIFY(f.window().isVisible());
  }

  void closingAsksToSaveAModifiedImage() {
    WindowFixture f;
    NewImage(f);
    f.window().SetModified();
    f.window().show();
    f.ui().answers = {Answer::Cancel};
    QVERIFY(!f.window().close());
    QCOMPARE(f.ui().messages.back().text, LoadText(kTxtSaveBeforeClosing));
    QVERIFY(f.window().isVisible());
    f.ui().answers = {Answer::No};
    QVERIFY(f.window().close());
  }
};

KVX_GUI_SUITE(MainWindowTest);
#include "MainWindowTest.moc"
