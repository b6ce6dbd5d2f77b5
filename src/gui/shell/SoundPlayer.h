#pragma once
// Plays the sound files of the notification events, one at a time: a
// repeating sound starts again from its beginning each time it ends, a new
// sound stops the one playing. A file that cannot be played is skipped
// without a word.

#include <QMediaFormat>
#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace kvx::gui {

class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  // Starts a file from its beginning; false when it cannot be opened.
  virtual bool Play(const QString& path, bool repeat) = 0;
  // Stops the sound playing, if any.
  virtual void Stop() = 0;
};

// Qt Multimedia's player on the default audio output.
class MediaSoundPlayer : public SoundPlayer {
public:
  MediaSoundPlayer();
  ~MediaSoundPlayer() override;
  bool Play(const QString& path, bool repeat) override;
  void Stop() override;
  QMediaPlayer& player() const { return *player_; }

private:
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
  bool repeat_ = false;
};

// The kinds of sound file the machine's media backend plays, of those a
// notification is likely to use.
QList<QMediaFormat::FileFormat> PlayableSoundFormats();
// The Browse filter of the sound files: every playable kind together, then
// each kind of the catalogue's filter that is playable, then all files.
QString SoundFileFilter(const QList<QMediaFormat::FileFormat>& playable);

}  // namespace kvx::gui
