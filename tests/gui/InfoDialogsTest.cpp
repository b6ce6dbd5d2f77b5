// The start-up screen, About and Image information, and the help viewer.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/InfoDialogs.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/NumberFormat.h"

#include <QAbstractButton>
#include <QTextBrowser>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

namespace {

void OpenImage(WindowFixture& f) {
  const std::string path = f.Path("disk1.ima");
  kvx::test::WriteImageFile(path, {{"ONE.TXT", 1000, 0x5A21, 0x6000}});
  f.ui().fileNames.push_back(QString::fromStdString(path));
  QVERIFY(f.window().Dispatch(kCmdOpen));
}

}  // namespace

class InfoDialogsTest : public QObject {
  Q_OBJECT

private slots:
  void imageInformationShowsSizesAndCounts() {
    WindowFixture f("Create=7\r\n", {"1.44M", ""});
    OpenImage(f);
    QVERIFY(f.window().Dispatch(kCmdSave));
    QVERIFY(f.window().Dispatch(kCmdSave));
    const char sep = f.window().intl().thousands;
    QString total, freeSpace, cluster, saved, written, created, label;
    f.ui().modalHandlers.push_back(kvx::test::Inspect([&](QDialog& d) {
      auto& info = static_cast<InfoDialog&>(d);
      total = info.Value(2113);
      freeSpace = info.Value(2114);
      cluster = info.Value(2115);
      saved = info.Value(2116);
      written = info.Value(2117);
      created = info.Value(2066);
      label = info.Label(2113);
    }));
    QVERIFY(f.window().Dispatch(kCmdImageInfo));
    QCOMPARE(f.ui().modalDialogs.back(), QString("INFOBOX"));
    QCOMPARE(total, QString::fromStdString(FormatThousands(1474560, sep)));
    QCOMPARE(freeSpace, QString::fromStdString(FormatThousands(f.window().image().FreeBytes(), sep)));
    QCOMPARE(cluster, QString("512"));
    QCOMPARE(saved, QString("2"));
    QCOMPARE(written, QString("0"));
    QCOMPARE(created, QString("7"));
    QCOMPARE(label, QString("Total image space:"));
  }

  void imageInformationNeedsAnImage() {
    WindowFixture f;
    QVERIFY(!f.window().Dispatch(kCmdImageInfo));  // greyed
    QVERIFY(f.ui().modalDialogs.empty());
  }

  void aboutTellsTheHost() {
    WindowFixture f;
    QString system, memory, fpu, disk, caption;
    f.ui().modalHandlers.push_back(kvx::test::Inspect([&](QDialog& d) {
      auto& about = static_cast<InfoDialog&>(d);
      caption = d.windowTitle();
      system = about.Value(705);
      memory = about.Value(706);
      fpu = about.Value(707);
      disk = about.Value(708);
    }));
    QVERIFY(f.window().Dispatch(kCmdAbout));
    QCOMPARE(caption, QString("About Kavornix"));
    QVERIFY(!system.isEmpty());
    QVERIFY(memory.endsWith(" KB free"));
    QVERIFY(!memory.startsWith("0 "));  // the host always has some memory available
    QCOMPARE(fpu, QString("present"));
    QVERIFY(disk.endsWith(" KB free"));
  }

  void splashInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("French") << 1;
  }
  void splashInBothLanguages() {
    QFETCH(int, language);
    QVERIFY(CurrentLanguages().SelectLanguage(static_cast<std::size_t>(language)));
    Statistics totals;
    totals.time = 125;
    totals.read = 3;
    SplashDialog splash(nullptr, totals);
    QCOMPARE(splash.Value(2063), QString("125 min"));
    QCOMPARE(splash.Value(2064), QString("3"));
    const DialogTexts* texts = CurrentLanguages().DialogWithFallback("SPLASH");
    QCOMPARE(splash.Label(2064), QString::fromStdString(texts->Control("label.2064")));
    QVERIFY(!splash.Label(2064).isEmpty());
    // Help opens the contents and leaves the dialog open.
    splash.show();
    splash.findChild<QAbstractButton*>("2073")->click();
    QVERIFY(HelpViewer::Instance() && HelpViewer::Instance()->isVisible());
    QVERIFY(splash.isVisible());
    HelpViewer::Quit();
    QVERIFY(CurrentLanguages().SelectLanguage(0));
  }

  void helpOpensAtTopics_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("page");
    QTest::newRow("contents") << 0 << 0 << "kavornus.html";
    QTest::newRow("options") << 0 << 34 << "kavornus.html";
    QTest::newRow("French batch") << 1 << 35 << "kavornfr.html";
  }
  void helpOpensAtTopics() {
    QFETCH(int, language);
    QFETCH(int, topic);
    QFETCH(QString, page);
    QVERIFY(CurrentLanguages().SelectLanguage(static_cast<std::size_t>(language)));
    HelpViewer* viewer = HelpViewer::Show(nullptr, topic);
    const QUrl source = viewer->browser()->source();
    QVERIFY(source.path().endsWith(page));
    QCOMPARE(source.fragment(), topic ? QStringLiteral("topic%1").arg(topic) : QString());
    QVERIFY(!viewer->browser()->toPlainText().isEmpty());
    HelpViewer::Quit();
    QVERIFY(CurrentLanguages().SelectLanguage(0));
  }

  void f1InADialogPressesItsHelpButton() {
    DialogHelpKey filter;
    qApp->installEventFilter(&filter);
    Statistics totals;
    SplashDialog splash(nullptr, totals);
    splash.show();
    QTest::keyClick(&splash, Qt::Key_F1);
    QVERIFY(HelpViewer::Instance() && HelpViewer::Instance()->isVisible());
    HelpViewer::Quit();
    qApp->removeEventFilter(&filter);
  }
};

KVX_GUI_SUITE(InfoDialogsTest);
#include "InfoDialogsTest.moc"
