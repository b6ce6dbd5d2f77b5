// What a desktop user expects of the window besides its commands: every
// transfer command answers, tooltips, the context menu, Backspace and Alt+Up,
// the remembered place, the path pane showing the end of a long path, and a
// reason when the image named on the command line cannot be opened.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/ListLineText.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/ToolbarControl.h"
#include "shell/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

namespace {

void OpenSample(WindowFixture& f) {
  const std::string path = f.Path("sample.ima");
  kvx::test::WriteTreeImage(path, {"SUB", "SUB/DEEP"}, {{"A.TXT", "alpha"}, {"SUB/B.TXT", "bravo"}});
  f.ui().fileNames.push_back(QString::fromStdString(path));
  QVERIFY(f.window().Dispatch(kCmdOpen));
}

// The commands of the menu that `open` brings up (-1 for a separator).
QList<int> MenuOf(const std::function<void()>& open) {
  QList<int> commands;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) commands << (a->isSeparator() ? -1 : a->data().toInt());
    menu->close();
  });
  open();
  return commands;
}

// The menu of a right click at `at`.
QList<int> MenuAt(WindowFixture& f, QPoint at) {
  return MenuOf([&] {
    QWidget* view = f.window().fileList()->viewport();
    QTest::mousePress(view, Qt::RightButton, {}, at);
    QTest::mouseRelease(view, Qt::RightButton, {}, at);
  });
}

QPoint Centre(WindowFixture& f, int row) {
  return f.window().fileList()->visualItemRect(f.window().fileList()->item(row)).center();
}

}  // namespace

