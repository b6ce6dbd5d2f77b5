#pragma once
// The program's one window: it owns the current image and shows the toolbar,
// the column header strip, the file list and the status bar. Every action
// arrives as a numbered command (Dispatch).

#include "floppy/DriveSystem.h"
#include "floppy/platform/DriveBay.h"
#include "image/ImageStore.h"
#include "mainwindow/DrivePresence.h"
#include "shell/HeldImage.h"
#include "shell/QtUserInterface.h"
#include "shell/Session.h"
#include "shell/SystemProfile.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDropEvent;
class QMimeData;
class QLabel;
class QLineEdit;
class QMenu;

namespace kvx::gui {

class FileListWidget;
class HeaderStrip;
class StatusPanes;
class ToolbarControl;

class MainWindow : public QMainWindow, public BusyHost {
  Q_OBJECT

public:
  enum class ImageState { None, Untitled, Named };
  enum class OpenResult { Loaded, Cancelled, Failed };

  // Drives A: and B: are bound as the settings DriveA and DriveB say.
  MainWindow(Session& session, QtUserInterface& ui, ExtensionRegistration registration);
  ~MainWindow() override;

  // --- commands ---------------------------------------------------------
  // Runs a command; false when refused (busy, greyed or unknown).
  bool Dispatch(int command);
  void RefreshView();
  bool AskSaveIfModified();
  bool RequireOpenImage();
  // With UseAdaptFlop: the drive that suits the current image becomes the current drive.
  void AdaptDriveToImage();
  // The loading steps of the command line and the recently used files.
  OpenResult OpenImageByName(const QString& path);
  bool SaveImageAs(const QString& path);
  // The path given on the command line: an image, else a list for the batch assistant.
  void OpenCommandLine(const QString& path);
  // How the batch assistant ended with a list file handed to it.
  enum class ListOffer { Shown, NoImages, Cancelled };
  // The Batch dialog, with a list file's images as its source when one is
  // given, then the run; the image is emptied by a run.
  ListOffer RunBatchAssistant(const QString& listFile = {});
  // Puts the current language into effect: menus, texts, title.
  void ApplyLanguage();
  void SaveSettingsNow();

  // --- state ------------------------------------------------------------
  ImageStore& image() { return *image_; }
  Session& session() { return session_; }
  QtUserInterface& ui() { return ui_; }
  bool idle() const { return idle_; }
  ImageState imageState() const { return imageState_; }
  bool modified() const { return modified_; }
  // Marks the image changed (the editing commands call it).
  void SetModified();
  QString imageName() const { return imageName_; }
  std::uint16_t savedCount() const { return savedCount_; }
  std::uint16_t writtenCount() const { return writtenCount_; }
  std::uint32_t iconProgressValue() const { return iconProgressValue_; }
  const std::vector<ListEntry>& entries() const { return entries_; }
  const DrivePresence& drives() const { return drives_; }
  DriveSystem& driveSystem() { return driveSystem_; }
  DriveBay& driveBay() { return driveBay_; }
  // Why a drive setting named nothing usable (empty when both were fine).
  const std::string& driveProblem() const { return driveProblem_; }
  const IntlSettings& intl() const { return intl_; }

  ToolbarControl* toolbar() const { return toolbar_; }
  FileListWidget* fileList() const { return list_; }
  HeaderStrip* headerStrip() const { return header_; }
  StatusPanes* statusPanes() const { return status_; }
  QLineEdit* labelBox() const { return labelBox_; }
  QLabel* labelCaption() const { return labelCaption_; }
  // The main menu item of a command (nullptr when the menu has none).
  QAction* MenuAction(int command) const;
  QList<QMenu*> mainMenus() const { return mainMenus_; }
  QMenu* fileMenu() const { return mainMenus_.value(0); }
  // The accelerator behind a command's keys.
  QAction* AcceleratorAction(int command) const;
  QFont listFont() const;

  // --- the main window's side of busy mode --------------------------------
  void EnterBusy() override;
  void LeaveBusy() override;
  void ShowIconProgress(std::uint32_t value) override;
  bool OwnerMinimised() const override { return isMinimized(); }

  // Reads the international formats and measures the list font again.
  void ReadIntlAndMeasure();
  void SyncSelection();
  // The double click on the line with the focus: enter a directory or launch a file.
  void OpenEntry();
  // Extract with the method of the settings (or none), after the Extract dialog
  // when asked to show it; false when nothing ran.
  bool ExtractSelection(bool useMethod, bool showDialog);
  // The context menu of a line (-1: the empty area); the caller owns it.
  QMenu* BuildListMenu(int row);
  void UpdateCheckMarks();
  void UpdateTitle();
  void RebuildRecentMenu();
  // Status-bar help of a command (0: the panes; separator: an empty line).
  void ShowCommandHelp(int command, bool separator);

