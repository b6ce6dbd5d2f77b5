#include "mainwindow/MainWindow.h"

#include "floppy/DriveBinding.h"
#include "floppy/FormatFitness.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/ListLineText.h"
#include "shell/CodePage.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/PathUtils.h"
#include "shell/Pictures.h"
#include "shell/ProgressDialog.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/ToolbarControl.h"
#include "shell/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kvx::gui {

namespace {

QFont FontFromSettings(const FontDescription& d) {
  QFont font(Q(d.faceName));
  if (d.height != 0) font.setPixelSize(std::abs(d.height));
  font.setItalic(d.italic != 0);
  if (d.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(d.weight, 100, 900)));
  return font;
}

}  // namespace

MainWindow::MainWindow(Session& session, QtUserInterface& ui, ExtensionRegistration registration)
    : session_(session),
      ui_(ui),
      registration_(std::move(registration)),
      driveSystem_(driveBay_, session.settings),
      image_(std::make_unique<ImageStore>(&ui)) {
  setObjectName("KavornxWClass");
  ui_.SetOwner(this);
  ui_.SetBusyHost(this);
  ui_.SetSoundSettings(&session_.settings.sounds);
  ui_.SetThreeD(session_.settings.useCtl3d);
  FollowNameSettings(*image_);
  normalIcon_ = ProgramIcon();
  setWindowIcon(normalIcon_);
  setWindowTitle(TextId(kTxtKavornix));

  SetUpDrives();
  BuildToolbar();

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new HeaderStrip(central);
  list_ = new FileListWidget(central);
  status_ = new StatusPanes(central);
  column->addWidget(toolbar_);
  column->addWidget(header_);
  column->addWidget(list_, 1);
  column->addWidget(status_);
  setCentralWidget(central);

  connect(list_, &QListWidget::itemSelectionChanged, this, &MainWindow::SyncSelection);
  connect(list_, &FileListWidget::sweepEnded, this, &MainWindow::SyncSelection);
  connect(list_, &FileListWidget::openRequested, this, [this] {
    if (idle_) OpenEntry();
  });
  connect(list_, &FileListWidget::parentRequested, this, [this] {
    if (idle_) GoToParent();
  });
  connect(list_, &FileListWidget::menuRequested, this, &MainWindow::ShowListMenu);
  connect(list_, &FileListWidget::dragRequested, this, &MainWindow::DragFilesOut);
  connect(header_, &HeaderStrip::pressed, this, &MainWindow::OnStripPressed);
  connect(status_, &StatusPanes::pressed, this, &MainWindow::OnStripPressed);

  list_->SetListFont(FontFromSettings(session_.settings.font));
  ReadIntlAndMeasure();
  BuildAccelerators();
  ApplyLanguage();
  LayOut();

  // Where it was last time; else as wide as the toolbar's contents, never
  // wider than the usual default. Always within the screen.
  const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(session_.settings.windowGeometry));
  if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(std::min(640, toolbar_->ContentWidth() + 20), 420);
  FitOnScreen(this);
  if (session_.settings.alwaysOnTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setAcceptDrops(true);
  list_->setFocus();
  UpdateTitle();
  RefreshView();
}

MainWindow::~MainWindow() {
  HelpViewer::Quit();
  ui_.SetSoundSettings(nullptr);
  ui_.SetBusyHost(nullptr);
  ui_.SetOwner(nullptr);
}

void MainWindow::SetUpDrives() {
  Settings& s = session_.settings;
  std::string problem;
  if (!InstallDrives(driveBay_, s.driveA, s.driveB, problem)) {
    driveProblem_ = problem;
    qWarning("kavornix: %s", problem.c_str());
  }
  DetectDriveTypes(driveSystem_);
  drives_ = DrivePresence::FromTypes(driveSystem_);
  // The current drive is one that exists: A: without drive B:, B: when only it exists.
  if (!drives_.b) s.floppy = 0;
  else if (!drives_.a) s.floppy = 1;
}

