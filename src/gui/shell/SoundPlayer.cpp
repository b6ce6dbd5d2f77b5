#include "shell/SoundPlayer.h"

#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace kvx::gui {

namespace {

struct SoundKind {
  QMediaFormat::FileFormat format;
  const char* pattern;
};

// The kinds offered, with their file name patterns.
constexpr SoundKind kSoundKinds[] = {
    {QMediaFormat::Wave, "*.WAV"},
    {QMediaFormat::Ogg, "*.OGG"},
    {QMediaFormat::FLAC, "*.FLAC"},
    {QMediaFormat::MP3, "*.MP3"},
};

}  // namespace

MediaSoundPlayer::MediaSoundPlayer()
    : player_(std::make_unique<QMediaPlayer>()), output_(std::make_unique<QAudioOutput>()) {
  player_->setAudioOutput(output_.get());
  QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                   [this](QMediaPlayer::MediaStatus status) {
                     if (status != QMediaPlayer::EndOfMedia || !repeat_) return;
                     player_->setPosition(0);
                     player_->play();
                   });
  // A file the backend cannot play ends the sound.
  QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this] { Stop(); });
}

MediaSoundPlayer::~MediaSoundPlayer() { Stop(); }

bool MediaSoundPlayer::Play(const QString& path, bool repeat) {
  Stop();
  if (path.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) return false;
  repeat_ = repeat;
  player_->setSource(QUrl::fromLocalFile(path));
  player_->play();
  return true;
}

void MediaSoundPlayer::Stop() {
  repeat_ = false;
  player_->stop();
  player_->setSource(QUrl());
}

QList<QMediaFormat::FileFormat> PlayableSoundFormats() {
  const QList<QMediaFormat::FileFormat> decoded = QMediaFormat().supportedFileFormats(QMediaFormat::Decode);
  QList<QMediaFormat::FileFormat> playable;
  for (const SoundKind& kind : kSoundKinds)
    if (decoded.contains(kind.format)) playable << kind.format;
  return playable;
}

QString SoundFileFilter(const QList<QMediaFormat::FileFormat>& playable) {
  QStringList patterns;
  for (const SoundKind& kind : kSoundKinds)
    if (playable.contains(kind.format)) patterns << kind.pattern;
  // The catalogue's filter: description|patterns pairs; a kind stays when
  // one of its patterns is playable, and so does "all files".
  const QStringList catalogue = TextId(kTxtFilterSoundFiles).split('|', Qt::SkipEmptyParts);
  QStringList parts;
  if (!patterns.isEmpty()) parts << QStringLiteral("%1 (%2)").arg(TextId(kTxtSoundFiles), patterns.join(';'))
                                 << patterns.join(';');
  for (int i = 0; i + 1 < catalogue.size(); i += 2) {
    const QStringList own = catalogue[i + 1].split(';', Qt::SkipEmptyParts);
    const bool everything = own.contains("*.*");
    const bool kept = everything || std::any_of(own.begin(), own.end(), [&](const QString& p) {
                        return patterns.contains(p, Qt::CaseInsensitive);
                      });
    if (kept) parts << catalogue[i] << catalogue[i + 1];
  }
  return FileDialogFilter(parts.join('|'));
}

}  // namespace kvx::gui
