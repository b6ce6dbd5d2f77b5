#pragma once
// The Batch dialog (BATCH): one source on the left (a set of floppies, a set
// of image files, a directory packed into new images), up to three
// destinations on the right (floppies, image files with an optional list
// file, extraction into a directory). Controls are named by their numbers.
// OK checks what the run needs and fills the setup; the run is the caller's.

#include "batch/BatchSetup.h"
#include "shell/ScrollingDialog.h"

#include <QString>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kvx {
struct Settings;
}

namespace kvx::gui {

class QtUserInterface;

// The directories remembered for the length of the program's run.
struct BatchDirectories {
  QString& image;     // shared with Open and Save as
  QString& listFile;  // the last list file's
  QString& inject;    // the Inject commands'
};

class BatchDialog : public ScrollingDialog {
  Q_OBJECT

public:
  BatchDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings, BatchDirectories directories,
              BatchSetup& setup);

  // A list file handed over by the window: the image-set source with its
  // images. False when it named no existing image file.
  bool LoadGivenList(const QString& path);

  // The buttons' work.
  void OpenList();
  void AddImages();
  void RemoveImages();
  void BrowseInjectDirectory();
  void ChooseFormat();
  void BrowseImageSet();
  void ChooseListFile();
  void BrowseExtraction();

  // OK: checks the setup and fills it, or says what is missing and stays.
  void accept() override;

private:
  QWidget* SourcePages();
  QWidget* Destinations();
  void ShowSource(int source);
  // The image list, its comment and Remove, after the list changed.
  void ShowImages();
  void ShowFormat();
  void UpdateOk();
  // A control of a destination group was used: that destination is ticked.
  void Tick(int checkBox);
  // A control of the dialog by its number.
  template <typename T>
  T* Control(int id) const {
    return findChild<T*>(QString::number(id));
  }

  QtUserInterface& ui_;
  const Settings& settings_;
  BatchDirectories directories_;
  BatchSetup& setup_;
  std::size_t formatRow_ = kRow144;
  QButtonGroup* sources_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QListWidget* images_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  QLabel* listName_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The help topic of the Batch dialog.
inline constexpr int kBatchHelpTopic = 35;

}  // namespace kvx::gui
