// The gauge and the progress dialogs of the Qt port.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "shell/Gauge.h"
#include "shell/ProgressDialog.h"
#include "ui/ProgressBox.h"

#include <QLabel>
#include <QPushButton>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::WindowFixture;

class ProgressTest : public QObject {
  Q_OBJECT

private slots:
  void barEnd_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("right");
    QTest::newRow("half of 80") << 50u << 80 << 39;
    QTest::newRow("zero stays at the inner edge") << 0u << 80 << 2;
    QTest::newRow("one percent") << 1u << 80 << 2;
    QTest::newRow("full") << 100u << 80 << 78;
    QTest::newRow("half of 200") << 50u << 200 << 99;
  }
  void barEnd() {
    QFETCH(uint, value);
    QFETCH(int, width);
    QFETCH(int, right);
    QCOMPARE(Gauge::BarRight(value, width), right);
  }

  void gaugePaintsBarAndPercentage() {
    Gauge gauge(nullptr);
    gauge.resize(80, 20);
    gauge.SetColour(QColor(255, 0, 255));
    gauge.SetValue(50);
    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.pixelColor(20, 15), QColor(255, 0, 255));
    QCOMPARE(image.pixelColor(60, 15), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 10), QColor(128, 128, 128));  // sunken edge
  }

  void fileDialogShowsTheShortenedPath() {
    WindowFixture f;
    ProgressRequest request;
    request.caption = "Saving image file";
    request.colour = {255, 128, 0};
    {
      ProgressBox box(f.ui(), request);
      ProgressDialog* dialog = f.ui().openProgress;
      QVERIFY(dialog);
      QCOMPARE(dialog->kind(), ProgressKind::File);
      QCOMPARE(dialog->windowTitle(), QString("Saving image file"));
      QCOMPARE(dialog->gauge()->colour().value(), QColor(255, 128, 0));
      QVERIFY(!dialog->findChild<QPushButton*>("2"));
      box.SetFileText("/HOME/USER/IMAGES/COLLECTION/GAMES/DISK01.IMA");
      QCOMPARE(dialog->LineText(313).size(), 29);
      QVERIFY(dialog->LineText(313).endsWith("GAMES/DISK01.IMA"));
      QVERIFY(box.Report(42, true));
      QCOMPARE(dialog->gauge()->value(), 42u);
      QVERIFY(!box.Report(42, true));
    }
    QVERIFY(!f.ui().openProgress);
    QVERIFY(!f.ui().activeProgress);
  }

  void diskDialogCancelsOnEnterAndButton_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Enter") << true;
    QTest::newRow("Cancel button") << false;
  }
  void diskDialogCancelsOnEnterAndButton() {
    QFETCH(bool, byKey);
    WindowFixture f;
    ProgressRequest request;
    request.kind = ProgressKind::Disk;
    request.caption = "Reading disk";
    CancelFlag operation(f.ui());
    ProgressBox box(f.ui(), request);
    box.SetLine(ProgressLine::Drive, "Drive A:");
    box.SetLine(ProgressLine::Transfer, "Reading");
    ProgressDialog* dialog = f.ui().openProgress;
    QCOMPARE(dialog->LineText(303), QString("Drive A:"));
    QCOMPARE(dialog->LineText(311), QString("Reading"));
    QCOMPARE(f.ui().activeProgress, dialog);
    if (byKey) QTest::keyClick(dialog, Qt::Key_Return);
    else dialog->findChild<QPushButton*>("2")->click();
    QVERIFY(operation.IsSet());
    QVERIFY(!f.ui().activeProgress);
    QCOMPARE(f.ui().openProgress, dialog);  // stays until the operation ends
  }

  void minimisingHidesTheDialogAndShowsThePercentage() {
    WindowFixture f;
    f.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
    f.ui().EnterBusyMode();
    ProgressRequest request;
    ProgressBox box(f.ui(), request);
    ProgressDialog* dialog = f.ui().openProgress;
    QVERIFY(dialog->isVisible());
    f.window().setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(box.Report(37, true));
    QCOMPARE(f.window().iconProgressValue(), 37u);
    f.window().setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(dialog->isVisible());
    f.ui().LeaveBusyMode();
    QCOMPARE(f.window().iconProgressValue(), 999u);
  }

  void pumpingLetsTheWindowWorkUntilCancelled() {
    WindowFixture f;
    bool ran = false;
    QMetaObject::invokeMethod(&f.window(), [&] { ran = true; }, Qt::QueuedConnection);
    {
      CancelFlag operation(f.ui());
      f.ui().RequestCancel();
      f.ui().PumpMessages();
      QVERIFY(!ran);
    }
    f.ui().PumpMessages();
    QVERIFY(ran);
  }
};

KVX_GUI_SUITE(ProgressTest);
#include "ProgressTest.moc"
