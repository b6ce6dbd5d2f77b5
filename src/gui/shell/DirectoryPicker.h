#pragma once
// The directory picker (IDD_DDLIST): the volumes of the host with their
// pictures and labels, the ancestors and subdirectories of the directory
// being looked at, and Make... to create one. The dialog keeps its own
// current directory; the process's working directory is never touched.

#include "shell/HostVolumes.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;

namespace kvx::gui {

class QtUserInterface;

class DirectoryPicker : public QDialog {
  Q_OBJECT

public:
  // Item data of a directory line, and its picture codes (picture cell = code - 5).
  enum LineData : int { kRoleLevel = Qt::UserRole, kRoleCode };
  enum LineCode : int { kSubdirectory = 10, kAncestor = 11, kCurrent = 12 };

  // Opens on `start`, or on its nearest ancestor that can be entered (the
  // home directory when none can).
  DirectoryPicker(QtUserInterface& ui, QWidget* owner, const QString& start, bool allowMake);

  // The directory looked at, which OK chooses.
  QString directory() const { return current_; }
  QComboBox* volumeList() const { return volumeList_; }
  QListWidget* directoryList() const { return directoryList_; }
  const std::vector<HostVolume>& volumes() const { return volumes_; }

  // A double click on a line: an ancestor or a subdirectory is entered.
  void OpenLine(int row);
  // A volume chosen in the list: its root, unless it cannot be entered.
  void ChooseVolume(int index);
  // Make...: asks for a name, creates it here and enters it.
  void MakeDirectory();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Enter(const QString& path);
  void FillDirectories();
  void ShowVolumeOf(const QString& path);

  QtUserInterface& ui_;
  std::vector<HostVolume> volumes_;
  QString current_;
  QLabel* pathLine_;
  QComboBox* volumeList_;
  QListWidget* directoryList_;
};

// Runs the picker on `path`; on OK `path` becomes the chosen directory.
bool PickDirectory(QtUserInterface& ui, QWidget* owner, QString& path, bool allowMake);

}  // namespace kvx::gui
