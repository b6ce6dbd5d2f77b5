// Select, Extract, Inject, Create directory, Delete file, Change label and
// the label box, driven through their real dialogs. Every image a command
// changed is saved and judged by fsck.fat and mtools.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/ExtractDialog.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/SelectDialog.h"
#include "shell/ExtractTargetBox.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::ImagePaths;
using kvx::test::Press;
using kvx::test::HostText;
using kvx::test::WindowFixture;
using kvx::test::WriteHostFile;

namespace fs = std::filesystem;

namespace {

#define REQUIRE_PEERS() \
  if (!kvx::test::PeersInstalled()) QSKIP("fsck.fat and mtools are needed")

// The sample: root files, a directory with a file and one with a deeper one.
void OpenSample(WindowFixture& f) {
  const std::string path = f.Path("sample.ima");
  kvx::test::WriteTreeImage(path, {"SUB", "SUB/DEEP", "SUB2", "EMPTY"},
                            {{"A.TXT", "alpha"}, {"E.TXT", "echo!"}, {"SUB/B.TXT", "bravo"},
                             {"SUB/F.TXT", "foxtrot"}, {"SUB/DEEP/C.TXT", "charlie"}, {"SUB2/D.TXT", "delta"}},
                            "SAMPLE");
  f.ui().fileNames.push_back(QString::fromStdString(path));
  QVERIFY(f.window().Dispatch(kCmdOpen));
  QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"empty", "sub", "sub2", "a.txt", "e.txt"}));
}

// Every file below a host directory, relative, '/' between names.
QStringList HostTree(const std::string& root) {
  QStringList out;
  if (!fs::exists(root)) return out;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file()) out << QString::fromStdString(fs::relative(item.path(), root).string());
  out.sort();
  return out;
}

QStringList Selected(MainWindow& window) {
  QStringList names;
  for (int row = 0; row < window.fileList()->count(); ++row)
    if (window.fileList()->item(row)->isSelected()) names << window.fileList()->item(row)->text();
  return names;
}

void SelectRows(MainWindow& window, const QStringList& names) {
  for (int row = 0; row < window.fileList()->count(); ++row)
    window.fileList()->item(row)->setSelected(names.contains(window.fileList()->item(row)->text()));
}

void EnterLine(MainWindow& window, const QString& name) {
  window.fileList()->setCurrentRow(kvx::test::ListNames(window).indexOf(name));
  window.OpenEntry();
}

// The Extract dialog filled in as a person does: the path typed, a method chosen, OK.
std::function<int(QDialog&)> ExtractInto(const std::string& target, int methodButton) {
  return [target, methodButton](QDialog& dialog) {
    auto& extract = dynamic_cast<ExtractDialog&>(dialog);
    extract.target()->pathEdit()->setText(QString::fromStdString(target));
    dialog.findChild<QAbstractButton*>(QString::number(methodButton))->click();
    return Press(1)(dialog);
  };
}

// The answers of the four-button question, one dialog each.
void AnswerReplaceQuestions(WindowFixture& f, const QList<int>& buttons) {
  for (int id : buttons) f.ui().modalHandlers.push_back(Press(id));
}

int QuestionsAsked(WindowFixture& f) {
  return static_cast<int>(std::count(f.ui().modalDialogs.begin(), f.ui().modalDialogs.end(), "YESNOCANCALL"));
}

// Saves the image and checks it with the peers; the paths mdir lists.
std::set<std::string> SavedPaths(WindowFixture& f, const char* name = "saved.ima") {
  const std::string path = f.Path(name);
  if (!kvx::test::SaveAs(f, path)) return {"<not saved>"};
  const std::string problems = kvx::test::FsckProblems(path);
  if (!problems.empty()) return {"<fsck.fat: " + problems + ">"};
  return ImagePaths(path);
}

}  // namespace