class WindowBehaviourTest : public QObject {
  Q_OBJECT

private slots:
  void everyTransferCommandAnswers_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("select") << int(kCmdSelect) << "SELECTBOX";
    QTest::newRow("extract") << int(kCmdExtract) << "EXTRBOX";
    QTest::newRow("inject") << int(kCmdInject) << "InjectFiles";
    QTest::newRow("inject a directory") << int(kCmdInjectDirectory) << "InjectDirectory";
    QTest::newRow("create directory") << int(kCmdCreateDirectory) << "CREATEDIRBOX";
    QTest::newRow("change label") << int(kCmdChangeLabel) << "LABELBOX";
    QTest::newRow("preference") << int(kCmdPreferences) << "PREFBOX";
    QTest::newRow("confirmation") << int(kCmdConfirmation) << "CONFIRMBOX";
  }
  void everyTransferCommandAnswers() {
    QFETCH(int, command);
    QFETCH(QString, dialog);
    WindowFixture f;
    OpenSample(f);
    QVERIFY(f.window().MenuAction(command)->isEnabled());
    QVERIFY(f.window().Dispatch(command));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>({dialog}));
  }

  void deleteAsksFirst() {
    WindowFixture f;
    OpenSample(f);
    f.window().fileList()->item(1)->setSelected(true);  // a.txt
    f.ui().answers = {Answer::No};
    QVERIFY(f.window().Dispatch(kCmdDeleteFile));
    QCOMPARE(f.ui().messages.back().text, FormatTextId(kTxtConfirmDeleteFiles, {1ul, 5ul}));
  }

  void injectADirectoryIsInTheImageMenu() {
    WindowFixture f;
    QAction* item = f.window().MenuAction(kCmdInjectDirectory);
    QVERIFY(item);
    QVERIFY(f.window().mainMenus()[1]->actions().contains(item));
    QVERIFY(!item->isEnabled());
    f.window().ShowCommandHelp(kCmdInjectDirectory, false);
    QCOMPARE(f.window().statusPanes()->helpText(), QString::fromStdString(LoadText(kTxtHelpInjectDirectory)));
  }

  void buttonsAndTheLabelBoxHaveTooltips() {
    WindowFixture f;
    ToolbarControl* bar = f.window().toolbar();
    for (int command : {kCmdNew, kCmdExtract, kCmdInject, kCmdSelect, kCmdSortDate})
      QCOMPARE(bar->toolTip(command), QString::fromStdString(LoadText(command + 1000)));
    QCOMPARE(f.window().labelBox()->toolTip(), QString::fromStdString(LoadText(kTxtHelpLabel)));
    // In the language of the menus.
    QVERIFY(CurrentLanguages().SelectLanguage(1));
    f.window().ApplyLanguage();
    QCOMPARE(bar->toolTip(kCmdExtract), QString::fromStdString(LoadText(kTxtHelpExtractFiles)));
    QVERIFY(bar->toolTip(kCmdExtract).startsWith("Extrait"));
  }

  void rightClickOpensTheMenuOfTheLine() {
    WindowFixture f;
    OpenSample(f);
    f.window().resize(600, 400);
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    // A file: Open, then Extract and Delete, and it becomes the selection.
    f.window().fileList()->item(0)->setSelected(true);
    QCOMPARE(MenuAt(f, Centre(f, 1)), QList<int>({kCmdFileList, -1, kCmdExtract, kCmdDeleteFile}));
    QVERIFY(f.window().fileList()->item(1)->isSelected());
    QVERIFY(!f.window().fileList()->item(0)->isSelected());
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("1 files selected (5 bytes)"));
    // A selected line keeps the whole selection.
    f.window().fileList()->item(0)->setSelected(true);
    MenuAt(f, Centre(f, 1));
    QVERIFY(f.window().fileList()->item(0)->isSelected() && f.window().fileList()->item(1)->isSelected());
    // The empty area: what puts something into the image.
    QCOMPARE(MenuAt(f, QPoint(40, f.window().fileList()->viewport()->height() - 5)),
             QList<int>({kCmdInject, kCmdInjectDirectory, kCmdCreateDirectory}));
    // The parent line: Open only.
    f.window().fileList()->setCurrentRow(0);
    f.window().OpenEntry();
    QCOMPARE(MenuAt(f, Centre(f, 0)), QList<int>({kCmdFileList}));
  }

  void theMenuKeyOpensTheMenuOfTheCurrentLine() {
    WindowFixture f;
    OpenSample(f);
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    f.window().fileList()->setCurrentRow(1);  // a.txt
    const QList<int> commands = MenuOf([&] {
      QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5));
      QCoreApplication::sendEvent(f.window().fileList()->viewport(), &key);
    });
    QCOMPARE(commands, QList<int>({kCmdFileList, -1, kCmdExtract, kCmdDeleteFile}));
  }

  void theRightButtonSweepStillSelects() {
    WindowFixture f;
    OpenSample(f);
    f.window().resize(600, 400);
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    QWidget* view = f.window().fileList()->viewport();
    bool menu = false;
    QTimer::singleShot(0, [&] { menu = QApplication::activePopupWidget() != nullptr; });
    QTest::mousePress(view, Qt::RightButton, {}, Centre(f, 0));
    QMouseEvent move(QEvent::MouseMove, Centre(f, 1), view->mapToGlobal(Centre(f, 1)), Qt::NoButton, Qt::RightButton,
                     {});
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::RightButton, {}, Centre(f, 1));
    QCoreApplication::processEvents();
    QVERIFY(!menu);
    QVERIFY(f.window().fileList()->item(0)->isSelected() && f.window().fileList()->item(1)->isSelected());
  }

  void openFromTheMenuEntersADirectory() {
    WindowFixture f;
    OpenSample(f);
    std::unique_ptr<QMenu> menu(f.window().BuildListMenu(0));  // sub
    menu->actions().first()->trigger();
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\sub"));
  }

  void backspaceAndAltUpGoToTheParent_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    QTest::newRow("alt+up") << int(Qt::Key_Up) << int(Qt::AltModifier);
  }
  void backspaceAndAltUpGoToTheParent() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    OpenSample(f);
    f.window().show();
    f.window().fileList()->setCurrentRow(0);
    f.window().OpenEntry();
    f.window().fileList()->setCurrentRow(1);  // deep
    f.window().OpenEntry();
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\sub\\deep"));
    auto press = [&] {
      QTest::keyClick(f.window().fileList(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };
    press();
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\sub"));
    press();
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\"));
    press();  // the root has no parent
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\"));
  }

  void thePathPaneShowsTheEndOfALongPath() {
    WindowFixture f;
    StatusPanes* status = f.window().statusPanes();
    status->resize(45 * status->CharUnit(), status->BarHeight());
    QString path;
    for (int i = 0; i < 12; ++i) path += QString("\\LEVEL%1").arg(i, 2, 10, QChar('0'));
    status->SetPanes("", "", path);
    const QString shown = status->ShownText(2);
    QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.endsWith("\\LEVEL11"), qPrintable(shown));
    status->SetPanes("", "", "\\GAMES");
    QCOMPARE(status->ShownText(2), QString("\\GAMES"));
  }

  // The size pane holds the text of the largest format whole, in every
  // language (the French one is longer than the English one).
  void theSizePaneHoldsItsLongestTextInEveryLanguage() {
    WindowFixture f;
    StatusPanes* status = f.window().statusPanes();
    for (std::size_t i = 0; i < CurrentLanguages().Count(); ++i) {
      QVERIFY(CurrentLanguages().SelectLanguage(i));
      const QString text = Q(SizePaneText(2949120, 2949120, ' '));
      status->resize(60 * status->CharUnit(), status->BarHeight());
      const int room = status->PaneRect(0).width() - status->CharUnit() / 2 - 1;
      QVERIFY2(status->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
    }
    QVERIFY(CurrentLanguages().SelectLanguage(0));
  }

  void theWindowComesBackWhereItWas() {
    std::string saved;
    {
      WindowFixture f;
      f.window().show();
      QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
      f.window().resize(520, 333);
      QCoreApplication::processEvents();
      QVERIFY(f.window().Dispatch(kCmdSaveSettingsNow));
      saved = f.session().settings.windowGeometry;
    }
    QVERIFY(!saved.empty());
    WindowFixture g("WindowGeometry=" + saved + "\r\n");
    QCOMPARE(g.window().size(), QSize(520, 333));
  }

  void imageFiltersTakeBothExtensionsInEitherCase_data() {
    QTest::addColumn<int>("text");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("left");
    const QStringList images = {"disk.ima", "DISK.IMA", "disk.img", "DISK.IMG"};
    QTest::newRow("open") << int(kTxtFilterImaListFiles) << images << QStringList{"disk.iso", "notes.txt"};
    QTest::newRow("save") << int(kTxtFilterImaFiles) << images << QStringList{"disk.kvl", "disk.imz"};
  }
  void imageFiltersTakeBothExtensionsInEitherCase() {
    QFETCH(int, text);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, left);
    // The first filter of the dialog: "Image file (*.IMA *.ima ...)".
    const QString first = FileDialogFilter(text).split(";;").first();
    const QStringList patterns = first.section('(', 1).chopped(1).split(' ');
    auto matches = [&](const QString& name) {
      return std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch();
      });
    };
    for (const QString& name : taken) QVERIFY2(matches(name), qPrintable(first + " " + name));
    for (const QString& name : left) QVERIFY2(!matches(name), qPrintable(first + " " + name));
    QVERIFY(FileDialogFilter(kTxtFilterAllFiles).contains("(*)"));
  }

  void aMissingImageOnTheCommandLineSaysSo() {
    WindowFixture f;
    const std::string missing = f.Path("nowhere.ima");
    f.window().OpenCommandLine(QString::fromStdString(missing));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, FormatTextId(kTxtFileDoesNotExist, {missing}));
  }

  void anUnreadableImageOnTheCommandLineGivesTheReason() {
    WindowFixture f;
    const std::string directory = f.Path("a-directory.ima");
    std::filesystem::create_directory(directory);
    f.window().OpenCommandLine(QString::fromStdString(directory));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, FormatTextId(kTxtErrorReadingFile, {directory}) + "\n" + std::strerror(EISDIR));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
  }
};

KVX_GUI_SUITE(WindowBehaviourTest);
#include "WindowBehaviourTest.moc"
