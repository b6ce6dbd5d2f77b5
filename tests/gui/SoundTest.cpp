// The Sound and notification dialog (its groups, Browse, Test, OK and
// Cancel), the Browse filter of the sound files the machine plays, and Qt
// Multimedia's player on a real WAV file.

#include "GuiSuites.h"
#include "GuiTestSupport.h"

#include "mainwindow/Commands.h"
#include "shell/SoundDialog.h"
#include "shell/SoundPlayer.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>

#include <cmath>
#include <fstream>

using namespace kvx;
using namespace kvx::gui;
using kvx::test::Press;
namespace test = kvx::test;
using kvx::test::WindowFixture;

namespace {

// Each event set apart: ReadFlop plays a file, EndReadFlop beeps with its
// message, WriteFlop has a beep no button offers, EndWriteFlop plays a file
// once, EndBatch is silent.
const char* kSounds =
    "ReadFlopTypeOfSound=PlayFile\r\nReadFlopSoundFile=/sounds/reading.wav\r\n"
    "EndReadFlopTypeOfSound=Beep\r\nEndReadFlopMessage=1\r\n"
    "WriteFlopTypeOfSound=Beep\r\n"
    "EndWriteFlopTypeOfSound=PlayFile\r\nEndWriteFlopSoundFile=/sounds/written.wav\r\nEndWriteFlopMessage=0\r\n"
    "EndBatchTypeOfSound=NoSound\r\n";

bool Checked(QDialog& d, int id) { return d.findChild<QAbstractButton*>(QString::number(id))->isChecked(); }
QLineEdit* Field(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id)); }

// A mono 16-bit WAV file of a 440 Hz tone.
void WriteTone(const std::string& path, double seconds) {
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate))));
}

}  // namespace

class SoundTest : public QObject {
  Q_OBJECT

private slots:
  void theDialogShowsTheSettings() {
    WindowFixture f(kSounds);
    f.ui().modalHandlers.push_back(test::Inspect([](QDialog& d) { d.setProperty("seen", true); }, false));
    QVERIFY(f.window().Dispatch(kCmdSound));
    QCOMPARE(f.ui().modalDialogs, std::vector<QString>{"SOUNDNOTIF"});

    SoundDialog d(f.ui(), &f.window(), f.session().settings.sounds);
    QCOMPARE(d.windowTitle(), QString("Sound and notification"));
    // ReadFlop: no beep button, the file chosen.
    QVERIFY(!d.findChild<QAbstractButton*>("2200"));
    QVERIFY(Checked(d, 2201));
    QCOMPARE(Field(d, 2203)->text(), QString("/sounds/reading.wav"));
    QVERIFY(!d.findChild<QCheckBox*>("2205"));
    // EndReadFlop: beep and its message.
    QVERIFY(Checked(d, 2210));
    QVERIFY(d.findChild<QCheckBox*>("2215")->isChecked());
    // WriteFlop: a beep without a button leaves none chosen.
    QVERIFY(!Checked(d, 2221) && !Checked(d, 2222));
    QVERIFY(Checked(d, 2231));
    QVERIFY(!d.findChild<QCheckBox*>("2235")->isChecked());
    QVERIFY(Checked(d, 2242));
  }