class TransferCommandsTest : public QObject {
  Q_OBJECT

private slots:
  void selectAppliesThePatternToTheList_data() {
    QTest::addColumn<QStringList>("steps");  // "+pattern" selects, "-pattern" deselects
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("everything") << QStringList{"+*.*"} << QStringList{"empty", "sub", "sub2", "a.txt", "e.txt"};
    QTest::newRow("an extension") << QStringList{"+*.TXT"} << QStringList{"a.txt", "e.txt"};
    QTest::newRow("lower case is the same") << QStringList{"+*.txt"} << QStringList{"a.txt", "e.txt"};
    QTest::newRow("no extension") << QStringList{"+*"} << QStringList{"empty", "sub", "sub2"};
    QTest::newRow("one character") << QStringList{"+SUB?"} << QStringList{"sub", "sub2"};
    QTest::newRow("the star ends its part") << QStringList{"+S*B.*"} << QStringList{"sub", "sub2"};
    QTest::newRow("select then deselect") << QStringList{"+*.*", "-*.TXT"} << QStringList{"empty", "sub", "sub2"};
    QTest::newRow("nothing matches") << QStringList{"+Z*.*"} << QStringList{};
  }
  void selectAppliesThePatternToTheList() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, selected);
    WindowFixture f;
    OpenSample(f);
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      auto& select = dynamic_cast<SelectDialog&>(dialog);
      [&] { QCOMPARE(select.patternEdit()->text(), QString("*.*")); }();
      for (const QString& step : steps) {
        select.patternEdit()->setText(step.mid(1));
        dialog.findChild<QPushButton*>(step[0] == '+' ? "601" : "602")->click();
      }
      return Press(2)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdSelect));
    QCOMPARE(Selected(f.window()), selected);
    QCOMPARE(f.window().statusPanes()->paneText(1).contains("selected"), !selected.isEmpty());
  }

  void selectAllTakesTheParentLineWhichExtractAndDeleteLeaveAlone() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    EnterLine(f.window(), "sub2");
    f.ui().modalHandlers.push_back([](QDialog& dialog) {
      dialog.findChild<QPushButton*>("601")->click();
      return Press(2)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdSelect));
    QCOMPARE(Selected(f.window()), QStringList({"..", "d.txt"}));
    const std::string out = f.Path("out");
    f.ui().modalHandlers.push_back(ExtractInto(out, 653));
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QCOMPARE(HostTree(out), QStringList({"D.TXT"}));
    f.ui().answers = {Answer::Yes};
    QVERIFY(f.window().Dispatch(kCmdDeleteFile));
    // The question counts what the status bar counts, the parent line too.
    QCOMPARE(f.ui().messages.back().text, FormatTextId(kTxtConfirmDeleteFiles, {2ul, 5ul}));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({".."}));
    QVERIFY(!SavedPaths(f).count("SUB2/D.TXT"));
  }

  void extractWithEachMethod_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<char>("method");
    QTest::newRow("ignore subdirectories") << 651 << QStringList{"A.TXT", "E.TXT"} << char(ExtractMethod::None);
    QTest::newRow("all in one directory")
        << 652 << QStringList{"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT"} << char(ExtractMethod::Flat);
    QTest::newRow("with pathname") << 653
                                   << QStringList{"A.TXT", "E.TXT", "SUB/B.TXT", "SUB/DEEP/C.TXT", "SUB/F.TXT",
                                                  "SUB2/D.TXT"}
                                   << char(ExtractMethod::Create);
  }
  void extractWithEachMethod() {
    QFETCH(int, button);
    QFETCH(QStringList, files);
    QFETCH(char, method);
    WindowFixture f;
    OpenSample(f);
    const std::string out = f.Path("out");
    f.ui().modalHandlers.push_back(ExtractInto(out, button));
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QCOMPARE(f.ui().modalDialogs.front(), QString("EXTRBOX"));
    QCOMPARE(HostTree(out), files);
    // No selection means everything; the dialog's choices become the settings.
    QCOMPARE(f.session().settings.pathExtract, out);
    QCOMPARE(char(f.session().settings.methExtr), method);
    QCOMPARE(HostText(out + "/A.TXT"), std::string("alpha"));
    QVERIFY(!f.window().modified());
  }

  void extractWithoutTheDialogWhenNotAsked() {
    WindowFixture f("AskExtrMenu=0\r\nMethExtr=FLAT\r\n");
    OpenSample(f);
    const std::string out = f.Path("quiet");
    f.session().settings.pathExtract = out;
    SelectRows(f.window(), {"sub", "e.txt"});
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QVERIFY(f.ui().modalDialogs.empty());
    QCOMPARE(HostTree(out), QStringList({"B.TXT", "C.TXT", "E.TXT", "F.TXT"}));
  }

  void extractCancelledChangesNothing() {
    WindowFixture f;
    OpenSample(f);
    const std::string before = f.session().settings.pathExtract;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      dynamic_cast<ExtractDialog&>(dialog).target()->pathEdit()->setText(QString::fromStdString(f.Path("no")));
      return Press(2)(dialog);
    });
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QVERIFY(!fs::exists(f.Path("no")));
    QCOMPARE(f.session().settings.pathExtract, before);
  }

  void extractInASubdirectoryTakesTheSelectionAndStaysThere() {
    WindowFixture f;
    OpenSample(f);
    EnterLine(f.window(), "sub");
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"..", "deep", "b.txt", "f.txt"}));
    SelectRows(f.window(), {"..", "deep", "f.txt"});
    const std::string out = f.Path("out");
    f.ui().modalHandlers.push_back(ExtractInto(out, 653));
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QCOMPARE(HostTree(out), QStringList({"DEEP/C.TXT", "F.TXT"}));
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\sub"));
  }

  void extractReplaceQuestions_data() {
    // Asked in this order: sub's deep (c), sub (b, f), sub2 (d), then the top (a, e).
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("replaced");
    QTest::newRow("yes to each") << QList<int>{6, 6, 6, 6, 6, 6} << 6
                                 << QStringList{"A.TXT", "E.TXT", "SUB/B.TXT", "SUB/DEEP/C.TXT", "SUB/F.TXT",
                                                "SUB2/D.TXT"};
    QTest::newRow("no to each") << QList<int>{7, 7, 7, 7, 7, 7} << 6 << QStringList{};
    // All holds in its own directory only: sub's f is not asked, deep's c is, and so on.
    QTest::newRow("all in one subdirectory") << QList<int>{7, 2131, 7, 7, 7} << 5
                                             << QStringList{"SUB/B.TXT", "SUB/F.TXT"};
    QTest::newRow("all at the top") << QList<int>{7, 7, 7, 7, 2131} << 5 << QStringList{"A.TXT", "E.TXT"};
    QTest::newRow("cancel stops the run") << QList<int>{6, 2} << 2 << QStringList{"SUB/DEEP/C.TXT"};
  }
  void extractReplaceQuestions() {
    QFETCH(QList<int>, answers);
    QFETCH(int, asked);
    QFETCH(QStringList, replaced);
    WindowFixture f("AskExtrMenu=0\r\nMethExtr=CREATE\r\n");
    OpenSample(f);
    const std::string out = f.Path("out");
    f.session().settings.pathExtract = out;
    const QStringList all = {"A.TXT", "E.TXT", "SUB/B.TXT", "SUB/DEEP/C.TXT", "SUB/F.TXT", "SUB2/D.TXT"};
    for (const QString& name : all) WriteHostFile(out + "/" + name.toStdString(), "old");
    AnswerReplaceQuestions(f, answers);
    QVERIFY(f.window().Dispatch(kCmdExtract));
    QCOMPARE(QuestionsAsked(f), asked);
    QStringList changed;
    for (const QString& name : all)
      if (HostText(out + "/" + name.toStdString()) != "old") changed << name;
    QCOMPARE(changed, replaced);
  }

  void injectFilesAsksThenWritesThem_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("injected");
    QTest::newRow("yes") << int(Answer::Yes) << true;
    QTest::newRow("no") << int(Answer::No) << false;
  }
  void injectFilesAsksThenWritesThem() {
    REQUIRE_PEERS();
    QFETCH(int, answer);
    QFETCH(bool, injected);
    WindowFixture f;
    OpenSample(f);
    EnterLine(f.window(), "sub2");
    const std::string one = f.Path("host/one.txt"), big = f.Path("host/Big Data.bin");
    WriteHostFile(one, "first file");
    WriteHostFile(big, std::string(70000, 'z'));
    f.ui().modalHandlers.push_back(kvx::test::ChooseFiles({QString::fromStdString(one), QString::fromStdString(big)}));
    f.ui().answers = {static_cast<Answer>(answer)};
    QVERIFY(f.window().Dispatch(kCmdInject));
    QCOMPARE(f.ui().modalDialogs.front(), QString("InjectFiles"));
    QCOMPARE(f.ui().messages.front().text, FormatTextId(kTxtConfirmInjectFiles, {2ul, 70010ul}));
    QCOMPARE(f.ui().messages.front().buttons, Buttons::YesNo);
    QCOMPARE(f.window().modified(), injected);
    if (!injected) {
      QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"..", "d.txt"}));
      return;
    }
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"..", "Big Data.bin", "d.txt", "one.txt"}));
    QVERIFY(f.window().windowTitle().endsWith('*'));
    const auto paths = SavedPaths(f);
    QVERIFY2(paths.count("SUB2/ONE.TXT") && paths.count("SUB2/BIG DATA.BIN"), qPrintable(QString::number(paths.size())));
    QCOMPARE(kvx::test::ImageFileText(f.Path("saved.ima"), "SUB2/Big Data.bin"), std::string(70000, 'z'));
  }

  void injectReplaceQuestions_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("aAfter");
    QTest::addColumn<QString>("eAfter");
    QTest::newRow("yes, no") << QList<int>{6, 7} << 2 << "new a" << "echo!";
    QTest::newRow("no keeps both") << QList<int>{7, 7} << 2 << "alpha" << "echo!";
    QTest::newRow("all replaces the rest unasked") << QList<int>{2131} << 1 << "new a" << "new e";
    QTest::newRow("cancel stops") << QList<int>{2} << 1 << "alpha" << "echo!";
  }
  void injectReplaceQuestions() {
    REQUIRE_PEERS();
    QFETCH(QList<int>, answers);
    QFETCH(int, asked);
    QFETCH(QString, aAfter);
    QFETCH(QString, eAfter);
    WindowFixture f("AskInjMenu=0\r\n");
    OpenSample(f);
    const std::string a = f.Path("host/a.txt"), e = f.Path("host/e.txt");
    WriteHostFile(a, "new a");
    WriteHostFile(e, "new e");
    f.ui().modalHandlers.push_back(kvx::test::ChooseFiles({QString::fromStdString(a), QString::fromStdString(e)}));
    AnswerReplaceQuestions(f, answers);
    QVERIFY(f.window().Dispatch(kCmdInject));
    QCOMPARE(QuestionsAsked(f), asked);
    QCOMPARE(f.window().modified(), aAfter != "alpha" || eAfter != "echo!");
    f.window().SetModified();  // saved in every case, to read it back
    QVERIFY(SavedPaths(f).count("A.TXT"));
    QCOMPARE(QString::fromStdString(kvx::test::ImageFileText(f.Path("saved.ima"), "A.TXT")), aAfter);
    QCOMPARE(QString::fromStdString(kvx::test::ImageFileText(f.Path("saved.ima"), "E.TXT")), eAfter);
  }

  void injectDirectoryBringsTheWholeTree() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    const std::string tree = f.Path("host/Tree");
    WriteHostFile(tree + "/top.txt", "top");
    WriteHostFile(tree + "/inner/low.txt", "low");
    fs::create_directories(tree + "/inner/nothing");
    f.ui().modalHandlers.push_back(kvx::test::ChooseFiles({QString::fromStdString(tree)}));
    f.ui().answers = {Answer::Yes};
    QVERIFY(f.window().Dispatch(kCmdInjectDirectory));
    QCOMPARE(f.ui().messages.front().text, FormatTextId(kTxtConfirmInjectFiles, {2ul, 6ul}));
    QVERIFY(kvx::test::ListNames(f.window()).contains("Tree"));
    const auto paths = SavedPaths(f);
    for (const char* p : {"TREE/", "TREE/TOP.TXT", "TREE/INNER/", "TREE/INNER/LOW.TXT", "TREE/INNER/NOTHING/"})
      QVERIFY2(paths.count(p), p);
    QCOMPARE(kvx::test::ImageFileText(f.Path("saved.ima"), "TREE/INNER/LOW.TXT"), std::string("low"));
  }

  void anEmptyDirectoryInjectedStillChangesTheImage() {
    REQUIRE_PEERS();
    WindowFixture f("AskInjMenu=0\r\n");
    OpenSample(f);
    fs::create_directories(f.Path("host/bare"));
    f.ui().modalHandlers.push_back(kvx::test::ChooseFiles({QString::fromStdString(f.Path("host/bare"))}));
    QVERIFY(f.window().Dispatch(kCmdInjectDirectory));
    QVERIFY(f.window().modified());
    QVERIFY(SavedPaths(f).count("BARE/"));
  }

  void injectCancelledInTheFileDialogChangesNothing() {
    WindowFixture f;
    OpenSample(f);
    QVERIFY(f.window().Dispatch(kCmdInject));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>({"InjectFiles"}));
    QVERIFY(f.ui().messages.empty());
    QVERIFY(!f.window().modified());
  }

  void createDirectoryMakesOneOrSaysWhyNot() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    EnterLine(f.window(), "sub");
    auto name = [](const QString& text, bool accept) {
      return [text, accept](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("660");
        edit->clear();
        QTest::keyClicks(edit, text);
        return Press(accept ? 1 : 2)(dialog);
      };
    };
    f.ui().modalHandlers.push_back(name("games", true));
    QVERIFY(f.window().Dispatch(kCmdCreateDirectory));
    QCOMPARE(f.ui().modalDialogs.back(), QString("CREATEDIRBOX"));
    QVERIFY(kvx::test::ListNames(f.window()).contains("games"));
    QVERIFY(f.window().modified());
    // The same name again: the message names it and nothing changes.
    f.ui().modalHandlers.push_back(name("GAMES", true));
    QVERIFY(f.window().Dispatch(kCmdCreateDirectory));
    QCOMPARE(f.ui().messages.back().text,
             FormatTextId(kTxtCannotCreateDirectory, {"GAMES"}) + ": games already exists in the image");
    // OK stays greyed without a name; Cancel makes nothing.
    bool greyed = false;
    f.ui().modalHandlers.push_back([&](QDialog& dialog) {
      greyed = !dialog.findChild<QPushButton*>("1")->isEnabled();
      return Press(1)(dialog);
    });
    f.ui().modalHandlers.push_back(name("OTHER", false));
    QVERIFY(f.window().Dispatch(kCmdCreateDirectory));
    QVERIFY(greyed);
    QVERIFY(f.window().Dispatch(kCmdCreateDirectory));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"..", "deep", "games", "b.txt", "f.txt"}));
    const auto paths = SavedPaths(f);
    QVERIFY(paths.count("SUB/GAMES/"));
    QVERIFY(!paths.count("SUB/OTHER/"));
  }

  void deleteFiles_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("gone");  // as mdir names them
    const QStringList all = {"empty", "sub", "sub2", "a.txt", "e.txt"};
    QTest::newRow("nothing selected means everything")
        << "sub2" << QStringList{} << int(Answer::Yes) << QStringList{".."} << true << QStringList{"SUB2/D.TXT"};
    QTest::newRow("the selection only") << "" << QStringList{"a.txt", "empty"} << int(Answer::Yes)
                                        << QStringList{"sub", "sub2", "e.txt"} << true
                                        << QStringList{"A.TXT", "EMPTY/"};
    QTest::newRow("no deletes nothing") << "" << QStringList{"a.txt"} << int(Answer::No) << all << true
                                        << QStringList{};
    QTest::newRow("a full directory refuses them all")
        << "" << QStringList{"a.txt", "sub2"} << int(Answer::Yes) << all << false << QStringList{};
  }
  void deleteFiles() {
    REQUIRE_PEERS();
    QFETCH(QString, where);
    QFETCH(QStringList, selected);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(bool, asked);
    QFETCH(QStringList, gone);
    WindowFixture f;
    OpenSample(f);
    if (!where.isEmpty()) EnterLine(f.window(), where);
    SelectRows(f.window(), selected);
    f.ui().answers = {static_cast<Answer>(answer)};
    QVERIFY(f.window().Dispatch(kCmdDeleteFile));
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].caption, asked ? LoadText(kTxtDelete) : std::string());
    if (!asked) QCOMPARE(f.ui().messages[0].text, LoadText(kTxtCannotDeleteNonEmptyDir));
    QCOMPARE(kvx::test::ListNames(f.window()), left);
    QCOMPARE(f.window().modified(), !gone.isEmpty());
    f.window().SetModified();  // saved in every case, to read it back
    const auto paths = SavedPaths(f);
    QVERIFY2(paths.count("SUB/DEEP/C.TXT"), paths.begin()->c_str());
    for (const QString& name : gone) QVERIFY2(!paths.count(name.toStdString()), qPrintable(name));
  }

  void deleteWithoutQuestionWhenNotAsked() {
    WindowFixture f("AskDelFile=0\r\n");
    OpenSample(f);
    SelectRows(f.window(), {"e.txt"});
    QVERIFY(f.window().Dispatch(kCmdDeleteFile));
    QVERIFY(f.ui().messages.empty());
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"empty", "sub", "sub2", "a.txt"}));
  }

  void labelBoxWritesTheLabelAtEveryKeystroke() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    f.window().show();
    QLineEdit* box = f.window().labelBox();
    QCOMPARE(box->text(), QString("SAMPLE"));
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_N);
    QVERIFY(f.window().modified());
    QVERIFY(f.window().windowTitle().endsWith('*'));
    std::string label;
    QVERIFY(f.window().image().GetVolumeLabel(label));
    QCOMPARE(label, std::string("N          "));
    QTest::keyClicks(box, "ew disk");
    QCOMPARE(box->text(), QString("NEW DISK"));
    QVERIFY(f.window().image().GetVolumeLabel(label));
    QCOMPARE(label, std::string("NEW DISK   "));
    QVERIFY(kvx::test::SaveAs(f, f.Path("one.ima")));
    QCOMPARE(kvx::test::FsckProblems(f.Path("one.ima")), std::string());
    QCOMPARE(kvx::test::ImageLabel(f.Path("one.ima")), std::string("NEW DISK"));
    // A keystroke after the save writes again and marks the image changed.
    QTest::keyClick(box, Qt::Key_Backspace);
    QVERIFY(f.window().modified());
    // Emptied: the image has no label.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QVERIFY(!f.window().image().GetVolumeLabel(label));
    QVERIFY(kvx::test::SaveAs(f, f.Path("two.ima")));
    QCOMPARE(kvx::test::FsckProblems(f.Path("two.ima")), std::string());
    QCOMPARE(kvx::test::ImageLabel(f.Path("two.ima")), std::string());
  }

  void changeLabelDialog() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    auto type = [](const QString& text, int button) {
      return [text, button](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("2008");
        [&] { QCOMPARE(edit->text(), QString("SAMPLE")); }();
        edit->clear();
        QTest::keyClicks(edit, text);
        return Press(button)(dialog);
      };
    };
    f.ui().modalHandlers.push_back(type("other", 2));
    QVERIFY(f.window().Dispatch(kCmdChangeLabel));
    QVERIFY(!f.window().modified());
    QCOMPARE(f.window().labelBox()->text(), QString("SAMPLE"));
    f.ui().modalHandlers.push_back(type("disk two", 1));
    QVERIFY(f.window().Dispatch(kCmdChangeLabel));
    QCOMPARE(f.ui().modalDialogs.back(), QString("LABELBOX"));
    QVERIFY(f.window().modified());
    QCOMPARE(f.window().labelBox()->text(), QString("DISK TWO"));
    QVERIFY(kvx::test::SaveAs(f, f.Path("label.ima")));
    QCOMPARE(kvx::test::FsckProblems(f.Path("label.ima")), std::string());
    QCOMPARE(kvx::test::ImageLabel(f.Path("label.ima")), std::string("DISK TWO"));
  }

  void launchShowsTheExtractDialogFirst() {
    WindowFixture f;
    OpenSample(f);
    f.window().fileList()->setCurrentRow(3);  // a.txt, a document of the desktop
    f.window().OpenEntry();  // the dialog is cancelled
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>({"EXTRBOX"}));
    QVERIFY(f.ui().opened.empty());
    const std::string out = f.Path("view");
    f.ui().modalHandlers.push_back(ExtractInto(out, 651));
    f.window().OpenEntry();
    QCOMPARE(f.ui().opened, std::vector<QString>({QString::fromStdString(out + "/A.TXT")}));
    QCOMPARE(HostText(out + "/A.TXT"), std::string("alpha"));
    // Again: the file is there now, and replacing it is asked; No opens nothing.
    f.ui().modalHandlers.push_back(ExtractInto(out, 651));
    f.ui().modalHandlers.push_back(Press(7));
    f.window().OpenEntry();
    QCOMPARE(f.ui().modalDialogs.back(), QString("YESNOCANCALL"));
    QCOMPARE(f.ui().opened.size(), std::size_t(1));
  }

  void launchSaysWhenNothingCanOpenTheFile() {
    WindowFixture f("AskExtrLaunch=0\r\n");
    f.session().settings.defaultViewer = "missing-viewer";
    f.session().settings.pathExtract = f.Path("view");
    f.ui().launchWorks = false;
    OpenSample(f);
    f.window().fileList()->setCurrentRow(4);  // e.txt
    f.window().OpenEntry();
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, FormatTextId(kTxtNoProgramFor, {f.Path("view/E.TXT")}));
  }
};

KVX_GUI_SUITE(TransferCommandsTest);
#include "TransferCommandsTest.moc"
