// Drag and drop with the desktop: text/uri-list drops on the real window
// (images, lists, files and directories, foreign URLs, a busy window), the
// data of a drag out of the list (extracted when the target asks), and the
// image's file dragged out from the toolbar, the title strip or the status bar.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/ExtractDialog.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "shell/DragStartWatch.h"
#include "shell/ExtractTargetBox.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/ToolbarControl.h"
#include "shell/UrlsOnRequest.h"
#include "support/ImageDiskMaker.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMimeData>

#include <filesystem>
#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::HostText;
using kvx::test::WindowFixture;
using kvx::test::WriteHostFile;

namespace fs = std::filesystem;

namespace {

#define REQUIRE_PEERS() \
  if (!kvx::test::PeersInstalled()) QSKIP("fsck.fat and mtools are needed")

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

// Drags URLs onto the window and drops them there, as a file manager does;
// false when the window refused them. The drop is handled once the event
// loop runs again.
bool Drop(MainWindow& window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = window.fileList()->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

std::string Sample(WindowFixture& f, const std::string& name = "sample.ima") {
  const std::string path = f.Path(name);
  kvx::test::WriteTreeImage(path, {"SUB"},
                            {{"A.TXT", "alpha"}, {"E.TXT", "echo!"}, {"README", "no dot"}, {"SUB/B.TXT", "bravo"}});
  return path;
}

void OpenSample(WindowFixture& f) {
  f.ui().fileNames.push_back(QString::fromStdString(Sample(f)));
  QVERIFY(f.window().Dispatch(kCmdOpen));
  QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"sub", "a.txt", "e.txt", "readme"}));
}

void SelectRows(MainWindow& window, const QStringList& names) {
  for (int row = 0; row < window.fileList()->count(); ++row)
    window.fileList()->item(row)->setSelected(names.contains(window.fileList()->item(row)->text()));
}

QPoint RowCentre(MainWindow& window, const QString& name) {
  const int row = kvx::test::ListNames(window).indexOf(name);
  return window.fileList()->visualItemRect(window.fileList()->item(row)).center();
}

// What a drop target receives: the local paths of the drag's URLs.
QStringList DroppedPaths(QDrag* drag) {
  QStringList paths;
  for (const QUrl& url : drag->mimeData()->urls()) paths << url.toLocalFile();
  return paths;
}

// Sends the left button moving (or coming up) at a global position.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  QMouseEvent event(type, widget->mapFromGlobal(global), global,
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

std::string AskExtrDrop(bool ask) { return std::string("AskExtrDrop=") + (ask ? "1" : "0") + "\r\n"; }

// A point of the toolbar's background, right of its buttons and the label box.
QPoint ToolbarBackground(MainWindow& window) {
  return QPoint(window.toolbar()->ContentWidth() + 2, 10);
}

}  // namespace

