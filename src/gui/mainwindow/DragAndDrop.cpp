// Drag and drop with the desktop, in text/uri-list: files dropped on the
// window, the selected files dragged out of the list, and the image's own
// file dragged out from the toolbar, the column titles or the status bar.

#include "batch/ListFileOffer.h"
#include "image/Extract.h"
#include "image/HostNames.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileDecoder.h"
#include "mainwindow/MainWindow.h"
#include "shell/DragStartWatch.h"
#include "shell/PathUtils.h"
#include "shell/Pictures.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/UrlsOnRequest.h"
#include "shell/WindowHelpers.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QTimer>

namespace kvx::gui {

namespace {

// A file the image readers take: a boot sector near its start, or a container.
bool IsImageFile(const QString& path) {
  const std::string file = S(path);
  return FindBootSector(file).found || IsImageContainer(file);
}

bool NamesListFile(const QString& path) { return path.endsWith(".KVL", Qt::CaseInsensitive); }

}  // namespace

bool MainWindow::TakesDrop(const QDropEvent* event) const {
  // Nothing is taken while an operation runs, nor from the window itself.
  return idle_ && !event->source() && event->mimeData()->hasUrls();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakesDrop(event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!TakesDrop(event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The source is told at once; the drop is handled once it has been.
  QTimer::singleShot(0, this, [this, urls = event->mimeData()->urls()] { AcceptDrop(urls); });
}

void MainWindow::AcceptDrop(const QList<QUrl>& urls) {
  if (!idle_ || urls.isEmpty()) return;
  QStringList paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) {
      MessageBoxFormat(ui_, kTxtOnlyLocalFiles, 0, Buttons::Ok, Icon::Warning, S(url.toDisplayString()));
      return;
    }
    paths << QFileInfo(url.toLocalFile()).absoluteFilePath();
  }
  const bool held = imageState_ != ImageState::None;
  if (paths.size() == 1 || !held) {
    const QString& first = paths.first();
    if (IsImageFile(first)) {
      if (AskSaveIfModified()) OpenFile(first, false);
      return;
    }
    if (OfferAsListFile(S(first)) && (!held || NamesListFile(first))) {
      const ListOffer offer = RunBatchAssistant(first);
      if (offer != ListOffer::NoImages) return;
      if (!held) {
        MessageBoxFormat(ui_, kTxtErrorReadingFile, 0, Buttons::Ok, Icon::Error, S(first));
        return;
      }
    } else if (!held) {
      // Nothing to inject into: why the file does not open.
      OpenFile(first, false);
      return;
    }
  }
  InjectPaths(paths, session_.settings.askInjDrop);
}

void MainWindow::StartDrag(QMimeData* data, bool severalFiles) {
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const qreal ratio = devicePixelRatioF();
  drag->setDragCursor(DragCursor(severalFiles ? DragCursorKind::Multiple : DragCursorKind::Single, ratio),
                      Qt::CopyAction);
  drag->setDragCursor(DragCursor(DragCursorKind::NotAllowed, ratio), Qt::IgnoreAction);
  // The platform ends the drag object once the target is done with its data.
  ui_.RunDrag(drag);
}

void MainWindow::DragFilesOut() {
  if (!idle_ || !image_->imagePresent || entries_.empty()) return;
  SyncSelection();
  // Directories are not dragged.
  const auto files = std::count_if(entries_.begin(), entries_.end(),
                                   [](const ListEntry& e) { return e.selected && !e.isDirectory; });
  if (files == 0) return;
  StartDrag(new UrlsOnRequest([this, entries = entries_, generation = listGeneration_] {
              return ExtractForDrag(entries, generation);
            }),
            files > 1);
}

QList<QUrl> MainWindow::ExtractForDrag(std::vector<ListEntry> entries, unsigned generation) {
  // The list the drag began on must still be the one shown.
  if (!idle_ || generation != listGeneration_) return {};
  const Settings& s = session_.settings;
  if (s.askExtrDrop && !ShowExtractDialog()) return {};
  const std::string target = ExtractionDirectory();
  if (!ExtractEntries(ui_, *image_, entries, target, ExtractMethod::None, s.methExtr, s.overwriteExtract).ran)
    return {};
  // Every selected file that is there now, including one the person chose
  // not to replace; a file that could not be written is left out.
  QList<QUrl> urls;
  for (const ListEntry& e : entries) {
    if (!e.selected || e.isDirectory) continue;
    const QFileInfo file(Q(JoinPath(target, HostNameFor(e.hostName))));
    if (file.isFile()) urls << QUrl::fromLocalFile(file.absoluteFilePath());
  }
  return urls;
}

void MainWindow::DragImageOut() {
  DragStartWatch::Start(this, QCursor::pos(), [this] {
    if (!idle_ || !image_->imagePresent) return;
    StartDrag(new UrlsOnRequest([this] { return SavedImageUrls(); }), false);
  });
}

QList<QUrl> MainWindow::SavedImageUrls() {
  if (!idle_ || !image_->imagePresent) return {};
  if ((modified_ || imageState_ != ImageState::Named) && !SaveImage()) return {};
  return {QUrl::fromLocalFile(imageName_)};
}

}  // namespace kvx::gui