  // --- drag and drop ------------------------------------------------------
  // Files dropped on the window: one image file opens, a list file goes to
  // the batch assistant, anything else is injected into the current directory.
  void AcceptDrop(const QList<QUrl>& urls);
  // The selected files dragged out of the list: extracted when the target asks.
  void DragFilesOut();
  // The image's file dragged out (command 155), once the pointer leaves the
  // dead zone: saved first when the target asks for it and it needs saving.
  void DragImageOut();
  // Which version of the list is shown (it changes with every rebuild).
  unsigned listGeneration() const { return listGeneration_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void SetUpDrives();
  void BuildToolbar();
  void BuildMenus();
  void BuildAccelerators();
  void LayOut();
  void BuildFileList();
  void UpdatePanes();
  void SetImageName(std::optional<QString> path);
  void EmptyImage();
  // The code page and long-name choice of the settings, for an image about to be filled.
  void FollowNameSettings(ImageStore& image) const;
  void SetDisplaySwitch(bool Settings::*member);
  void ToggleAlwaysOnTop();
  void UpdateEnabling();
  void OnStripPressed(Qt::MouseButton button);

  // File transfer commands.
  void SelectFiles();
  void ApplyPattern(const QString& pattern, bool select);
  bool ShowExtractDialog();
  void InjectFiles();
  void InjectDirectory();
  void InjectPaths(const QStringList& paths, bool askFirst);
  void CreateDirectory();
  void DeleteFiles();
  void ChangeLabel();
  // A label typed in the box or the dialog; nothing happens when it is the one shown.
  void ApplyLabel(const QString& typed);
  // The view and the modified flag after a command that may have written the image.
  void AfterChange(std::uint64_t writesBefore);
  // Where extraction goes: PathExtract, the temporary directory when it is empty.
  std::string ExtractionDirectory() const;

  // The list's own commands.
  void GoToParent();
  void ShowListMenu(int row, QPoint globalPos);
  void ChooseListFont();

  // The option dialogs.
  void ShowOptions();
  void ShowConfirmation();
  void ShowSounds();

  // The floppy commands and the rebuilding ones.
  // The image's name, flag and counts after a command of the engine.
  void ApplyOutcome(HeldImage outcome);
  void ReadFloppy();
  void WriteFloppy(bool format);
  void CompareFloppy();
  void ChangeFormat();
  // Change format (change, to format row `row`) or Defragment.
  void Rebuild(bool change, std::size_t row);

  // Drag and drop.
  bool TakesDrop(const QDropEvent* event) const;
  void StartDrag(QMimeData* data, bool severalFiles);
  QList<QUrl> ExtractForDrag(std::vector<ListEntry> entries, unsigned generation);
  QList<QUrl> SavedImageUrls();

  // Image file commands.
  void NewImage();
  void OpenImage();
  // Loads a chosen file as Open does; a file that is no image is offered
  // to the batch assistant as a list when `offerAsList`.
  void OpenFile(const QString& path, bool offerAsList);
  bool SaveImage();
  bool SaveImageAsCommand();
  void CloseImage();
  void OpenRecent(int command);
  Status LoadInto(const QString& path);
  void ShowSplashOrInfo(bool info);
  void ShowAbout();

  Session& session_;
  QtUserInterface& ui_;
  ExtensionRegistration registration_;
  DriveBay driveBay_;
  DriveSystem driveSystem_;
  DrivePresence drives_;
  std::string driveProblem_;
  // Replaced whole when the image is rebuilt (Change format, Defragment).
  std::unique_ptr<ImageStore> image_;
  std::vector<ListEntry> entries_;
  IntlSettings intl_;

  ImageState imageState_ = ImageState::None;
  // The named file may be saved over: false when it was a Teledisk, gzip or
  // zip file (or an ImageDisk file without the .imd name), which Save must
  // not replace with a raw image.
  bool namedFileWritable_ = true;
  QString imageName_;
  bool modified_ = false;
  std::uint16_t savedCount_ = 0;
  std::uint16_t writtenCount_ = 0;
  bool idle_ = true;
  std::uint32_t iconProgressValue_ = 999;
  QString shownLabel_;
  unsigned listGeneration_ = 0;

  // Remembered between file commands.
  QString lastOpened_, lastSaved_, imageDirectory_, injectDirectory_, listDirectory_;

  ToolbarControl* toolbar_ = nullptr;
  QLabel* labelCaption_ = nullptr;
  QLineEdit* labelBox_ = nullptr;
  HeaderStrip* header_ = nullptr;
  FileListWidget* list_ = nullptr;
  StatusPanes* status_ = nullptr;
  QList<QMenu*> mainMenus_;
  QList<QMenu*> titleMenus_;
  std::map<int, QAction*> menuActions_;
  std::map<int, QAction*> accelerators_;
  QAction* exitAction_ = nullptr;
  QIcon normalIcon_;
  bool fittedOnScreen_ = false;
};

}  // namespace kvx::gui
