#pragma once
// The start-up screen, the About box and the Image information box.

#include "shell/ResourceSource.h"
#include "shell/Settings.h"

#include <QDialog>

class QGridLayout;

#include <cstdint>

namespace kvx {
class FatVolume;
}

namespace kvx::gui {

// A dialog of label and value rows; values are found by their item number.
class InfoDialog : public QDialog {
  Q_OBJECT

public:
  // The value shown for an item ("" when none).
  QString Value(int item) const;
  QString Label(int item) const;

protected:
  InfoDialog(QWidget* owner, const char* baseName, bool withPicture);
  // A centred line across both columns.
  void AddText(const QString& text, const QString& name, bool bold);
  void AddSeparator();
  void AddRow(int item, const QString& label, const QString& value);
  void AddButtons(bool withHelp);
  void showEvent(QShowEvent* event) override;
  const DialogTexts* texts_;

private:
  QGridLayout* rows_;
  int nextRow_ = 0;
};

// SPLASH: the version and the usage totals; Help opens the help contents.
class SplashDialog : public InfoDialog {
  Q_OBJECT

public:
  SplashDialog(QWidget* owner, const Statistics& totals);
  // Whether the current language (or English) has the dialog.
  static bool Available();
};

// AboutBox: the version, the host system, memory, co-processor and disk space.
class AboutDialog : public InfoDialog {
  Q_OBJECT

public:
  AboutDialog(QWidget* owner, char thousands);
};

struct ImageCounts {
  std::uint16_t saved = 0;
  std::uint16_t written = 0;
};

// INFOBOX: the usage totals and the current image's sizes and counts.
class ImageInfoDialog : public InfoDialog {
  Q_OBJECT

public:
  ImageInfoDialog(QWidget* owner, const Statistics& totals, FatVolume& image, ImageCounts counts, char thousands);
};

}  // namespace kvx::gui
