// The Options and Confirmation dialogs: every check box of their binding
// tables, the extraction path and method, the viewer, the language switched
// on OK only, and Cancel leaving every setting as it was.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "shell/CheckBindings.h"
#include "shell/DirectoryPicker.h"
#include "shell/ExtractTargetBox.h"
#include "shell/FileDialogs.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/OptionsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::Press;
using kvx::test::WindowFixture;

namespace fs = std::filesystem;

namespace {

// Clicks a check box of the dialog, as a person does.
std::function<int(QDialog&)> Toggle(int id, int button) {
  return [id, button](QDialog& dialog) {
    dialog.findChild<QAbstractButton*>(QString::number(id))->click();
    return Press(button)(dialog);
  };
}

template <std::size_t N>
void AddBindingRows(const std::array<CheckBinding, N>& table) {
  QTest::addColumn<int>("control");
  QTest::addColumn<int>("index");
  for (std::size_t i = 0; i < N; ++i)
    QTest::newRow(qPrintable(QString::number(table[i].control))) << table[i].control << int(i);
}

template <std::size_t N>
void CheckBindingRow(const std::array<CheckBinding, N>& table, int command) {
  QFETCH(int, control);
  QFETCH(int, index);
  bool Settings::*member = table[index].member;
  WindowFixture f;
  const bool before = f.session().settings.*member;
  const Settings untouched = f.session().settings;
  // The box shows the setting; Cancel keeps it, OK stores the click.
  bool shown = !before;
  f.ui().modalHandlers.push_back([&](QDialog& dialog) {
    shown = dialog.findChild<QAbstractButton*>(QString::number(control))->isChecked();
    return Toggle(control, 2)(dialog);
  });
  QVERIFY(f.window().Dispatch(command));
  QCOMPARE(shown, before);
  QVERIFY(f.session().settings == untouched);
  f.ui().modalHandlers.push_back(Toggle(control, 1));
  QVERIFY(f.window().Dispatch(command));
  QCOMPARE(f.session().settings.*member, !before);
  Settings expected = untouched;
  expected.*member = !before;
  QVERIFY(f.session().settings == expected);
}

}  // namespace

class OptionsDialogsTest : public QObject {
  Q_OBJECT

private slots:
  void optionsBindings_data() { AddBindingRows(kOptionsBindings); }
  void optionsBindings() { CheckBindingRow(kOptionsBindings, kCmdPreferences); }

  void confirmationBindings_data() { AddBindingRows(kConfirmationBindings); }
  void confirmationBindings() { CheckBindingRow(kConfirmationBindings, kCmdConfirmation); }

  void optionsShowAndStoreThePathMethodAndViewer() {
    WindowFixture f("MethExtr=FLAT\r\nDefaultViewer=less -R\r\n");
    const std::string out = f.Path("extracted");
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      auto& options = static_cast<OptionsDialog&>(dialog);
      [&] {
        QCOMPARE(options.target()->pathEdit()->text(), QString::fromStdString(f.session().settings.pathExtract));
        QVERIFY(dialog.findChild<QAbstractButton*>("652")->isChecked());
        QCOMPARE(options.viewerEdit()->text(), QString("less -R"));
      }();
      options.target()->pathEdit()->setText(QString::fromStdString(out));
      dialog.findChild<QAbstractButton*>("653")->click();
      options.viewerEdit()->setText("  /usr/bin/vim -R ");
      return Press(1)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(f.session().settings.pathExtract, out);
    QCOMPARE(f.session().settings.methExtr, ExtractMethod::Create);
    QCOMPARE(f.session().settings.defaultViewer, std::string("/usr/bin/vim -R"));
  }