void MainWindow::BuildToolbar() {
  const Settings& s = session_.settings;
  toolbar_ = new ToolbarControl(this, ToolbarStrip(qApp->devicePixelRatio()), kCmdDragImage, 0, s.tbAlternateLook);
  toolbar_->setFixedHeight(30);
  const bool alt = s.tbAlternateBitmap;
  using T = ToolbarControl;
  auto push = [&](int command, int cell, int off, int gap) {
    toolbar_->AddButton(command, cell, T::kPush, T::kUp, gap, 0, 0, 0, off, 0);
  };
  push(kCmdNew, alt ? kCellNewAlt : kCellNew, -1, 0);
  push(kCmdOpen, alt ? kCellOpenAlt : kCellOpen, -1, 0);
  push(kCmdSave, alt ? kCellSaveAlt : kCellSave, alt ? kCellSaveAltOff : kCellSaveOff, 0);
  push(kCmdExtract, kCellExtract, kCellExtractOff, 5);
  push(kCmdInject, kCellInject, kCellInjectOff, 0);
  push(kCmdSelect, kCellSelect, kCellSelectOff, 0);
  if (drives_.a && drives_.b) {
    toolbar_->AddButton(kCmdDriveA, drives_.FiveAndAQuarter(0) ? kCellDriveA525 : kCellDriveA35, T::kRadio, T::kUp,
                        5, 0, kCmdDriveA, kCmdDriveB, -1, 0);
    toolbar_->AddButton(kCmdDriveB, drives_.FiveAndAQuarter(1) ? kCellDriveB525 : kCellDriveB35, T::kRadio, T::kUp,
                        0, 0, kCmdDriveA, kCmdDriveB, -1, 0);
  }
  push(kCmdReadDisk, kCellReadDisk, -1, 5);
  push(kCmdWriteDisk, kCellWriteDisk, kCellWriteDiskOff, 0);
  push(kCmdFormatWrite, kCellFormatWrite, kCellFormatWriteOff, 0);
  for (int command = kCmdSortName; command <= kCmdSortDate; ++command)
    toolbar_->AddButton(command, kCellSortName + (command - kCmdSortName), T::kRadio, T::kUp,
                        command == kCmdSortName ? 5 : 0, command == kCmdSortDate ? 5 : 0, kCmdSortName,
                        kCmdSortDate, -1, 0);

  labelCaption_ = new QLabel;
  labelCaption_->setObjectName("801");
  labelCaption_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont labelFont = labelCaption_->font();
  labelCaption_->setFont(labelFont);
  labelCaption_->setText(DialogText(CurrentLanguages().Dialog("TOOLBAR"), 801));
  toolbar_->AddControl(labelCaption_, labelCaption_->fontMetrics().horizontalAdvance(labelCaption_->text()) + 2, 5,
                       5, 20, 3);
  labelBox_ = new QLineEdit;
  labelBox_->setObjectName("152");
  labelBox_->setMaxLength(11);
  labelBox_->setValidator(new LabelValidator(labelBox_));
  toolbar_->AddControl(labelBox_, 135, 5, 5, 23, 0);
  labelBox_->installEventFilter(this);
  // Files dropped on the label box go to the window.
  labelBox_->setAcceptDrops(false);
  connect(labelBox_, &QLineEdit::textEdited, this, [this] { Dispatch(kCmdLabelBox); });

  connect(toolbar_, &ToolbarControl::commandPosted, this, [this](int command, int) { Dispatch(command); },
          Qt::QueuedConnection);
  connect(toolbar_, &ToolbarControl::menuSelected, this, &MainWindow::ShowCommandHelp, Qt::QueuedConnection);
}

void MainWindow::LayOut() {
  const Settings& s = session_.settings;
  toolbar_->setVisible(s.showToolBar);
  header_->setFixedHeight(header_->StripHeight());
  header_->setVisible(s.showTitleBar);
  status_->setFixedHeight(status_->BarHeight());
  status_->setVisible(s.showStatusBar);
}