  void typingOrFocusInAFileFieldChoosesToPlayIt() {
    WindowFixture f(kSounds);
    SoundDialog dialog(f.ui(), &f.window(), f.session().settings.sounds);
    QVERIFY(Checked(dialog, 2242));
    QTest::keyClicks(Field(dialog, 2243), "x");
    QVERIFY(Checked(dialog, 2241));
    QVERIFY(!Checked(dialog, 2242));
    QVERIFY(Checked(dialog, 2210));
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Field(dialog, 2213), &focus);
    QVERIFY(Checked(dialog, 2211));
    QVERIFY(!Checked(dialog, 2210));
  }

  void browsePutsTheFileAndChoosesIt() {
    WindowFixture f(kSounds);
    SoundDialog dialog(f.ui(), &f.window(), f.session().settings.sounds);
    f.ui().fileNames = {""};
    dialog.Browse(4);
    QCOMPARE(Field(dialog, 2243)->text(), QString());
    QVERIFY(Checked(dialog, 2242));
    f.ui().fileNames = {"/sounds/batch.wav"};
    dialog.Browse(4);
    QCOMPARE(Field(dialog, 2243)->text(), QString("/sounds/batch.wav"));
    QVERIFY(Checked(dialog, 2241));
    // The group's file is proposed.
    f.ui().fileNames = {""};
    dialog.Browse(0);
    QCOMPARE(f.ui().proposedNames.back(), QString("/sounds/reading.wav"));
  }

  void testPlaysWhatIsChosen() {
    WindowFixture f(kSounds);
    SoundDialog dialog(f.ui(), &f.window(), f.session().settings.sounds);
    f.ui().soundLog.clear();
    dialog.findChild<QPushButton*>("2206")->click();  // a file, repeating in a transfer: once here
    dialog.findChild<QPushButton*>("2216")->click();  // beep
    dialog.findChild<QPushButton*>("2246")->click();  // none
    QCOMPARE(f.ui().soundLog, (std::vector<std::string>{"play /sounds/reading.wav", "beep"}));
  }

  void okStoresAndCancelKeeps_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << 1;
    QTest::newRow("Cancel") << 2;
  }
  void okStoresAndCancelKeeps() {
    QFETCH(int, button);
    WindowFixture f(kSounds);
    const SoundSettings before = f.session().settings.sounds;
    f.ui().modalHandlers.push_back([button](QDialog& d) {
      d.findChild<QAbstractButton*>("2202")->click();
      QTest::keyClicks(Field(d, 2243), "/sounds/end.wav");
      d.findChild<QAbstractButton*>("2245")->click();
      d.findChild<QAbstractButton*>("2215")->click();
      return Press(button)(d);
    });
    QVERIFY(f.window().Dispatch(kCmdSound));
    const SoundSettings& after = f.session().settings.sounds;
    if (button == 2) {
      QVERIFY(after == before);
      return;
    }
    QCOMPARE(after[0].type, SoundEventSettings::None);
    QCOMPARE(after[0].file, std::string("/sounds/reading.wav"));
    QCOMPARE(after[1].showMessage, false);
    QCOMPARE(after[2].type, SoundEventSettings::Beep);  // no button chosen: unchanged
    QCOMPARE(after[4].type, SoundEventSettings::PlayFile);
    QCOMPARE(after[4].file, std::string("/sounds/end.wav"));
    QCOMPARE(after[4].showMessage, true);
  }

  void theFilterOffersWhatThePlayerPlays() {
    const QString wave = SoundFileFilter({QMediaFormat::Wave});
    QVERIFY(wave.startsWith(TextId(kTxtSoundFiles)));
    QVERIFY(wave.contains("Wave file"));
    QVERIFY(!wave.contains("Midi"));
    QVERIFY(wave.contains("*"));
    const QString more = SoundFileFilter({QMediaFormat::Wave, QMediaFormat::Ogg, QMediaFormat::FLAC});
    QVERIFY(more.contains("*.ogg") || more.contains("*.OGG"));
    QVERIFY(!more.contains("*.mp3") && !more.contains("*.MP3"));
    // Nothing playable: every file, nothing more.
    QVERIFY(!SoundFileFilter({}).contains("Wave file"));
  }

  void aMissingFileIsSkipped() {
    MediaSoundPlayer player;
    QVERIFY(!player.Play("", false));
    QVERIFY(!player.Play("/nonexistent/sound.wav", true));
    QCOMPARE(player.player().playbackState(), QMediaPlayer::StoppedState);
  }

  void aWavFilePlaysThroughQtMultimedia() {
    if (QMediaDevices::audioOutputs().isEmpty())
      QSKIP("no audio output on this machine (the test command starts a null sink where PulseAudio is installed)");
    if (!PlayableSoundFormats().contains(QMediaFormat::Wave)) QSKIP("Qt Multimedia's backend here plays no WAV");
    kvx::test::TempDir dir;
    const std::string path = dir / "tone.wav";
    WriteTone(path, 0.3);
    MediaSoundPlayer player;
    QVERIFY(player.Play(QString::fromStdString(path), false));
    QTRY_COMPARE_WITH_TIMEOUT(player.player().mediaStatus(), QMediaPlayer::EndOfMedia, 10000);
    QCOMPARE(player.player().error(), QMediaPlayer::NoError);

    // Repeating: still playing after the end of the file, until stopped.
    QVERIFY(player.Play(QString::fromStdString(path), true));
    QTRY_COMPARE_WITH_TIMEOUT(player.player().playbackState(), QMediaPlayer::PlayingState, 10000);
    QTest::qWait(900);
    QCOMPARE(player.player().playbackState(), QMediaPlayer::PlayingState);
    player.Stop();
    QCOMPARE(player.player().playbackState(), QMediaPlayer::StoppedState);
  }
};

KVX_GUI_SUITE(SoundTest);
#include "SoundTest.moc"
