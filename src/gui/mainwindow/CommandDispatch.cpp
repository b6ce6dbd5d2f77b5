// Command dispatch: menus of the current language, the accelerator table,
// enabling and check marks, the status-bar help and the command handlers
// that live in the window itself.

#include "imagecheck/CheckCommand.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/MainWindow.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/ToolbarControl.h"
#include "shell/WindowHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>

#include <algorithm>

namespace kvx::gui {

namespace {

bool IsCheckable(int command) {
  return (command >= kCmdSortName && command <= kCmdSortDate) || command == kCmdDriveA || command == kCmdDriveB ||
         (command >= kCmdToolBar && command <= kCmdStatusBar) || command == kCmdAlwaysOnTop;
}

// Qt's own texts (standard buttons, file dialogs) in the language of the menus.
void LoadToolkitTranslation(const std::string& prefix) {
  static QTranslator* translator = nullptr;
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
  }
  const char* locale = prefix == "FRA" ? "fr" : prefix == "DEU" ? "de" : nullptr;
  if (!locale) return;
  auto* t = new QTranslator;
  if (t->load(QStringLiteral("qtbase_%1").arg(locale), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(t);
    translator = t;
  } else {
    delete t;
  }
}

}  // namespace

void MainWindow::BuildMenus() {
  menuBar()->clear();
  // A menu item may be the caller (Options switching the language): the old
  // menus go once the event loop is back.
  for (QMenu* menu : mainMenus_ + titleMenus_) menu->deleteLater();
  mainMenus_.clear();
  titleMenus_.clear();
  menuActions_.clear();
  exitAction_ = nullptr;

  Languages& languages = CurrentLanguages();
  const std::vector<MenuItem>* menu = languages.Menu("KAVORNXMENU");
  if (!menu) menu = Languages::Program().Menu("ENUKAVORNXMENU");
  auto fill = [&](auto& self, QMenu* into, const std::vector<MenuItem>& items) -> void {
    for (const MenuItem& item : items) {
      switch (item.kind) {
        case MenuItem::Kind::Separator: into->addSeparator(); break;
        case MenuItem::Kind::Popup: {
          QMenu* sub = into->addMenu(Q(item.text));
          self(self, sub, item.items);
          break;
        }
        case MenuItem::Kind::Title: break;
        case MenuItem::Kind::Command: {
          QAction* action = into->addAction(Q(item.text));
          action->setData(item.command);
          action->setCheckable(IsCheckable(item.command));
          const int command = item.command;
          connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
          menuActions_[command] = action;
          if (command == kCmdExit) exitAction_ = action;
          break;
        }
      }
    }
  };
  for (const MenuItem& top : menu ? *menu : std::vector<MenuItem>{}) {
    if (top.kind != MenuItem::Kind::Popup) continue;
    auto* popup = new QMenu(Q(top.text), this);
    fill(fill, popup, top.items);
    mainMenus_ << popup;
  }
  // Window managers keep the system menu to themselves: "Always on Top" joins the Option menu.
  if (mainMenus_.size() >= 4) {
    QMenu* option = mainMenus_[3];
    option->addSeparator();
    QAction* top = option->addAction(TextId(kTxtAlwaysOnTopItem));
    top->setData(kCmdAlwaysOnTop);
    top->setCheckable(true);
    connect(top, &QAction::triggered, this, [this] { Dispatch(kCmdAlwaysOnTop); });
    menuActions_[kCmdAlwaysOnTop] = top;
  }
  for (QMenu* popup : mainMenus_) {
    connect(popup, &QMenu::hovered, this, [this](QAction* action) {
      ShowCommandHelp(action->menu() ? 0 : action->data().toInt(), false);
    });
    connect(popup, &QMenu::aboutToHide, this, [this] { ShowCommandHelp(0, false); });
    for (QAction* action : popup->actions())
      if (QMenu* sub = action->menu()) connect(sub, &QMenu::hovered, this, [this](QAction* a) {
          ShowCommandHelp(a->data().toInt(), false);
        });
  }

  const std::vector<MenuItem>* titles = languages.Menu("KAVORNXMENULIG");
  if (titles)
    for (const MenuItem& item : *titles) titleMenus_ << new QMenu(Q(item.text), this);

  for (QMenu* popup : (idle_ ? mainMenus_ : titleMenus_)) menuBar()->addMenu(popup);
}

void MainWindow::BuildAccelerators() {
  for (const Accelerator& a : AcceleratorTable()) {
    QAction*& action = accelerators_[a.command];
    if (!action) {
      action = new QAction(this);
      action->setShortcutContext(Qt::WindowShortcut);
      const int command = a.command;
      connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
      addAction(action);
    }
    QList<QKeySequence> keys = action->shortcuts();
    keys << QKeySequence(a.key);
    action->setShortcuts(keys);
  }
}

QAction* MainWindow::MenuAction(int command) const {
  const auto it = menuActions_.find(command);
  return it == menuActions_.end() ? nullptr : it->second;
}

QAction* MainWindow::AcceleratorAction(int command) const {
  const auto it = accelerators_.find(command);
  return it == accelerators_.end() ? nullptr : it->second;
}

void MainWindow::ApplyLanguage() {
  LoadToolkitTranslation(CurrentLanguages().prefix());
  BuildMenus();
  if (QAction* a = MenuAction(kCmdDriveA)) a->setEnabled(drives_.a);
  if (QAction* b = MenuAction(kCmdDriveB)) b->setEnabled(drives_.b);
  labelCaption_->setText(DialogText(CurrentLanguages().Dialog("TOOLBAR"), 801));
  // The buttons and the label box tell what they do when the pointer rests on them.
  for (const ToolbarControl::Slot& slot : toolbar_->buttonSlots())
    if (slot.drawable) toolbar_->SetToolTip(slot.command, TextId(slot.command + 1000));
  labelBox_->setToolTip(TextId(kTxtHelpLabel));
  header_->SetTitles();
  UpdateCheckMarks();
  UpdateTitle();
  RefreshView();
  update();
}

void MainWindow::UpdateCheckMarks() {
  const Settings& s = session_.settings;
  auto check = [&](int command, bool on) {
    if (QAction* a = MenuAction(command)) a->setChecked(on);
  };
  for (int command : {kCmdDriveA, kCmdDriveB}) {
    const bool current = s.floppy == command - kCmdDriveA;
    check(command, current);
    toolbar_->SetState(command, current ? ToolbarControl::kDown : ToolbarControl::kUp);
  }
  for (int command = kCmdSortName; command <= kCmdSortDate; ++command) {
    const bool current = s.sortDir + 58 == command;
    check(command, current);
    toolbar_->SetState(command, current ? ToolbarControl::kDown : ToolbarControl::kUp);
  }
  check(kCmdAlwaysOnTop, s.alwaysOnTop);
  check(kCmdToolBar, s.showToolBar);
  check(kCmdTitleBar, s.showTitleBar);
  check(kCmdStatusBar, s.showStatusBar);
}

void MainWindow::UpdateEnabling() {
  const bool held = imageState_ != ImageState::None;
  for (int command : kImageCommands) {
    if (QAction* a = MenuAction(command)) a->setEnabled(held);
  }
  for (int command : kImageButtons)
    toolbar_->SetState(command, held ? ToolbarControl::kUp : ToolbarControl::kDisabled);
  // A key whose menu item is greyed issues nothing.
  for (auto& [command, action] : accelerators_) {
    QAction* item = MenuAction(command);
    action->setEnabled(!item || item->isEnabled());
  }
}

void MainWindow::RebuildRecentMenu() {
  QMenu* file = fileMenu();
  if (!file) return;
  for (QAction* action : file->actions()) {
    const int command = action->data().toInt();
    if (command >= kCmdRecentSeparator && command <= kCmdRecentLast) {
      file->removeAction(action);
      delete action;
    }
  }
  const auto items = session_.recent.RecentMenuItems();
  if (items.empty()) return;
  QAction* before = exitAction_;
  QList<QAction*> added;
  for (const RecentMenuItem& item : items) {
    QAction* action = nullptr;
    if (item.command == kCmdRecentSeparator) {
      action = new QAction(file);
      action->setSeparator(true);
    } else {
      // The leading "&n" is the access key; an '&' in the path is shown as it is.
      QString text = Q(item.text);
      text = text.left(1) + text.mid(1).replace('&', "&&");
      action = new QAction(text, file);
      const int command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    }
    action->setData(item.command);
    added << action;
  }
  file->insertActions(before, added);
}

void MainWindow::ShowCommandHelp(int command, bool separator) {
  if (command >= kCmdRecentFirst && command <= kCmdRecentLast) command = kCmdOpen;
  if (separator) status_->ShowHelp(QString());
  else if (command >= 100 && command <= 300) status_->ShowHelp(TextId(command + 1000));
  else status_->ShowPanes();
}

void MainWindow::SetDisplaySwitch(bool Settings::*member) {
  session_.settings.*member = !(session_.settings.*member);
  UpdateCheckMarks();
  LayOut();
}

void MainWindow::ToggleAlwaysOnTop() {
  session_.settings.alwaysOnTop = !session_.settings.alwaysOnTop;
  UpdateCheckMarks();
  const QRect place = geometry();
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, session_.settings.alwaysOnTop);
  setGeometry(place);
  if (shown) show();
}

