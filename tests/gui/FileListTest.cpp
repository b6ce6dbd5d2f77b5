// The file list: order, line texts, status panes, selection, entering
// directories and launching files.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/ListLineText.h"
#include "mainwindow/ViewerCommand.h"
#include "shell/NumberFormat.h"

#include <QListWidget>

#include <filesystem>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::TestFile;
using kvx::test::WindowFixture;

Q_DECLARE_METATYPE(kvx::IntlSettings)

namespace {

// Dates: 1995-01-01, 1999-06-15, 2003-03-03; all at 10:00:00.
constexpr std::uint16_t kDate1995 = (15 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDate1999 = (19 << 9) | (6 << 5) | 15;
constexpr std::uint16_t kDate2003 = (23 << 9) | (3 << 5) | 3;
constexpr std::uint16_t kTen = 10 << 11;

const std::vector<TestFile> kFiles = {
    {"BETA.TXT", 300, kDate1995, kTen},
    {"ALPHA.ZIP", 100, kDate2003, kTen},
    {"GAMMA.BIN", 200, kDate1999, kTen},
    {"DELTA.TXT", 100, kDate1999, kTen},
};

void OpenSample(WindowFixture& f) {
  const std::string path = f.Path("sample.ima");
  kvx::test::WriteImageFile(path, kFiles, "SUB");
  f.ui().fileNames.push_back(QString::fromStdString(path));
  QVERIFY(f.window().Dispatch(kCmdOpen));
}

IntlSettings Intl(const char* shortDate, const char* iTime, const char* am = "", const char* pm = "") {
  IntlSettings intl;
  intl.shortDate = shortDate;
  intl.iTime = iTime;
  intl.s1159 = am;
  intl.s2359 = pm;
  return intl;
}

}  // namespace

class FileListTest : public QObject {
  Q_OBJECT

private slots:
  void linesFollowTheSortOrder_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("name") << int(kCmdSortName)
                          << QStringList{"sub", "alpha.zip", "beta.txt", "delta.txt", "gamma.bin"};
    QTest::newRow("type") << int(kCmdSortType)
                          << QStringList{"sub", "gamma.bin", "beta.txt", "delta.txt", "alpha.zip"};
    QTest::newRow("size") << int(kCmdSortSize)
                          << QStringList{"sub", "alpha.zip", "delta.txt", "gamma.bin", "beta.txt"};
    QTest::newRow("date") << int(kCmdSortDate)
                          << QStringList{"sub", "beta.txt", "delta.txt", "gamma.bin", "alpha.zip"};
  }
  void linesFollowTheSortOrder() {
    QFETCH(int, command);
    QFETCH(QStringList, names);
    WindowFixture f;
    OpenSample(f);
    QVERIFY(f.window().Dispatch(command));
    QCOMPARE(kvx::test::ListNames(f.window()), names);
  }

  void dateAndTimeTexts_data() {
    QTest::addColumn<IntlSettings>("intl");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("text");
    const int y2000 = (20 << 9) | (12 << 5) | 31;
    const int halfPastNoon = (12 << 11) | (30 << 5);
    const int quarterPastMidnight = 15 << 5;
    const int onePm = (13 << 11) | (5 << 5) | 3;
    QTest::newRow("day first, 24 h") << Intl("dd/MM/yyyy", "1") << y2000 << onePm << "31/12/00 13:05:06";
    QTest::newRow("month first") << Intl("MM/dd/yy", "1") << y2000 << onePm << "12/31/00 13:05:06";
    QTest::newRow("year first") << Intl("yyyy-MM-dd", "1") << y2000 << onePm << "00/12/31 13:05:06";
    QTest::newRow("12 h at half past noon") << Intl("M", "0", "AM", "PM") << y2000 << halfPastNoon
                                            << "12/31/00 12:30:00 PM";
    QTest::newRow("12 h after midnight") << Intl("M", "0", "AM", "PM") << y2000 << quarterPastMidnight
                                         << "12/31/00 00:15:00 AM";
    QTest::newRow("12 h at one") << Intl("M", "0", "AM", "PM") << y2000 << onePm << "12/31/00 01:05:06 PM";
  }
  void dateAndTimeTexts() {
    QFETCH(IntlSettings, intl);
    QFETCH(int, date);
    QFETCH(int, time);
    QFETCH(QString, text);
    const std::string shown = DateText(static_cast<std::uint16_t>(date), intl) + " " +
                              TimeText(static_cast<std::uint16_t>(time), intl);
    QCOMPARE(QString::fromStdString(shown), text);
  }