class DragAndDropTest : public QObject {
  Q_OBJECT

private slots:
  void aDroppedImageReplacesTheImageAfterTheSaveQuestion_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("raw image") << "raw";
    QTest::newRow("ImageDisk file") << "imd";
  }
  void aDroppedImageReplacesTheImageAfterTheSaveQuestion() {
    QFETCH(QString, kind);
    WindowFixture f;
    OpenSample(f);
    f.window().SetModified();
    std::string other = f.Path("other.ima");
    kvx::test::WriteTreeImage(other, {}, {{"OTHER.TXT", "other"}});
    if (kind == "imd") {
      const std::string imd = f.Path("other.imd");
      kvx::test::WriteFileBytes(
          imd, kvx::test::MakeImageDisk("test", kvx::test::ImdTracksOf(kvx::test::ReadFileBytes(other), 2, 18)));
      other = imd;
    }

    // Cancel keeps everything.
    f.ui().answers = {Answer::Cancel};
    QVERIFY(Drop(f.window(), {Local(other)}));
    QCOMPARE(f.ui().messages.back().text, LoadText(kTxtSaveBeforeClosing));
    QVERIFY(f.window().modified());
    QCOMPARE(kvx::test::ListNames(f.window()).size(), 4);

    f.ui().answers = {Answer::No};
    QVERIFY(Drop(f.window(), {Local(other)}));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"other.txt"}));
    QCOMPARE(f.window().imageName(), QString::fromStdString(other));
    QVERIFY(!f.window().modified());
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Named);
  }

  void twoDroppedImagesAreInjectedAsFiles() {
    REQUIRE_PEERS();
    WindowFixture f;
    OpenSample(f);
    // Image files recognised by their boot sector, small enough to fit.
    const std::string one = f.Path("one.ima"), two = f.Path("two.ima");
    kvx::test::WriteTreeImage(one, {}, {});
    fs::resize_file(one, 20000);
    fs::copy_file(one, two);
    const auto bytes = fs::file_size(one) + fs::file_size(two);
    f.ui().answers = {Answer::Yes};
    QVERIFY(Drop(f.window(), {Local(one), Local(two)}));
    QCOMPARE(f.ui().messages.back().text,
             FormatTextId(kTxtConfirmInjectFiles, {2ul, static_cast<unsigned long>(bytes)}));
    QCOMPARE(f.ui().messages.back().caption, LoadText(kTxtInject2));
    QVERIFY(kvx::test::ListNames(f.window()).contains("one.ima"));
    QVERIFY(kvx::test::ListNames(f.window()).contains("two.ima"));
    QVERIFY(f.window().modified());
    const std::string saved = f.Path("saved.ima");
    QVERIFY(kvx::test::SaveAs(f, saved));
    QCOMPARE(kvx::test::FsckProblems(saved), std::string());
  }

  void aDroppedDirectoryBecomesADirectoryOfTheImage() {
    REQUIRE_PEERS();
    WindowFixture f("AskInjDrop=0\r\n");
    OpenSample(f);
    WriteHostFile(f.Path("tree/one.txt"), "first");
    WriteHostFile(f.Path("tree/deeper/two.txt"), "second");
    WriteHostFile(f.Path("loose.txt"), "loose");
    QVERIFY(Drop(f.window(), {Local(f.Path("tree")), Local(f.Path("loose.txt"))}));
    QCOMPARE(f.ui().messages.size(), std::size_t(0));  // AskInjDrop off: no question
    const std::string saved = f.Path("saved.ima");
    QVERIFY(kvx::test::SaveAs(f, saved));
    QCOMPARE(kvx::test::FsckProblems(saved), std::string());
    const std::set<std::string> paths = kvx::test::ImagePaths(saved);
    for (const char* expected : {"TREE/", "TREE/ONE.TXT", "TREE/DEEPER/", "TREE/DEEPER/TWO.TXT", "LOOSE.TXT"})
      QVERIFY2(paths.count(expected), expected);
    QCOMPARE(kvx::test::ImageFileText(saved, "TREE/DEEPER/TWO.TXT"), std::string("second"));
  }

  void aDroppedListFileGoesToTheBatchAssistant() {
    WindowFixture f;
    const std::string list = f.Path("set.kvl");
    WriteHostFile(list, "[Image]\r\nnothing.ima\r\n");
    QVERIFY(Drop(f.window(), {Local(list)}));
    QCOMPARE(f.ui().messages.back().text, FormatTextId(kTxtErrorReadingFile, {list}));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
  }

  void aLargeFileThatIsNoImageIsReportedOnAnEmptyWindow() {
    WindowFixture f;
    const std::string text = f.Path("large.txt");
    WriteHostFile(text, std::string(40000, 'x'));
    QVERIFY(Drop(f.window(), {Local(text)}));
    const std::string shown = f.ui().messages.back().text;
    QVERIFY2(shown.rfind(FormatTextId(kTxtErrorReadingFile, {text}) + ": ", 0) == 0, shown.c_str());
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
  }

  void aUrlOfAnotherComputerIsRefused() {
    WindowFixture f;
    OpenSample(f);
    const QUrl remote("sftp://example.org/disks/other.ima");
    QVERIFY(Drop(f.window(), {Local(Sample(f, "local.ima")), remote}));
    QCOMPARE(f.ui().messages.back().text,
             FormatTextId(kTxtOnlyLocalFiles, {remote.toDisplayString().toStdString()}));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({"sub", "a.txt", "e.txt", "readme"}));
    QVERIFY(!f.window().modified());
  }

  void aBusyWindowRefusesDrops() {
    WindowFixture f;
    const std::string image = Sample(f);
    f.ui().EnterBusyMode();
    QVERIFY(!Drop(f.window(), {Local(image)}));
    f.ui().LeaveBusyMode();
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::None);
    QVERIFY(Drop(f.window(), {Local(image)}));
    QCOMPARE(f.window().imageState(), MainWindow::ImageState::Named);
  }

  void draggedFilesAreExtractedWhenTheTargetAsks() {
    WindowFixture f(AskExtrDrop(false));
    const std::string target = f.Path("out");
    f.session().settings.pathExtract = target;
    OpenSample(f);
    SelectRows(f.window(), {"sub", "a.txt", "readme"});
    f.window().DragFilesOut();
    QCOMPARE(f.ui().drags.size(), std::size_t(1));
    QDrag* drag = f.ui().drags.back();
    QVERIFY(drag);
    QCOMPARE(drag->mimeData()->formats(), QStringList({"text/uri-list"}));
    QVERIFY(!fs::exists(target));  // nothing before the target asks

    // The directory stays behind; a name without a dot keeps none.
    const QString out = QString::fromStdString(target);
    QCOMPARE(DroppedPaths(drag), QStringList({out + "/A.TXT", out + "/README"}));
    QCOMPARE(HostText(target + "/A.TXT"), std::string("alpha"));
    QCOMPARE(HostText(target + "/README"), std::string("no dot"));
    QVERIFY(!fs::exists(target + "/sub"));

    // Asked again (another form of the list), nothing is extracted twice.
    WriteHostFile(target + "/A.TXT", "changed");
    QCOMPARE(DroppedPaths(drag).size(), 2);
    QCOMPARE(HostText(target + "/A.TXT"), std::string("changed"));

    // Two files: the several-files cursor; each cursor at the window's pixel ratio.
    QCOMPARE(drag->dragCursor(Qt::CopyAction).devicePixelRatio(), f.window().devicePixelRatioF());
    QVERIFY(!drag->dragCursor(Qt::IgnoreAction).isNull());
    QVERIFY(drag->dragCursor(Qt::CopyAction).toImage() != drag->dragCursor(Qt::IgnoreAction).toImage());
  }

  void theExtractDialogComesFirstAndItsCancelDragsNothing() {
    WindowFixture f(AskExtrDrop(true));
    f.session().settings.pathExtract = f.Path("out");
    OpenSample(f);
    SelectRows(f.window(), {"e.txt"});
    const std::string target = f.Path("chosen");

    f.window().DragFilesOut();
    f.ui().modalHandlers.push_back(kvx::test::Press(2));
    QCOMPARE(DroppedPaths(f.ui().drags.back()), QStringList());
    QCOMPARE(f.ui().modalDialogs.back(), QString("EXTRBOX"));
    QVERIFY(!fs::exists(target));

    f.window().DragFilesOut();
    f.ui().modalHandlers.push_back([target](QDialog& dialog) {
      dynamic_cast<ExtractDialog&>(dialog).target()->pathEdit()->setText(QString::fromStdString(target));
      return kvx::test::Press(1)(dialog);
    });
    QCOMPARE(DroppedPaths(f.ui().drags.back()), QStringList({QString::fromStdString(target) + "/E.TXT"}));
    QCOMPARE(HostText(target + "/E.TXT"), std::string("echo!"));
  }

  void aDragFromAnUnselectedLineDragsThatLineAlone() {
    WindowFixture f(AskExtrDrop(false));
    f.session().settings.pathExtract = f.Path("out");
    OpenSample(f);
    // The list follows the mouse only while it is shown.
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    QWidget* view = f.window().fileList()->viewport();
    const QPoint distance(QApplication::startDragDistance() + 2, 0);

    // A press on an unselected line selects it; moving out of the dead zone drags it.
    SelectRows(f.window(), {"a.txt"});
    const QPoint e = RowCentre(f.window(), "e.txt");
    QTest::mousePress(view, Qt::LeftButton, {}, e);
    QTest::mouseMove(view, e + QPoint(1, 0));
    QTest::mouseMove(view, e + distance);
    QTest::mouseRelease(view, Qt::LeftButton, {}, e + distance);
    QCOMPARE(f.ui().drags.size(), std::size_t(1));
    QCOMPARE(DroppedPaths(f.ui().drags.back()), QStringList({QString::fromStdString(f.Path("out/E.TXT"))}));

    // A press on a line of a selection drags the whole selection.
    SelectRows(f.window(), {"a.txt", "e.txt"});
    QTest::mousePress(view, Qt::LeftButton, {}, e);
    QTest::mouseMove(view, e + QPoint(1, 0));
    QTest::mouseMove(view, e + distance);
    QTest::mouseRelease(view, Qt::LeftButton, {}, e + distance);
    QCOMPARE(f.ui().drags.size(), std::size_t(2));
    QCOMPARE(DroppedPaths(f.ui().drags.back()).size(), 2);

    // Released inside the dead zone, it is a click.
    QTest::mouseClick(view, Qt::LeftButton, {}, RowCentre(f.window(), "readme"));
    QCOMPARE(f.ui().drags.size(), std::size_t(2));
    QCOMPARE(f.window().fileList()->selectedItems().size(), 1);
  }

  void theImageIsSavedBeforeItsFileIsDragged() {
    WindowFixture f;
    f.ui().modalHandlers.push_back(kvx::test::ChooseButton(506));
    QVERIFY(f.window().Dispatch(kCmdNew));
    QWidget* toolbar = f.window().toolbar();
    const QPoint start = toolbar->mapToGlobal(ToolbarBackground(f.window()));
    const QPoint away = start + QPoint(0, QApplication::startDragDistance() + 2);

    // The button up inside the dead zone: nothing.
    QCursor::setPos(start);
    QVERIFY(f.window().Dispatch(kCmdDragImage));
    SendMouse(toolbar, QEvent::MouseButtonRelease, start, Qt::NoButton);
    SendMouse(toolbar, QEvent::MouseMove, away, Qt::NoButton);
    QVERIFY(f.ui().drags.empty());

    // Out of it: the untitled image is saved under the name asked for, then dragged.
    QVERIFY(f.window().Dispatch(kCmdDragImage));
    SendMouse(toolbar, QEvent::MouseMove, away, Qt::LeftButton);
    QCOMPARE(f.ui().drags.size(), std::size_t(1));
    const std::string saved = f.Path("dragged.ima");
    f.ui().fileNames.push_back(QString::fromStdString(saved));
    QCOMPARE(DroppedPaths(f.ui().drags.back()), QStringList({QString::fromStdString(saved)}));
    QVERIFY(fs::exists(saved));
    QCOMPARE(f.window().imageName(), QString::fromStdString(saved));

    // Named and unchanged: dragged as it is; changed: saved in place first.
    for (bool change : {false, true}) {
      if (change) f.window().SetModified();
      fs::remove(saved);
      QVERIFY(f.window().Dispatch(kCmdDragImage));
      SendMouse(toolbar, QEvent::MouseMove, away, Qt::LeftButton);
      QCOMPARE(DroppedPaths(f.ui().drags.back()), QStringList({QString::fromStdString(saved)}));
      QCOMPARE(fs::exists(saved), change);
      QVERIFY(!f.window().modified());
    }
    QCOMPARE(f.ui().proposedNames.size(), std::size_t(1));  // one name asked for
  }

  void aPressOnTheToolbarTitlesOrStatusBarStartsTheImageDrag() {
    WindowFixture f;
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    QWidget* toolbar = f.window().toolbar();
    const QList<QPair<QWidget*, QPoint>> places = {
        {toolbar, ToolbarBackground(f.window())},
        {f.window().headerStrip(), QPoint(5, 2)},
        {f.window().statusPanes(), QPoint(5, 5)}};
    for (const auto& [widget, at] : places) {
      QTest::mousePress(widget, Qt::LeftButton, {}, at);
      QCoreApplication::processEvents();
      QVERIFY2(DragStartWatch::Waiting(), widget->metaObject()->className());
      QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
      QVERIFY(!DragStartWatch::Waiting());
    }
    // No image: leaving the dead zone drags nothing.
    QCursor::setPos(toolbar->mapToGlobal(ToolbarBackground(f.window())));
    QVERIFY(f.window().Dispatch(kCmdDragImage));
    SendMouse(toolbar, QEvent::MouseMove, QCursor::pos() + QPoint(40, 0), Qt::LeftButton);
    QVERIFY(f.ui().drags.empty());
  }
};

KVX_GUI_SUITE(DragAndDropTest);
#include "DragAndDropTest.moc"
