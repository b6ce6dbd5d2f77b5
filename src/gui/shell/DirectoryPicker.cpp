#include "shell/DirectoryPicker.h"

#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/NameDialog.h"
#include "shell/Pictures.h"
#include "shell/QtUserInterface.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx::gui {

namespace {

using Line = DirectoryPicker;

// Whether the picker can go into a directory.
bool Enterable(const QString& path) {
  return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// A line: its picture 4 (level + 1) pixels from the left, the name 20 pixels after it.
class DirectoryLineDelegate : public QStyledItemDelegate {
public:
  DirectoryLineDelegate(QObject* parent, const QImage& rows) : QStyledItemDelegate(parent), rows_(rows) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    p->save();
    p->fillRect(option.rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
    const int x = option.rect.left() + 4 * (index.data(Line::kRoleLevel).toInt() + 1);
    const int cell = index.data(Line::kRoleCode).toInt() - 5;
    const qreal ratio = rows_.devicePixelRatio();
    const QRectF source(16.0 * cell * ratio, selected ? 16 * ratio : 0, 16 * ratio, 16 * ratio);
    const int top = option.rect.top() + (option.rect.height() - 16) / 2;
    p->drawImage(QRectF(x, top, 16, 16), rows_, source);
    p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(option.rect.adjusted(x + 20 - option.rect.left(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int level = index.data(Line::kRoleLevel).toInt();
    return {4 * (level + 1) + 20 + option.fontMetrics.horizontalAdvance(index.data().toString()) + 4,
            std::max(18, option.fontMetrics.height() + 2)};
  }

private:
  QImage rows_;
};

}  // namespace

DirectoryPicker::DirectoryPicker(QtUserInterface& ui, QWidget* owner, const QString& start, bool allowMake)
    : QDialog(owner),
      ui_(ui),
      volumes_(UsableVolumes()),
      pathLine_(new QLabel(this)),
      volumeList_(new QComboBox(this)),
      directoryList_(new QListWidget(this)) {
  setObjectName("IDD_DDLIST");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("IDD_DDLIST");
  if (texts) setWindowTitle(Q(texts->caption));

  pathLine_->setObjectName("1099");
  pathLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pathLine_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  // A long path does not widen the dialog; its tooltip holds it whole.
  pathLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  volumeList_->setObjectName("100");
  directoryList_->setObjectName("101");
  const QImage strip = DrivesStrip(devicePixelRatioF());
  directoryList_->setItemDelegate(new DirectoryLineDelegate(
      directoryList_, PictureRows(strip, palette().color(QPalette::Base), palette().color(QPalette::Highlight))));
  directoryList_->setMinimumHeight(fontMetrics().height() * 12);
  directoryList_->installEventFilter(this);
  for (const HostVolume& v : volumes_)
    volumeList_->addItem(StripCell(strip, static_cast<int>(v.kind)), v.label.isEmpty() ? v.root : v.root + "  " + v.label);

  auto* volumesLabel = new QLabel(DialogText(texts, "label.100"), this);
  volumesLabel->setBuddy(volumeList_);
  auto* directoriesLabel = new QLabel(DialogText(texts, "label.101"), this);
  directoriesLabel->setBuddy(directoryList_);
  auto* left = new QVBoxLayout;
  left->addWidget(pathLine_);
  left->addWidget(volumesLabel);
  left->addWidget(volumeList_);
  left->addWidget(directoriesLabel);
  left->addWidget(directoryList_, 1);

  auto* right = new QVBoxLayout;
  auto button = [&](int id) {
    QPushButton* b = DialogButton(this, texts, id);
    right->addWidget(b);
    return b;
  };
  QPushButton* ok = button(1);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(button(2), &QPushButton::clicked, this, &QDialog::reject);
  QPushButton* make = button(656);
  make->setVisible(allowMake);
  connect(make, &QPushButton::clicked, this, &DirectoryPicker::MakeDirectory);
  // No connection dialog for network drives here: mounted shares are volumes.
  button(658)->hide();
  right->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right);

  connect(volumeList_, &QComboBox::activated, this, &DirectoryPicker::ChooseVolume);
  connect(directoryList_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { OpenLine(directoryList_->row(item)); });

  current_ = start.isEmpty() ? QDir::homePath() : QDir::cleanPath(QDir::home().absoluteFilePath(start));
  FillDirectories();
  ShowVolumeOf(current_);
  directoryList_->setFocus();
}

bool DirectoryPicker::Enter(const QString& path) {
  if (!Enterable(path)) return false;
  current_ = QDir::cleanPath(path);
  FillDirectories();
  ShowVolumeOf(current_);
  return true;
}

void DirectoryPicker::FillDirectories() {
  // A directory that went away gives way to its nearest ancestor still there.
  while (!Enterable(current_) && current_ != "/") current_ = QFileInfo(current_).path();
  if (!Enterable(current_)) current_ = QDir::homePath();
  pathLine_->setText(current_);
  pathLine_->setToolTip(current_);

  directoryList_->setUpdatesEnabled(false);
  directoryList_->clear();
  const QStringList parts = current_.split('/', Qt::SkipEmptyParts);
  auto add = [&](const QString& text, int level, int code) {
    auto* line = new QListWidgetItem(text, directoryList_);
    line->setData(kRoleLevel, level);
    line->setData(kRoleCode, code);
  };
  add("/", 0, parts.isEmpty() ? kCurrent : kAncestor);
  for (int i = 0; i < parts.size(); ++i) add(parts[i], i + 1, i + 1 == parts.size() ? kCurrent : kAncestor);
  const QStringList subdirectories =
      QDir(current_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QString& name : subdirectories) add(name, static_cast<int>(parts.size()) + 1, kSubdirectory);
  directoryList_->setUpdatesEnabled(true);

  // The parent of the current directory at the top, the current one chosen.
  const int currentRow = static_cast<int>(parts.size());
  directoryList_->scrollToItem(directoryList_->item(std::max(0, currentRow - 1)), QAbstractItemView::PositionAtTop);
  directoryList_->setCurrentRow(currentRow);
}

void DirectoryPicker::ShowVolumeOf(const QString& path) {
  const QSignalBlocker block(volumeList_);
  volumeList_->setCurrentIndex(VolumeFor(volumes_, path));
}

void DirectoryPicker::OpenLine(int row) {
  QListWidgetItem* line = directoryList_->item(row);
  if (!line) return;
  const int code = line->data(kRoleCode).toInt();
  if (code == kCurrent) return;
  QString target;
  if (code == kAncestor) {
    const QStringList parts = current_.split('/', Qt::SkipEmptyParts);
    target = "/" + parts.mid(0, line->data(kRoleLevel).toInt()).join('/');
  } else {
    target = QDir(current_).filePath(line->text());
  }
  // One that cannot be entered keeps the list where it is; one that vanished leaves it.
  if (!Enter(target) && !QFileInfo::exists(target)) FillDirectories();
}

void DirectoryPicker::ChooseVolume(int index) {
  if (index < 0 || index >= static_cast<int>(volumes_.size())) return;
  if (!Enter(volumes_[index].root)) ShowVolumeOf(current_);
  directoryList_->scrollToTop();
}

void DirectoryPicker::MakeDirectory() {
  NameDialog dialog(this, "CREATEDIRBOX", kHostDirectoryName, QString());
  if (ui_.RunModal(dialog) != QDialog::Accepted || dialog.text().trimmed().isEmpty()) return;
  const QString name = dialog.text();
  const QString path = QDir(current_).filePath(name);
  if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
    const int error = errno;
    ui_.Message(FormatTextId(kTxtCannotCreateDirectory, {S(name)}) + "\n" + std::strerror(error), "", Buttons::Ok,
                Icon::Warning);
    FillDirectories();
    return;
  }
  if (!Enter(path)) FillDirectories();
}

bool DirectoryPicker::eventFilter(QObject* watched, QEvent* event) {
  // Enter opens the line under the cursor; on the current directory's own line it chooses it.
  if (watched == directoryList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QListWidgetItem* line = directoryList_->currentItem();
      if (line && line->data(kRoleCode).toInt() == kCurrent) accept();
      else OpenLine(directoryList_->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool PickDirectory(QtUserInterface& ui, QWidget* owner, QString& path, bool allowMake) {
  DirectoryPicker picker(ui, owner, path, allowMake);
  if (ui.RunModal(picker) != QDialog::Accepted) return false;
  path = picker.directory();
  return true;
}

}  // namespace kvx::gui