QFont MainWindow::listFont() const { return list_->font(); }

void MainWindow::ReadIntlAndMeasure() {
  intl_ = HostSystem().Intl();
  const ListMeasures& m = list_->measures();
  header_->SetMeasures(m);
  // The list pictures on the window colour and on the selection colour.
  const QPalette& palette = list_->palette();
  list_->SetPictures(PictureRows(DrivesStrip(qApp->devicePixelRatio()), palette.color(QPalette::Base),
                                 palette.color(QPalette::Highlight)));
  RefreshView();
  update();
}

void MainWindow::RefreshView() {
  if (!list_) return;
  BuildFileList();
  UpdatePanes();
  const bool complete = image_->imagePresent;
  labelBox_->setEnabled(complete);
  std::string label;
  QString shown;
  if (image_->fileSystemReady && image_->GetVolumeLabel(label))
    shown = Q(OemToUtf8(TrimRight(label), image_->codePage)).toUpper();
  shownLabel_ = shown;
  const QSignalBlocker block(labelBox_);
  labelBox_->setText(shown);
}

void MainWindow::BuildFileList() {
  const QSignalBlocker block(list_);
  ++listGeneration_;
  list_->clear();
  entries_.clear();
  if (!image_->fileSystemReady || image_->ListCount() == 0) return;
  if (!image_->FillListEntries(session_.settings.sortDir, entries_)) {
    entries_.clear();
    return;
  }
  const QMimeDatabase mime;
  auto isDocument = [&](const std::string& ext) {
    return !mime.mimeTypeForFile("x." + Q(ext).toLower(), QMimeDatabase::MatchExtension).isDefault();
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ListEntry& e = entries_[i];
    if (e.rawName[0] == 0) {
      entries_.resize(i);
      break;
    }
    auto* line = new QListWidgetItem(Q(e.displayName));
    line->setData(kRoleEntry, static_cast<int>(i));
    line->setData(kRoleKind, static_cast<int>(KindOf(e, isDocument)));
    line->setData(kRoleSize, Q(SizeText(e, intl_)));
    line->setData(kRoleDateTime, Q(DateText(e.date, intl_) + "  " + TimeText(e.time, intl_)));
    list_->addItem(line);
  }
}

void MainWindow::UpdatePanes() {
  if (!image_->fileSystemReady) {
    status_->SetPanes({}, {}, {});
    return;
  }
  status_->SetPanes(Q(SizePaneText(*image_, intl_)), Q(CountPaneText(entries_, intl_)), Q(PathPaneText(*image_)));
}

void MainWindow::SyncSelection() {
  bool changed = false;
  for (int row = 0; row < list_->count(); ++row) {
    const int index = list_->item(row)->data(kRoleEntry).toInt();
    const std::uint16_t selected = list_->item(row)->isSelected() ? 1 : 0;
    if (entries_[index].selected != selected) {
      entries_[index].selected = selected;
      changed = true;
    }
  }
  if (changed) UpdatePanes();
}

bool MainWindow::AskSaveIfModified() {
  if (!modified_) return true;
  const Answer answer =
      ui_.Message(LoadText(kTxtSaveBeforeClosing), LoadText(kTxtKavornix2), Buttons::YesNoCancel, Icon::Question);
  if (answer == Answer::No) return true;
  if (answer != Answer::Yes) return false;
  return SaveImage();
}

bool MainWindow::RequireOpenImage() {
  if (image_->imagePresent) return true;
  MessageBoxId(ui_, kTxtImageFileRequired, 0, Buttons::Ok, Icon::None);
  return false;
}

void MainWindow::AdaptDriveToImage() {
  Settings& s = session_.settings;
  if (!s.useAdaptFlop) return;
  std::uint8_t drive = s.floppy;
  if (!ChooseDriveForImage(driveSystem_, *image_, !s.onlyStdFmt, true, drive)) return;
  s.floppy = drive;
  UpdateCheckMarks();
}

