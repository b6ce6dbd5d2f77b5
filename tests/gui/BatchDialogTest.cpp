// The Batch dialog: how it opens, the destination boxes its controls tick,
// what OK refuses, numbers, lists handed over by the window, the sweep of
// the image list; and whole runs from the window (a directory tree packed
// into images with a list file, then that list extracted).

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/BatchDialog.h"
#include "mainwindow/Commands.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

namespace fs = std::filesystem;

namespace {

template <typename T = QAbstractButton>
T* Control(QWidget& d, int id) {
  return d.findChild<T*>(QString::number(id));
}
bool Checked(QWidget& d, int id) { return Control(d, id)->isChecked(); }
QPushButton* Ok(QWidget& d) { return d.findChild<QPushButton*>("1"); }

// A dialog of the window's, with the directories it remembers and its own setup.
struct DialogUnderTest {
  explicit DialogUnderTest(WindowFixture& f)
      : dialog(f.ui(), &f.window(), f.session().settings, {image, list, inject}, setup) {}
  QString image, list, inject;
  BatchSetup setup;
  BatchDialog dialog;
};

void WriteBytes(const std::string& path, std::size_t size, unsigned seed) {
  fs::create_directories(fs::path(path).parent_path());
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under root, by its path relative to root, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = Bytes(e.path());
  return files;
}

}  // namespace

class BatchDialogTest : public QObject {
  Q_OBJECT

private slots:
  void opensWithItsDefaults() {
    WindowFixture f("Floppy=1\r\nPathExtract=/tmp/extracted\r\n");
    DialogUnderTest t(f);
    QWidget& d = t.dialog;
    QCOMPARE(d.windowTitle(), QString("Batch assistant"));
    QVERIFY(Checked(d, 2074));
    QCOMPARE(d.findChild<QStackedWidget*>()->currentWidget()->objectName(), QString("2077"));
    QCOMPARE(Control<QLineEdit>(d, 2080)->text(), QString("1"));
    QCOMPARE(Control<QLineEdit>(d, 2100)->text(), QString("1"));
    QVERIFY(Checked(d, 2084) && Checked(d, 2109));
    QVERIFY(Checked(d, 2103));
    QVERIFY(!Checked(d, 2097) && !Checked(d, 2098) && !Checked(d, 2099));
    QCOMPARE(Control<QLineEdit>(d, 2104)->text(), QString("/tmp/extracted"));
    QVERIFY(!Control<QLabel>(d, 2090)->text().isEmpty());
    QVERIFY(!Control(d, 2095)->isEnabled());
    QVERIFY(!Ok(d)->isEnabled());
    Control(d, 2076)->click();
    QCOMPARE(d.findChild<QStackedWidget*>()->currentWidget()->objectName(), QString("2079"));
  }

  void usingADestinationsControlTicksIt() {
    WindowFixture f;
    {
      DialogUnderTest t(f);
      QTest::keyClicks(Control<QLineEdit>(t.dialog, 2101), "DISK");
      QVERIFY(Checked(t.dialog, 2098));
      QVERIFY(Ok(t.dialog)->isEnabled());
      Control(t.dialog, 2098)->click();
      QVERIFY(!Ok(t.dialog)->isEnabled());
    }
    {
      // The extraction group's Browse (the picker cancelled) ticks extraction.
      DialogUnderTest t(f);
      Control(t.dialog, 2102)->click();
      QCOMPARE(f.ui().modalDialogs.back(), QString("IDD_DDLIST"));
      QVERIFY(Checked(t.dialog, 2099));
      QVERIFY(!Checked(t.dialog, 2097) && !Checked(t.dialog, 2098));
      QVERIFY(Ok(t.dialog)->isEnabled());
    }
    {
      DialogUnderTest t(f);
      Control(t.dialog, 2107)->click();
      QVERIFY(Checked(t.dialog, 2097));
    }
  }

