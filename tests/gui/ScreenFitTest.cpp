// The window fits the screen it opens on, also at a high device pixel ratio
// on a small screen (the suite runs twice, the second time scaled).

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "shell/ConfirmationDialog.h"
#include "shell/OptionsDialog.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using kvx::test::WindowFixture;
using namespace kvx::gui;

namespace {

QString Describe(const QRect& r) { return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()); }

// The place of a window made larger than any screen, as a bigger display left it.
std::string PlaceOfAHugeWindow() {
  QWidget huge;
  huge.setGeometry(-50, -40, 4000, 3000);
  return huge.saveGeometry().toBase64().toStdString();
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

private slots:
  void theWindowFitsTheScreen_data() {
    QTest::addColumn<QString>("settings");
    QTest::newRow("first start") << QString();
    QTest::newRow("remembered from a larger screen")
        << QString::fromStdString("WindowGeometry=" + PlaceOfAHugeWindow() + "\r\n");
  }
  void theWindowFitsTheScreen() {
    QFETCH(QString, settings);
    WindowFixture f(settings.toStdString());
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    const QRect area = f.window().screen()->availableGeometry();
    QTRY_VERIFY2(area.contains(f.window().frameGeometry()),
                 qPrintable(Describe(f.window().frameGeometry()) + " outside " + Describe(area)));
  }

  // The tall dialogs scroll their controls on a small screen; their buttons stay on it.
  void theTallDialogsFitTheScreen() {
    WindowFixture f;
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    OptionsDialog options(f.ui(), &f.window(), f.session().settings);
    ConfirmationDialog confirmation(&f.window(), f.session().settings);
    for (ScrollingDialog* dialog : std::initializer_list<ScrollingDialog*>{&options, &confirmation}) {
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      const QRect area = dialog->screen()->availableGeometry();
      QTRY_VERIFY2(area.contains(dialog->frameGeometry()),
                   qPrintable(Describe(dialog->frameGeometry()) + " outside " + Describe(area)));
      auto* ok = dialog->findChild<QPushButton*>("1");
      QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
      // With room enough, everything shows at once.
      const bool room = dialog->scrollArea()->widget()->sizeHint().height() < area.height() / 2;
      if (room) QVERIFY(!dialog->scrollArea()->verticalScrollBar()->isVisible());
      dialog->hide();
    }
  }
};

KVX_GUI_SUITE(ScreenFitTest);
#include "ScreenFitTest.moc"