  void statusPanesSumUpImageAndSelection() {
    WindowFixture f;
    QCOMPARE(f.window().statusPanes()->paneText(0), QString());
    OpenSample(f);
    const char sep = f.window().intl().thousands;
    const QString free = QString::fromStdString(FormatThousands(f.window().image().FreeBytes(), sep));
    QCOMPARE(f.window().statusPanes()->paneText(0), "1.44 MB, " + free + " byte free");
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("5 files (700 bytes)"));
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\"));
    f.window().fileList()->item(1)->setSelected(true);
    f.window().fileList()->item(4)->setSelected(true);
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("2 files selected (300 bytes)"));
  }

  void emptyImageShowsNoFiles() {
    WindowFixture f;
    f.ui().modalHandlers.push_back(kvx::test::ChooseButton(506));
    QVERIFY(f.window().Dispatch(kCmdNew));
    QCOMPARE(f.window().fileList()->count(), 0);
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("0 files (0 bytes)"));
  }

  void enterOpensADirectoryAndParentComesBack() {
    WindowFixture f;
    OpenSample(f);
    f.window().show();
    f.window().fileList()->setCurrentRow(0);
    QTest::keyClick(f.window().fileList(), Qt::Key_Return);
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\sub"));
    QCOMPARE(kvx::test::ListNames(f.window()), QStringList({".."}));
    QCOMPARE(f.window().fileList()->item(0)->data(kRoleKind).toInt(), int(kKindParent));
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("1 files (0 bytes)"));  // ".." counts
    f.window().fileList()->setCurrentRow(0);
    QTest::mouseDClick(f.window().fileList()->viewport(), Qt::LeftButton, {},
                       f.window().fileList()->visualItemRect(f.window().fileList()->item(0)).center());
    QCOMPARE(f.window().statusPanes()->paneText(2), QString("\\"));
  }

  void rightButtonSweepInvertsLines() {
    WindowFixture f;
    OpenSample(f);
    f.window().resize(600, 400);
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    FileListWidget* list = f.window().fileList();
    QWidget* view = list->viewport();
    auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    list->item(2)->setSelected(true);
    QTest::mousePress(view, Qt::RightButton, {}, centre(1));
    QMouseEvent move(QEvent::MouseMove, centre(3), view->mapToGlobal(centre(3)), Qt::NoButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::RightButton, {}, centre(3));
    QList<bool> selected;
    for (int row = 0; row < list->count(); ++row) selected << list->item(row)->isSelected();
    QCOMPARE(selected, QList<bool>({false, true, false, true, false}));
    QCOMPARE(f.window().statusPanes()->paneText(1), QString("2 files selected (200 bytes)"));
  }

  void launchingAFileStartsTheViewerWithoutAShell() {
    WindowFixture f("AskExtrLaunch=0\r\n");
    const std::string extract = f.Path("out");
    f.session().settings.pathExtract = extract;
    f.session().settings.defaultViewer = "myviewer --title 'a b'";
    OpenSample(f);
    QVERIFY(f.window().Dispatch(kCmdSortName));
    f.window().fileList()->setCurrentRow(4);  // gamma.bin: another kind of file
    f.window().OpenEntry();
    QCOMPARE(f.ui().started.size(), std::size_t(1));
    const QString file = QString::fromStdString(extract + "/GAMMA.BIN");
    QCOMPARE(f.ui().started[0], QStringList({"myviewer", "--title", "a b", file}));
    QVERIFY(std::filesystem::exists(file.toStdString()));
    QVERIFY(f.ui().opened.empty());
  }

  void viewerCommandSplitsLikeAShellWithoutExpanding_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "less -R" << QStringList{"less", "-R"};
    QTest::newRow("single quotes") << "vim -c 'set ro'" << QStringList{"vim", "-c", "set ro"};
    QTest::newRow("double quotes") << "\"/opt/my viewer/run\" -x" << QStringList{"/opt/my viewer/run", "-x"};
    QTest::newRow("escaped blank") << "my\\ viewer" << QStringList{"my viewer"};
    QTest::newRow("no expansion") << "echo $HOME `id` ; rm *" << QStringList{"echo", "$HOME", "`id`", ";", "rm", "*"};
    QTest::newRow("empty quotes") << "run '' x" << QStringList{"run", "", "x"};
    QTest::newRow("blanks only") << "   " << QStringList{};
  }
  void viewerCommandSplitsLikeAShellWithoutExpanding() {
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(SplitViewerCommand(line), words);
  }

  void withoutAViewerAPlainFileDoesNothing() {
    WindowFixture f;
    f.session().settings.pathExtract = f.Path("out");
    OpenSample(f);
    QVERIFY(f.window().Dispatch(kCmdSortName));
    f.window().fileList()->setCurrentRow(4);
    f.window().OpenEntry();
    QVERIFY(f.ui().started.empty());
    QVERIFY(!std::filesystem::exists(f.Path("out/GAMMA.BIN")));
  }

  void fontCommandChangesTheListFont() {
    WindowFixture f;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(20);
    font.setItalic(true);
    f.ui().font = font;
    QVERIFY(f.window().Dispatch(kCmdFont));
    QCOMPARE(f.window().fileList()->font().pixelSize(), 20);
    QCOMPARE(f.session().settings.font.height, std::int16_t(-20));
    QCOMPARE(int(f.session().settings.font.italic), 1);
    QCOMPARE(f.window().fileList()->measures().lineHeight, QFontMetrics(font).height());
  }

  void narrowWindowHidesThePathPane() {
    WindowFixture f;
    StatusPanes* status = f.window().statusPanes();
    status->resize(33 * status->CharUnit(), status->BarHeight());
    QVERIFY(status->PaneRect(2).isNull());
    QVERIFY(!status->PaneRect(1).isNull());
    status->resize(60 * status->CharUnit(), status->BarHeight());
    QVERIFY(!status->PaneRect(2).isNull());
  }
};

KVX_GUI_SUITE(FileListTest);
#include "FileListTest.moc"