bool MainWindow::Dispatch(int command) {
  // Always on Top works in both states; everything else waits for the end of the operation.
  if (command == kCmdAlwaysOnTop) {
    ToggleAlwaysOnTop();
    return true;
  }
  if (!idle_) return false;
  if (QAction* item = MenuAction(command); item && !item->isEnabled()) return false;
  Settings& s = session_.settings;
  switch (command) {
    case kCmdNew: NewImage(); return true;
    case kCmdOpen: OpenImage(); return true;
    case kCmdSave: SaveImage(); return true;
    case kCmdSaveAs: SaveImageAsCommand(); return true;
    case kCmdCloseImage: CloseImage(); return true;
    case kCmdExit: close(); return true;
    case kCmdDriveA:
    case kCmdDriveB:
      if ((command == kCmdDriveA && !drives_.a) || (command == kCmdDriveB && !drives_.b)) return false;
      s.floppy = static_cast<std::uint8_t>(command - kCmdDriveA);
      UpdateCheckMarks();
      return true;
    case kCmdSortName:
    case kCmdSortType:
    case kCmdSortSize:
    case kCmdSortDate:
      s.sortDir = static_cast<char>(command - 58);
      UpdateCheckMarks();
      RefreshView();
      return true;
    case kCmdToolBar: SetDisplaySwitch(&Settings::showToolBar); return true;
    case kCmdTitleBar: SetDisplaySwitch(&Settings::showTitleBar); return true;
    case kCmdStatusBar: SetDisplaySwitch(&Settings::showStatusBar); return true;
    case kCmdHelpIndex:
    case kCmdHelpButton: HelpViewer::Show(this); return true;
    case kCmdSaveSettingsNow: SaveSettingsNow(); return true;
    case kCmdFont: ChooseListFont(); return true;
    case kCmdAbout: ShowAbout(); return true;
    case kCmdImageInfo:
      if (!RequireOpenImage()) return true;
      ShowSplashOrInfo(true);
      return true;
    case kCmdSelect: SelectFiles(); return true;
    case kCmdExtract: ExtractSelection(true, s.askExtrMenu); return true;
    case kCmdInject: InjectFiles(); return true;
    case kCmdInjectDirectory: InjectDirectory(); return true;
    case kCmdCreateDirectory: CreateDirectory(); return true;
    case kCmdDeleteFile: DeleteFiles(); return true;
    case kCmdChangeLabel: ChangeLabel(); return true;
    case kCmdLabelBox: ApplyLabel(labelBox_->text()); return true;
    case kCmdPreferences: ShowOptions(); return true;
    case kCmdConfirmation: ShowConfirmation(); return true;
    case kCmdDragImage: DragImageOut(); return true;
    case kCmdSound: ShowSounds(); return true;
    case kCmdReadDisk: ReadFloppy(); return true;
    case kCmdWriteDisk: WriteFloppy(false); return true;
    case kCmdFormatWrite: WriteFloppy(true); return true;
    case kCmdCompareDisk: CompareFloppy(); return true;
    case kCmdChangeFormat: ChangeFormat(); return true;
    case kCmdCheckImage: CheckHeldImage(*this); return true;
    case kCmdDefragment:
      if (RequireOpenImage()) Rebuild(false, 0);
      return true;
    case kCmdBatch:
      RunBatchAssistant();
      return true;
    default:
      if (command >= kCmdRecentFirst && command <= kCmdRecentLast) {
        OpenRecent(command);
        return true;
      }
      return false;
  }
}

}  // namespace kvx::gui
