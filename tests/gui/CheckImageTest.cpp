// Image > Check image: the report of a damaged and of a sound image, the
// repair in memory, and the save that keeps it.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "check/CheckImage.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagecheck/CheckDialog.h"
#include "mainwindow/Commands.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"
#include "support/ImageBuilder.h"

#include <QAction>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::ImageBuilder;
using kvx::test::RawEntry;
using kvx::test::WindowFixture;

namespace {

enum class Damage { None, CrossLinkAndLostChain, CrossLinkOnAFullImage };

// A 1.44 MB image file: A.TXT, and the damage asked for.
void WriteDamagedImage(const std::string& path, Damage damage) {
  ImageStore image;
  QVERIFY(CreateEmptyImage(image, 6));
  ImageBuilder build(image);
  const std::uint16_t first = build.AddFile(0, "A.TXT", std::string(2000, 'a'));
  if (damage != Damage::None) build.AddRaw(0, RawEntry("B.TXT", 0x20, first, 2000));
  if (damage == Damage::CrossLinkAndLostChain) {
    const std::uint16_t lost = build.AllocateChain(3);
    const std::string bytes(3 * image.clusterBytes, 'L');
    image.WriteChain(lost, static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  }
  if (damage == Damage::CrossLinkOnAFullImage) {
    const std::uint32_t free = image.FreeClusterCount();
    build.AddRaw(0, RawEntry("BIG.DAT", 0x20, build.AllocateChain(free), free * image.clusterBytes));
  }
  build.Refresh();
  const auto bytes = kvx::test::ImageBytes(image, 0, image.imageSize);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Open(WindowFixture& f, const std::string& path) {
  f.ui().fileNames.push_back(QString::fromStdString(path));
  QVERIFY(f.window().Dispatch(kCmdOpen));
  QVERIFY(f.window().imageState() == MainWindow::ImageState::Named);
}

struct Seen {
  QString summary;
  QStringList findings;
  bool repairOffered = false;
  QString summaryAfter;
  QStringList findingsAfter;
  QStringList repairLines;
  bool repairOfferedAfter = true;
};

// Opens the check, notes what it shows, presses Repair when asked and notes it again.
Seen RunCheck(WindowFixture& f, bool repair) {
  Seen seen;
  f.ui().modalHandlers.push_back(kvx::test::Inspect(
      [&](QDialog& d) {
        auto& dialog = static_cast<CheckDialog&>(d);
        seen.summary = dialog.Summary();
        seen.findings = dialog.FindingLines();
        seen.repairOffered = dialog.RepairButton()->isVisibleTo(&dialog);
        if (!repair || !seen.repairOffered) return;
        dialog.RepairButton()->click();
        seen.summaryAfter = dialog.Summary();
        seen.findingsAfter = dialog.FindingLines();
        seen.repairLines = dialog.RepairLines();
        seen.repairOfferedAfter = dialog.RepairButton()->isVisibleTo(&dialog);
      },
      false));
  if (!f.window().Dispatch(kCmdCheckImage)) qWarning("the check was refused");
  return seen;
}

}  // namespace

class CheckImageTest : public QObject {
  Q_OBJECT

private slots:
  void damageIsShownAndRepairedInMemory() {
    WindowFixture f;
    const std::string path = f.Path("damaged.ima");
    WriteDamagedImage(path, Damage::CrossLinkAndLostChain);
    const std::string before = FileBytes(path);
    Open(f, path);

    // The engine's own findings, in the words the command line prints.
    QStringList expected;
    for (const Finding& finding : CheckImage(f.window().image()).findings)
      expected << QString::fromStdString(finding.place.Text() + ": " + finding.text);
    QCOMPARE(expected.size(), 2);

    const Seen seen = RunCheck(f, true);
    QCOMPARE(f.ui().modalDialogs.back(), QString("CHECKBOX"));
    QCOMPARE(seen.summary, QString("2 findings"));
    QCOMPARE(seen.findings, expected);
    QVERIFY(seen.findings.join('\n').contains("\\b.txt (entry 1 of \\): \\a.txt and \\b.txt share 4 clusters"));
    QVERIFY(seen.repairOffered);

    QCOMPARE(seen.repairLines, (QStringList{"gave \\b.txt its own copy of 4 shared clusters",
                                            "saved a lost chain of 3 clusters as \\found.000\\file0000.chk"}));
    QCOMPARE(seen.summaryAfter, TextId(kTxtCheckCleanAfter) + '\n' + TextId(kTxtCheckSaveToKeep));
    QVERIFY(seen.findingsAfter.isEmpty());
    QVERIFY(!seen.repairOfferedAfter);

    // Mended in memory, shown in the list and the title, the file untouched.
    QVERIFY(f.window().idle());
    QVERIFY(f.window().modified());
    QVERIFY(f.window().windowTitle().endsWith('*'));
    QVERIFY(kvx::test::ListNames(f.window()).contains("found.000"));
    QVERIFY(CheckImage(f.window().image()).findings.empty());
    QVERIFY(FileBytes(path) == before);

    // A second check says clean and offers nothing to mend.
    const Seen again = RunCheck(f, false);
    QCOMPARE(again.summary, TextId(kTxtCheckClean));
    QVERIFY(!again.repairOffered);

    // Closing asks to save; Save as writes a sound image.
    f.ui().answers = {Answer::Cancel};
    QVERIFY(f.window().Dispatch(kCmdCloseImage));
    QCOMPARE(f.ui().messages.back().text, LoadText(kTxtSaveBeforeClosing));
    QVERIFY(f.window().imageState() == MainWindow::ImageState::Named);
    const std::string saved = f.Path("mended.ima");
    QVERIFY(kvx::test::SaveAs(f, saved));
    QVERIFY(!f.window().modified());
    if (kvx::test::PeersInstalled()) QCOMPARE(kvx::test::FsckProblems(saved), std::string());
  }

  void cleanImageSaysCleanAndOffersNoRepair() {
    WindowFixture f;
    const std::string path = f.Path("sound.ima");
    WriteDamagedImage(path, Damage::None);
    Open(f, path);
    const Seen seen = RunCheck(f, true);
    QCOMPARE(seen.summary, TextId(kTxtCheckClean));
    QVERIFY(seen.findings.isEmpty());
    QVERIFY(!seen.repairOffered);
    QVERIFY(!f.window().modified());
  }

  void whatCannotBeMendedIsSaidWithItsReason() {
    WindowFixture f;
    const std::string path = f.Path("full.ima");
    WriteDamagedImage(path, Damage::CrossLinkOnAFullImage);
    Open(f, path);
    const Seen seen = RunCheck(f, true);
    QCOMPARE(seen.summary, QString("1 finding"));
    QCOMPARE(seen.repairLines.size(), 1);
    QVERIFY2(seen.repairLines[0].startsWith("not mended: ") && seen.repairLines[0].contains("The image is full"),
             qPrintable(seen.repairLines[0]));
    QVERIFY(seen.summaryAfter.startsWith(TextId(kTxtCheckLeftAfter) + " 1 finding"));
    QCOMPARE(seen.findingsAfter, seen.findings);
    QVERIFY(!f.window().modified());
  }

  void theCommandNeedsAnImageAndIsInEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("item");
    QTest::newRow("English") << "ENU" << "&Check image...";
    QTest::newRow("French") << "FRA" << "&Contrôler l'image...";
  }
  void theCommandNeedsAnImageAndIsInEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, item);
    WindowFixture f;
    for (std::size_t i = 0; i < CurrentLanguages().Count(); ++i)
      if (CurrentLanguages().At(i).prefix == language.toStdString()) QVERIFY(CurrentLanguages().SelectLanguage(i));
    QCOMPARE(CurrentLanguages().prefix(), language.toStdString());
    f.window().ApplyLanguage();
    QAction* action = f.window().MenuAction(kCmdCheckImage);
    QVERIFY(action);
    QCOMPARE(action->text(), item);
    QVERIFY(!action->isEnabled());
    QVERIFY(!f.window().Dispatch(kCmdCheckImage));
    QVERIFY(f.ui().modalDialogs.empty());
    QVERIFY(!TextId(kTxtHelpCheckImage).isEmpty());
    QVERIFY(CurrentLanguages().SelectLanguage(0));
    f.window().ApplyLanguage();
  }
};

KVX_GUI_SUITE(CheckImageTest);
#include "CheckImageTest.moc"