void MainWindow::SetModified() {
  modified_ = true;
  savedCount_ = writtenCount_ = 0;
  UpdateTitle();
}

void MainWindow::SetImageName(std::optional<QString> path) {
  if (!path) {
    imageState_ = ImageState::None;
    imageName_.clear();
  } else if (path->isEmpty()) {
    imageState_ = ImageState::Untitled;
    imageName_.clear();
  } else {
    imageState_ = ImageState::Named;
    imageName_ = *path;
    session_.recent.RecentAdd(S(*path));
  }
  UpdateTitle();
}

void MainWindow::UpdateTitle() {
  QString title;
  switch (imageState_) {
    case ImageState::None: title = TextId(kTxtKavornix); break;
    case ImageState::Untitled: title = TextId(kTxtTitleUntitled); break;
    case ImageState::Named: title = Q(FormatTextId(kTxtTitleWithFile, {S(imageName_)})); break;
  }
  if (modified_) title += '*';
  setWindowTitle(title);
  UpdateEnabling();
  RebuildRecentMenu();
}

void MainWindow::FollowNameSettings(ImageStore& image) const {
  image.codePage = session_.settings.codePage;
  image.longNames = session_.settings.longNames;
}

void MainWindow::EmptyImage() {
  image_->Clear();
  modified_ = false;
  savedCount_ = writtenCount_ = 0;
  SetImageName(std::nullopt);
  RefreshView();
}

void MainWindow::EnterBusy() {
  idle_ = false;
  toolbar_->setEnabled(false);
  menuBar()->clear();
  for (QMenu* menu : titleMenus_) menuBar()->addMenu(menu);
  iconProgressValue_ = 0;
}

void MainWindow::LeaveBusy() {
  idle_ = true;
  toolbar_->setEnabled(true);
  menuBar()->clear();
  for (QMenu* menu : mainMenus_) menuBar()->addMenu(menu);
  iconProgressValue_ = 999;
  setWindowIcon(normalIcon_);
}

void MainWindow::ShowIconProgress(std::uint32_t value) {
  iconProgressValue_ = value;
  if (idle_ || !isMinimized()) return;
  // The minimised window's picture carries the percentage.
  QPixmap picture = ListFilePicture(1.0);
  QPainter p(&picture);
  QFont font = p.font();
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(QPoint(0, 2), QPoint(35, 20)), Qt::AlignCenter, QStringLiteral("%1 %").arg(value));
  p.end();
  setWindowIcon(QIcon(picture));
}

void MainWindow::OnStripPressed(Qt::MouseButton button) {
  if (button == Qt::LeftButton) Dispatch(kCmdDragImage);
  else if (button == Qt::RightButton && idle_ && image_->imagePresent) Dispatch(kCmdImageInfo);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!idle_) {
    MessageBoxId(ui_, kTxtRunningFromFloppy, 0, Buttons::Ok, Icon::Warning);
    event->ignore();
    return;
  }
  if (!AskSaveIfModified()) {
    event->ignore();
    return;
  }
  SaveSettingsNow();
  HelpViewer::Quit();
  event->accept();
}

void MainWindow::SaveSettingsNow() {
  session_.settings.windowGeometry = saveGeometry().toBase64().toStdString();
  SaveSession(session_, HostSystem(), registration_);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fittedOnScreen_) return;
  fittedOnScreen_ = true;
  // Once shown, the window manager's frame is known: fit again with it.
  QTimer::singleShot(0, this, [this] { FitOnScreen(this); });
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && ui_.openProgress) {
    if (isMinimized()) {
      ui_.openProgress->hide();
    } else {
      ui_.openProgress->show();
      ui_.openProgress->TakeFocus();
    }
  }
  if (event->type() == QEvent::LocaleChange && list_) ReadIntlAndMeasure();
  QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == labelBox_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
      list_->setFocus();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace kvx::gui
