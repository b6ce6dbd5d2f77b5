// The file list's own commands: opening a line (enter a directory, launch a
// file), the parent directory, the context menu and the list font.

#include "image/Extract.h"
#include "image/HostNames.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/ListLineText.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ViewerCommand.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace kvx::gui {

void MainWindow::OpenEntry() {
  if (list_->count() == 0) return;
  QListWidgetItem* line = list_->currentItem();
  if (!line) return;
  const ListEntry entry = entries_[line->data(kRoleEntry).toInt()];
  const int kind = line->data(kRoleKind).toInt();
  if (kind == kKindParent || kind == kKindDirectory) {
    if (image_->ChangeDirectory(DirectoryMove::Enter, entry.nodeIndex)) RefreshView();
    SyncSelection();
    return;
  }
  const Settings& s = session_.settings;
  if (kind == kKindOther && s.defaultViewer.empty()) return;
  if (kind != kKindOther && kind != kKindProgram && kind != kKindDocument) return;
  if (s.askExtrLaunch && !ShowExtractDialog()) return;

  // The one-file step of extraction: it asks before replacing a host file and
  // reports a failure itself.
  const std::string target = ExtractionDirectory();
  TransferRun run{ui_};
  bool ask = s.overwriteExtract;
  if (!ExtractItem(run, *image_, entry, target, ExtractMethod::None, ask, s.overwriteExtract)) return;
  const std::string hostPath = JoinPath(target, HostNameFor(entry.hostName));
  bool started = false;
  if (kind == kKindOther) {
    // The viewer's own command line, split into arguments, then the file: no shell.
    QStringList arguments = SplitViewerCommand(Q(s.defaultViewer));
    if (arguments.isEmpty()) return;
    const QString program = arguments.takeFirst();
    arguments << Q(hostPath);
    started = ui_.StartProgram(program, arguments);
  } else {
    started = ui_.OpenWithDesktop(Q(hostPath));
  }
  if (!started) MessageBoxFormat(ui_, kTxtNoProgramFor, 0, Buttons::Ok, Icon::Warning, hostPath);
}

void MainWindow::GoToParent() {
  // The root has no parent: nothing happens there.
  if (!image_->fileSystemReady || !image_->ChangeDirectory(DirectoryMove::Parent)) return;
  RefreshView();
  SyncSelection();
}

QMenu* MainWindow::BuildListMenu(int row) {
  auto* menu = new QMenu(this);
  menu->setObjectName("ListMenu");
  auto add = [&](int command) {
    if (QAction* action = MenuAction(command)) menu->addAction(action);
  };
  QListWidgetItem* line = list_->item(row);
  if (!line) {
    add(kCmdInject);
    add(kCmdInjectDirectory);
    add(kCmdCreateDirectory);
    return menu;
  }
  QAction* open = menu->addAction(TextId(kTxtOpenItem));
  open->setData(kCmdFileList);
  connect(open, &QAction::triggered, this, [this, row] {
    list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    OpenEntry();
  });
  menu->setDefaultAction(open);
  // The parent line is never extracted or deleted.
  if (line->data(kRoleKind).toInt() != kKindParent) {
    menu->addSeparator();
    add(kCmdExtract);
    add(kCmdDeleteFile);
  }
  return menu;
}

void MainWindow::ShowListMenu(int row, QPoint globalPos) {
  if (!idle_ || !image_->imagePresent) return;
  if (QListWidgetItem* line = list_->item(row)) {
    // A line outside the selection becomes the selection, as file managers do.
    if (!line->isSelected()) {
      list_->clearSelection();
      line->setSelected(true);
    }
    list_->setCurrentItem(line, QItemSelectionModel::NoUpdate);
    SyncSelection();
  }
  const std::unique_ptr<QMenu> menu(BuildListMenu(row));
  menu->exec(globalPos);
}

void MainWindow::ChooseListFont() {
  QFont font = list_->font();
  if (!ui_.AskFont(font)) return;
  list_->SetListFont(font);
  FontDescription& d = session_.settings.font;
  d.faceName = S(font.family()).substr(0, 31);
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  d.height = static_cast<std::int16_t>(-pixels);
  d.italic = font.italic() ? 1 : 0;
  d.weight = static_cast<std::int16_t>(font.weight());
  ReadIntlAndMeasure();
}

}  // namespace kvx::gui