  void okRefusesWhatTheRunLacks_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("focus");
    QTest::newRow("no image files") << 2075 << 2099 << kTxtNeedsSourceImages << 2094;
    QTest::newRow("no inject directory") << 2076 << 2099 << kTxtNeedsInjectDirectory << 2085;
    QTest::newRow("no image set name") << 2074 << 2098 << kTxtFillImageSetName << 2101;
  }
  void okRefusesWhatTheRunLacks() {
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(int, text);
    QFETCH(int, focus);
    WindowFixture f;
    DialogUnderTest t(f);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    Control(t.dialog, source)->click();
    Control(t.dialog, destination)->click();
    Control<QLineEdit>(t.dialog, 2085)->setText("   ");
    Ok(t.dialog)->click();
    QVERIFY(t.dialog.isVisible());
    QCOMPARE(f.ui().messages.size(), std::size_t(1));
    QCOMPARE(f.ui().messages[0].text, LoadText(text));
    QCOMPARE(f.ui().messages[0].icon, Icon::Error);
    QCOMPARE(t.dialog.focusWidget(), Control<QWidget>(t.dialog, focus));
  }

  void numbersWithLettersCountAsZero() {
    WindowFixture f;
    DialogUnderTest t(f);
    Control<QLineEdit>(t.dialog, 2080)->setText("abc");
    Control<QLineEdit>(t.dialog, 2100)->setText("3");
    Control<QLineEdit>(t.dialog, 2104)->clear();
    QTest::keyClicks(Control<QLineEdit>(t.dialog, 2104), "/tmp/out ");
    Control(t.dialog, 2103)->click();
    Ok(t.dialog)->click();
    QCOMPARE(t.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(t.setup.source, BatchSourceKind::Floppies);
    QCOMPARE(t.setup.floppies.count, std::uint16_t(0));
    QCOMPARE(t.setup.floppySet.copies, std::uint16_t(3));
    QVERIFY(t.setup.toExtraction && !t.setup.toImages && !t.setup.toFloppies);
    QCOMPARE(t.setup.extraction.directory, std::string("/tmp/out"));
    QVERIFY(!t.setup.extraction.increment);
  }

  void aListNamingNoImageClosesAtOnce() {
    WindowFixture f;
    const std::string list = f.Path("none.kvl");
    std::ofstream(list) << "[Image]\r\nGONE.IMA\r\n";
    QCOMPARE(f.window().RunBatchAssistant(QString::fromStdString(list)), MainWindow::ListOffer::NoImages);
    QVERIFY(f.ui().modalDialogs.empty());
  }

  void openingASmallListShowsItsImages() {
    WindowFixture f;
    test::WriteImageFile(f.Path("DISK1.IMA"), {{"A.TXT", 10, 0, 0}});
    test::WriteImageFile(f.Path("DISK2.IMA"), {{"B.TXT", 10, 0, 0}});
    const std::string list = f.Path("set.kvl");
    std::ofstream(list) << "[Image]\r\nDISK1.IMA\r\nDISK2.IMA\r\n\r\n[Comment]\r\nTwo disks\r\n";
    QStringList names;
    QString comment;
    bool imagesSource = false;
    f.ui().modalHandlers.push_back([&](QDialog& d) {
      imagesSource = Checked(d, 2075);
      for (int i = 0; i < Control<QListWidget>(d, 2092)->count(); ++i)
        names << Control<QListWidget>(d, 2092)->item(i)->text();
      comment = Control<QPlainTextEdit>(d, 2096)->toPlainText();
      return int(QDialog::Rejected);
    });
    f.ui().fileNames = {QString::fromStdString(list)};
    QVERIFY(f.window().Dispatch(kCmdOpen));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>{"BATCH"});
    QCOMPARE(names, (QStringList{"DISK1.IMA", "DISK2.IMA"}));
    QVERIFY(imagesSource);
    QCOMPARE(comment, QString("Two disks\n"));
    QVERIFY(f.ui().messages.empty());
  }

  void theRightButtonSweepsTheImageList() {
    WindowFixture f;
    DialogUnderTest t(f);
    for (int n = 1; n <= 6; ++n) test::WriteImageFile(f.Path("S" + std::to_string(n) + ".IMA"), {});
    // Add with Increment ticked: the first file brings its numbered successors.
    f.ui().modalHandlers.push_back(test::ChooseFiles({QString::fromStdString(f.Path("S1.IMA"))}));
    Control(t.dialog, 2075)->click();
    Control(t.dialog, 2094)->click();
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>{"AddImageFiles"});
    QCOMPARE(QDir(t.image).absolutePath(), QFileInfo(QString::fromStdString(f.Path("S1.IMA"))).absolutePath());
    auto* list = Control<QListWidget>(t.dialog, 2092);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    QCOMPARE(list->count(), 6);
    list->item(2)->setSelected(true);
    list->item(3)->setSelected(true);
    auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, centre(1));
    for (int row = 1; row <= 4; ++row) QTest::mouseMove(list->viewport(), centre(row));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, centre(4));
    QList<bool> selected;
    for (int row = 0; row < 6; ++row) selected << list->item(row)->isSelected();
    QCOMPARE(selected, (QList<bool>{false, true, false, false, true, false}));
    QVERIFY(Control(t.dialog, 2095)->isEnabled());
    Control(t.dialog, 2095)->click();
    QCOMPARE(list->count(), 4);
  }

  void aTreePackedIntoImagesComesBackByteForByte() {
    WindowFixture f("AskInject=0\r\n");
    const fs::path tree = f.Path("tree");
    WriteBytes(tree / "readme.txt", 2000, 1);
    WriteBytes(tree / "games/big.dat", 900000, 2);
    WriteBytes(tree / "games/Levels/Level one.dat", 700000, 3);
    WriteBytes(tree / "docs/Manual.doc", 120000, 4);
    fs::create_directories(f.Path("images"));
    const QString list = QString::fromStdString(f.Path("images/set.kvl"));

    // Pack: directory source, the image set with a list file and its comment.
    f.ui().modalHandlers.push_back([&](QDialog& d) {
      Control(d, 2076)->click();
      Control<QLineEdit>(d, 2085)->setText(QString::fromStdString(tree.string()));
      QTest::keyClicks(Control<QLineEdit>(d, 2101), QString::fromStdString(f.Path("images/PACK1")));
      Control(d, 2106)->click();
      if (!Control<QLabel>(d, 2112)->text().endsWith("set.kvl")) return int(QDialog::Rejected);
      return test::Press(1)(d);
    });
    f.ui().modalHandlers.push_back([&](QDialog& d) {
      static_cast<QFileDialog&>(d).setDirectory(QString::fromStdString(f.Path("images")));
      d.findChild<QLineEdit*>("fileNameEdit")->setText("set.kvl");
      d.findChild<QPlainTextEdit*>("Comment")->setPlainText("The tree\nin images");
      return int(QDialog::Accepted);
    });
    QCOMPARE(f.window().RunBatchAssistant(), MainWindow::ListOffer::Shown);
    QVERIFY2(f.ui().modalHandlers.empty(), "both dialogs were shown");
    for (const test::GuiMessage& m : f.ui().messages) QVERIFY2(false, m.text.c_str());
    QVERIFY(fs::exists(f.Path("images/PACK1.IMA")));
    QVERIFY(fs::exists(f.Path("images/PACK2.IMA")));
    QVERIFY(test::FsckProblems(f.Path("images/PACK1.IMA")).empty());
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
    QCOMPARE(f.window().windowTitle(), TextId(kTxtKavornix));
    QCOMPARE(f.ui().soundLog.back(), std::string("beep"));  // EndBatch

    // Unpack: the list file opened in the dialog, extraction into one directory.
    const std::string back = f.Path("back");
    f.ui().messages.clear();
    f.ui().modalHandlers.push_back([&](QDialog& d) {
      Control(d, 2075)->click();
      Control(d, 2093)->click();
      if (Control<QListWidget>(d, 2092)->count() < 2) return int(QDialog::Rejected);
      Control<QLineEdit>(d, 2104)->setText(QString::fromStdString(back));
      Control(d, 2103)->click();
      return test::Press(1)(d);
    });
    f.ui().fileNames = {list};
    QCOMPARE(f.window().RunBatchAssistant(), MainWindow::ListOffer::Shown);
    for (const test::GuiMessage& m : f.ui().messages) QVERIFY2(false, m.text.c_str());
    const auto packed = Tree(tree), unpacked = Tree(back);
    QCOMPARE(unpacked.size(), packed.size());
    for (const auto& [path, bytes] : packed) {
      QVERIFY2(unpacked.count(path), path.c_str());
      QVERIFY2(unpacked.at(path) == bytes, path.c_str());
    }
  }

  void theDialogInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("floppies");
    QTest::newRow("English") << 0 << "Batch assistant" << "Set of &floppies";
    QTest::newRow("French") << 1 << "Assistant de traitement par lots" << "Jeu de &disquettes";
  }
  void theDialogInBothLanguages() {
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, floppies);
    WindowFixture f;
    CurrentLanguages().SelectLanguage(language);
    DialogUnderTest t(f);
    QCOMPARE(t.dialog.windowTitle(), caption);
    QCOMPARE(Control(t.dialog, 2074)->text(), floppies);
    for (int id : {2075, 2076, 2097, 2098, 2099, 2107, 2103, 2093, 2094, 2095, 2086, 2091, 2102, 2106, 2110})
      QVERIFY(!Control(t.dialog, id)->text().isEmpty());
  }
};

KVX_GUI_SUITE(BatchDialogTest);
#include "BatchDialogTest.moc"