  void aRelativePathIsTakenFromHome_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("relative") << "floppies/out" << QDir::home().filePath("floppies/out");
    QTest::newRow("tilde") << "~/out/" << QDir::home().filePath("out");
    QTest::newRow("absolute") << "/srv/x/../y" << "/srv/y";
    QTest::newRow("empty") << "" << "";
  }
  void aRelativePathIsTakenFromHome() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    WindowFixture f;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      static_cast<OptionsDialog&>(dialog).target()->pathEdit()->setText(typed);
      return Press(1)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(QString::fromStdString(f.session().settings.pathExtract), stored);
  }

  void browseForThePathOpensThePickerWithMake() {
    WindowFixture f;
    const std::string start = f.Path("start");
    fs::create_directories(start + "/inner");
    f.session().settings.pathExtract = start;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      dialog.findChild<QAbstractButton*>("655")->click();  // the picker: next handler
      return Press(1)(dialog);
    });
    bool makeShown = false;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      auto& picker = static_cast<DirectoryPicker&>(dialog);
      makeShown = !picker.findChild<QAbstractButton*>("656")->isHidden();
      picker.OpenLine(picker.directoryList()->row(picker.directoryList()->findItems("inner", Qt::MatchExactly)[0]));
      return Press(1)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>({"PREFBOX", "IDD_DDLIST"}));
    QVERIFY(makeShown);
    QCOMPARE(f.session().settings.pathExtract, start + "/inner");
  }

  void browseForTheViewerShowsPrograms() {
    WindowFixture f;
    const std::string program = f.Path("bin/myview");
    fs::create_directories(f.Path("bin"));
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    f.ui().modalHandlers.push_back([](QDialog& dialog) {
      dialog.findChild<QAbstractButton*>("662")->click();
      return Press(1)(dialog);
    });
    QString proxy;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      auto& files = static_cast<QFileDialog&>(dialog);
      proxy = files.proxyModel() ? "filtered" : "";
      return kvx::test::ChooseFiles({QString::fromStdString(program)})(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(f.ui().modalDialogs.back(), QString("ChooseProgram"));
    QCOMPARE(proxy, QString("filtered"));
    QCOMPARE(f.session().settings.defaultViewer, program);
  }

  void onlyProgramsAreOffered() {
    kvx::test::TempDir dir;
    std::ofstream(dir / "script.sh") << "#!/bin/sh\n";
    std::ofstream(dir / "README.EXE") << "MZ";
    fs::permissions(dir / "script.sh", fs::perms::owner_exec, fs::perm_options::add);
    fs::permissions(dir / "README.EXE", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    QVERIFY(OfferedAsProgram(QFileInfo(QString::fromStdString(dir / "script.sh"))));
    QVERIFY(!OfferedAsProgram(QFileInfo(QString::fromStdString(dir / "README.EXE"))));
    QVERIFY(OfferedAsProgram(QFileInfo(QString::fromStdString(dir.path().string()))));
  }

  void languageSwitchesOnOkOnly() {
    WindowFixture f;
    const int french = [] {
      for (std::size_t i = 0; i < CurrentLanguages().Count(); ++i)
        if (CurrentLanguages().At(i).prefix == "FRA") return int(i);
      return -1;
    }();
    QVERIFY(french >= 0);
    auto choose = [french](int button) {
      return [french, button](QDialog& dialog) {
        static_cast<OptionsDialog&>(dialog).languageList()->setCurrentIndex(french);
        return Press(button)(dialog);
      };
    };
    f.ui().modalHandlers.push_back(choose(2));
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(CurrentLanguages().prefix(), std::string("ENU"));
    QCOMPARE(f.window().fileMenu()->title(), QString("&File"));
    // Chosen from the Option menu with the keys, as a person does: the menu
    // that runs the dialog is replaced while it is still at work.
    f.ui().modalHandlers.push_back(choose(1));
    f.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    QTest::keyClick(&f.window(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(CurrentLanguages().prefix(), std::string("FRA"));
    QCOMPARE(f.window().fileMenu()->title(), QString("&Fichier"));
    // The next dialog speaks French too, and shows French as the language.
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      [&] {
        QCOMPARE(dialog.windowTitle(), QString("Préférences"));
        QCOMPARE(static_cast<OptionsDialog&>(dialog).languageList()->currentIndex(), french);
      }();
      return Press(2)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdPreferences));
  }

  void helpButtonsOpenTheirTopics() {
    WindowFixture f;
    f.ui().modalHandlers.push_back(Press(2073));
    QVERIFY(f.window().Dispatch(kCmdConfirmation));
    QVERIFY(HelpViewer::Instance());
    QCOMPARE(HelpViewer::Instance()->browser()->source().fragment(), QString("topic33"));
    f.ui().modalHandlers.push_back(Press(2073));
    QVERIFY(f.window().Dispatch(kCmdPreferences));
    QCOMPARE(HelpViewer::Instance()->browser()->source().fragment(), QString("topic34"));
    HelpViewer::Quit();
  }
};

KVX_GUI_SUITE(OptionsDialogsTest);
#include "OptionsDialogsTest.moc"
