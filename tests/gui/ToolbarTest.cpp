// The toolbar control: layout in both looks, press and release, radio
// groups, help mode on the right button, and its commands in the window.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "mainwindow/HeaderStrip.h"
#include "shell/Pictures.h"
#include "shell/ToolbarControl.h"

#include <QSignalSpy>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

namespace {

std::unique_ptr<ToolbarControl> SortBar(bool alternate) {
  auto bar = std::make_unique<ToolbarControl>(nullptr, ToolbarStrip(1.0), 155, 0, alternate);
  bar->AddButton(102, kCellOpen, ToolbarControl::kPush, ToolbarControl::kUp, 0, 0, 0, 0, -1, 0);
  bar->AddButton(103, kCellSave, ToolbarControl::kPush, ToolbarControl::kDisabled, 0, 0, 0, 0, kCellSaveOff, 0);
  for (int c = 131; c <= 134; ++c)
    bar->AddButton(c, kCellSortName + c - 131, ToolbarControl::kRadio, c == 131 ? ToolbarControl::kDown
                                                                               : ToolbarControl::kUp,
                   c == 131 ? 5 : 0, 0, 131, 134, -1, 0);
  bar->resize(300, 30);
  bar->show();
  return bar;
}

QPoint Centre(ToolbarControl& bar, int command) {
  for (const auto& slot : bar.buttonSlots())
    if (slot.command == command) return slot.rect.center();
  return {};
}

}  // namespace

class ToolbarTest : public QObject {
  Q_OBJECT

private slots:
  void slotsShareOrTouchEdges_data() {
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<int>("firstRight");
    QTest::addColumn<int>("secondLeft");
    QTest::newRow("standard") << false << 29 << 29;
    QTest::newRow("alternate") << true << 30 << 30;
  }
  void slotsShareOrTouchEdges() {
    QFETCH(bool, alternate);
    QFETCH(int, firstRight);
    QFETCH(int, secondLeft);
    auto bar = SortBar(alternate);
    const auto& row = bar->buttonSlots();
    QCOMPARE(row[0].rect.left(), 6);
    QCOMPARE(row[0].rect.top(), 3);
    QCOMPARE(row[0].rect.right(), firstRight);
    QCOMPARE(row[1].rect.left(), secondLeft);
    QCOMPARE(row[2].rect.left(), row[1].rect.right() + 5);  // gap before
  }

  void radioClickMovesTheGroup() {
    auto bar = SortBar(false);
    QSignalSpy commands(bar.get(), &ToolbarControl::commandPosted);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, Centre(*bar, 133));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0][0].toInt(), 133);
    QCOMPARE(commands[0][1].toInt(), 1);
    for (int c = 131; c <= 134; ++c)
      QCOMPARE(bar->GetState(c), c == 133 ? ToolbarControl::kDown : ToolbarControl::kUp);
  }

  void clickingTheDownRadioDoesNothing() {
    auto bar = SortBar(false);
    QSignalSpy commands(bar.get(), &ToolbarControl::commandPosted);
    QSignalSpy help(bar.get(), &ToolbarControl::menuSelected);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, Centre(*bar, 131));
    QCOMPARE(commands.size(), 0);
    QCOMPARE(help.size(), 0);
    QCOMPARE(bar->GetState(131), ToolbarControl::kDown);
  }

  void releasingOffTheButtonRunsNothing() {
    auto bar = SortBar(false);
    QSignalSpy commands(bar.get(), &ToolbarControl::commandPosted);
    QSignalSpy help(bar.get(), &ToolbarControl::menuSelected);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, Centre(*bar, 102));
    QCOMPARE(bar->currentIndex(), 0);
    QTest::mouseMove(bar.get(), QPoint(280, 15));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(280, 15));
    QCOMPARE(commands.size(), 0);
    QCOMPARE(help.size(), 2);  // the help line of Open, then cleared
    QCOMPARE(help[0][0].toInt(), 102);
    QCOMPARE(help[1][0].toInt(), 0);
    QCOMPARE(bar->currentIndex(), -1);
    QCOMPARE(bar->GetState(102), ToolbarControl::kUp);
  }

  void pressingTheBackgroundAsksToDragTheImage() {
    auto bar = SortBar(false);
    QSignalSpy commands(bar.get(), &ToolbarControl::commandPosted);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(280, 15));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0][0].toInt(), 155);
  }

  void rightButtonShowsHelpOfADisabledButton() {
    auto bar = SortBar(false);
    QSignalSpy commands(bar.get(), &ToolbarControl::commandPosted);
    QSignalSpy help(bar.get(), &ToolbarControl::menuSelected);
    QTest::mousePress(bar.get(), Qt::RightButton, {}, Centre(*bar, 103));
    QVERIFY(bar->helpMode());
    QCOMPARE(help.last()[0].toInt(), 103);
    QCOMPARE(bar->buttonSlots()[bar->currentIndex()].command, 103);
    // A left press is ignored in help mode.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, Centre(*bar, 102));
    QMouseEvent move(QEvent::MouseMove, QPointF(280, 15), bar->mapToGlobal(QPointF(280, 15)), Qt::NoButton,
                     Qt::RightButton, {});
    QCoreApplication::sendEvent(bar.get(), &move);
    QCOMPARE(help.last()[0].toInt(), 0);
    QCOMPARE(help.last()[1].toBool(), true);  // over no button
    QTest::mouseRelease(bar.get(), Qt::RightButton, {}, QPoint(280, 15));
    QVERIFY(!bar->helpMode());
    QCOMPARE(help.last()[0].toInt(), 0);
    QCOMPARE(help.last()[1].toBool(), false);
    QCOMPARE(commands.size(), 0);
  }

  void buttonsIssueTheWindowsCommands() {
    WindowFixture f;
    f.window().show();
    ToolbarControl* bar = f.window().toolbar();
    f.ui().modalHandlers.push_back(kvx::test::ChooseButton(506));
    QTest::mouseClick(bar, Qt::LeftButton, {}, Centre(*bar, kCmdNew));
    QTRY_COMPARE(f.window().imageState(), MainWindow::ImageState::Untitled);
    QTest::mouseClick(bar, Qt::LeftButton, {}, Centre(*bar, kCmdSortSize));
    QTRY_COMPARE(f.session().settings.sortDir, 'K');
    QVERIFY(f.window().MenuAction(kCmdSortSize)->isChecked());
    // Help mode shows the help line in the status bar.
    QTest::mousePress(bar, Qt::RightButton, {}, Centre(*bar, kCmdReadDisk));
    QTRY_VERIFY(f.window().statusPanes()->helpShown());
    QTest::mouseRelease(bar, Qt::RightButton, {}, Centre(*bar, kCmdReadDisk));
    QTRY_VERIFY(!f.window().statusPanes()->helpShown());
  }
};

KVX_GUI_SUITE(ToolbarTest);
#include "ToolbarTest.moc"
