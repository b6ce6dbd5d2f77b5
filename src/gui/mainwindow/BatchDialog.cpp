#include "mainwindow/BatchDialog.h"

#include "batch/ListFileOffer.h"
#include "image/FormatTable.h"
#include "mainwindow/FormatDialog.h"
#include "shell/DialogButtons.h"
#include "shell/DirectoryPicker.h"
#include "shell/FileDialogs.h"
#include "shell/Languages.h"
#include "shell/NumberFormat.h"
#include "shell/PathUtils.h"
#include "shell/QtUserInterface.h"
#include "shell/Settings.h"
#include "shell/SweepSelect.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace kvx::gui {

namespace {

enum Source : int { kFloppies = 0, kImages = 1, kDirectory = 2 };

// How the shortened list file name is shown.
constexpr std::size_t kListNameLength = 23;

const DialogTexts* Texts() { return CurrentLanguages().DialogWithFallback("BATCH"); }

QLabel* Label(QWidget* parent, const QString& text, int id = 0) {
  auto* label = new QLabel(text, parent);
  if (id != 0) label->setObjectName(QString::number(id));
  return label;
}

QLineEdit* Edit(QWidget* parent, int id, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::number(id));
  return edit;
}

template <typename Button>
Button* Named(QWidget* parent, int id) {
  auto* button = new Button(DialogText(Texts(), id), parent);
  button->setObjectName(QString::number(id));
  return button;
}

// An unsigned number typed in a field; letters count as 0.
std::uint16_t Number(const QLineEdit* edit) {
  bool ok = false;
  const unsigned value = edit->text().trimmed().toUInt(&ok);
  return ok ? static_cast<std::uint16_t>(std::min(value, 65535u)) : 0;
}

std::string TrimmedText(const QLineEdit* edit) { return TrimRight(S(edit->text())); }

}  // namespace

BatchDialog::BatchDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings, BatchDirectories directories,
                         BatchSetup& setup)
    : ScrollingDialog(owner), ui_(ui), settings_(settings), directories_(directories), setup_(setup) {
  setObjectName("BATCH");
  const DialogTexts* texts = Texts();
  if (texts) setWindowTitle(Q(texts->caption));

  auto* columns = new QHBoxLayout;
  columns->addWidget(SourcePages(), 1);
  columns->addWidget(Destinations(), 1);
  body()->addLayout(columns);
  QDialogButtonBox* buttons = DialogButtons(this, texts, kBatchHelpTopic);
  ok_ = buttons->findChild<QPushButton*>("1");
  SetButtons(buttons);

  // As the dialog opens: source floppies, drives as the settings say, one
  // floppy and one copy, the 1.44 MB format, no destination.
  Control<QLineEdit>(2104)->setText(Q(settings.pathExtract));
  Control<QAbstractButton>(settings.floppy == 1 ? 2084 : 2083)->setChecked(true);
  Control<QAbstractButton>(settings.floppy == 1 ? 2109 : 2108)->setChecked(true);
  Control<QAbstractButton>(2103)->setChecked(true);
  ShowSource(kFloppies);
  ShowFormat();
  ShowImages();
  UpdateOk();
}

QWidget* BatchDialog::SourcePages() {
  const DialogTexts* texts = Texts();
  auto* source = new QGroupBox(DialogText(texts, "group.source"), bodyWidget());
  auto* column = new QVBoxLayout(source);
  sources_ = new QButtonGroup(this);
  for (int id : {2074, 2075, 2076}) {
    auto* radio = Named<QRadioButton>(source, id);
    sources_->addButton(radio, id - 2074);
    column->addWidget(radio);
  }
  connect(sources_, &QButtonGroup::idClicked, this, &BatchDialog::ShowSource);
  pages_ = new QStackedWidget(source);
  column->addWidget(pages_, 1);

  // A set of floppies: how many, in which drive.
  auto* floppies = new QGroupBox(DialogText(texts, 2077), pages_);
  floppies->setObjectName("2077");
  auto* grid = new QGridLayout(floppies);
  grid->addWidget(Edit(floppies, 2080, "1"), 0, 0);
  grid->addWidget(Label(floppies, DialogText(texts, 2081), 2081), 0, 1, 1, 2);
  grid->addWidget(Label(floppies, DialogText(texts, 2082), 2082), 1, 0);
  auto* drives = new QButtonGroup(floppies);
  for (int id : {2083, 2084}) {
    auto* radio = Named<QRadioButton>(floppies, id);
    drives->addButton(radio);
    grid->addWidget(radio, 1, id - 2082);
  }
  grid->setRowStretch(2, 1);
  pages_->addWidget(floppies);

  // A set of image files: the list, a list file's comment.
  auto* images = new QGroupBox(DialogText(texts, 2078), pages_);
  images->setObjectName("2078");
  grid = new QGridLayout(images);
  images_ = new QListWidget(images);
  images_->setObjectName("2092");
  images_->setSelectionMode(QAbstractItemView::MultiSelection);
  new SweepSelect(images_, false);
  grid->addWidget(images_, 0, 0, 4, 1);
  QPushButton* open = Named<QPushButton>(images, 2093);
  QPushButton* add = Named<QPushButton>(images, 2094);
  QPushButton* remove = Named<QPushButton>(images, 2095);
  grid->addWidget(open, 0, 1);
  grid->addWidget(add, 1, 1);
  grid->addWidget(remove, 2, 1);
  comment_ = new QPlainTextEdit(images);
  comment_->setObjectName("2096");
  comment_->setReadOnly(true);
  comment_->setMaximumHeight(comment_->fontMetrics().height() * 4);
  grid->addWidget(comment_, 4, 0, 1, 2);
  connect(open, &QPushButton::clicked, this, &BatchDialog::OpenList);
  connect(add, &QPushButton::clicked, this, &BatchDialog::AddImages);
  connect(remove, &QPushButton::clicked, this, &BatchDialog::RemoveImages);
  pages_->addWidget(images);

  // A directory packed into images.
  auto* directory = new QGroupBox(DialogText(texts, 2079), pages_);
  directory->setObjectName("2079");
  grid = new QGridLayout(directory);
  grid->addWidget(Edit(directory, 2085), 0, 0, 1, 2);
  QPushButton* browse = Named<QPushButton>(directory, 2086);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(Named<QCheckBox>(directory, 2087), 1, 0, 1, 3);
  grid->addWidget(Edit(directory, 2088), 2, 0);
  grid->addWidget(Label(directory, DialogText(texts, 2089), 2089), 2, 1, 1, 2);
  grid->addWidget(Label(directory, DialogText(texts, 2111), 2111), 3, 0);
  grid->addWidget(Label(directory, QString(), 2090), 3, 1);
  QPushButton* change = Named<QPushButton>(directory, 2091);
  grid->addWidget(change, 3, 2);
  grid->setRowStretch(4, 1);
  connect(browse, &QPushButton::clicked, this, &BatchDialog::BrowseInjectDirectory);
  connect(change, &QPushButton::clicked, this, &BatchDialog::ChooseFormat);
  pages_->addWidget(directory);
  return source;
}

QWidget* BatchDialog::Destinations() {
  const DialogTexts* texts = Texts();
  auto* destination = new QGroupBox(DialogText(texts, "group.destination"), bodyWidget());
  auto* column = new QVBoxLayout(destination);
  auto group = [&](int checkBox, const char* title) {
    auto* box = Named<QCheckBox>(destination, checkBox);
    connect(box, &QCheckBox::toggled, this, &BatchDialog::UpdateOk);
    column->addWidget(box);
    auto* frame = new QGroupBox(DialogText(texts, title), destination);
    column->addWidget(frame);
    return new QGridLayout(frame);
  };
  // Typing into a field or pressing a button of a group ticks its destination.
  auto ticks = [this](QWidget* control, int checkBox) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
      connect(edit, &QLineEdit::textEdited, this, [this, checkBox] { Tick(checkBox); });
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      connect(button, &QAbstractButton::clicked, this, [this, checkBox] { Tick(checkBox); });
  };

  QGridLayout* grid = group(2097, "group.dest_floppies");
  QWidget* frame = grid->parentWidget();
  QLineEdit* copies = Edit(frame, 2100, "1");
  // The labels' mnemonics lead to their fields.
  QLabel* copiesLabel = Label(frame, DialogText(texts, "label.2100"));
  copiesLabel->setBuddy(copies);
  grid->addWidget(copiesLabel, 0, 0);
  grid->addWidget(copies, 0, 1, 1, 2);
  auto* format = Named<QCheckBox>(frame, 2107);
  grid->addWidget(format, 1, 0, 1, 3);
  QLabel* driveLabel = Label(frame, DialogText(texts, "label.2108"));
  grid->addWidget(driveLabel, 2, 0);
  auto* drives = new QButtonGroup(frame);
  for (int id : {2108, 2109}) {
    auto* radio = Named<QRadioButton>(frame, id);
    if (id == 2108) driveLabel->setBuddy(radio);
    drives->addButton(radio);
    grid->addWidget(radio, 2, id - 2107);
    ticks(radio, 2097);
  }
  ticks(copies, 2097);
  ticks(format, 2097);

  grid = group(2098, "group.dest_images");
  frame = grid->parentWidget();
  QLineEdit* name = Edit(frame, 2101);
  QPushButton* browse = Named<QPushButton>(frame, 2110);
  listName_ = Label(frame, QString(), 2112);
  QPushButton* list = Named<QPushButton>(frame, 2106);
  grid->addWidget(name, 0, 0);
  grid->addWidget(browse, 0, 1);
  grid->addWidget(listName_, 1, 0);
  grid->addWidget(list, 1, 1);
  grid->setColumnStretch(0, 1);
  for (QWidget* control : std::initializer_list<QWidget*>{name, browse, list}) ticks(control, 2098);
  connect(browse, &QPushButton::clicked, this, &BatchDialog::BrowseImageSet);
  connect(list, &QPushButton::clicked, this, &BatchDialog::ChooseListFile);

  grid = group(2099, "group.dest_extraction");
  frame = grid->parentWidget();
  QLineEdit* target = Edit(frame, 2104);
  browse = Named<QPushButton>(frame, 2102);
  auto* increment = Named<QCheckBox>(frame, 2103);
  grid->addWidget(target, 0, 0);
  grid->addWidget(browse, 0, 1);
  grid->addWidget(increment, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  for (QWidget* control : std::initializer_list<QWidget*>{target, browse, increment}) ticks(control, 2099);
  connect(browse, &QPushButton::clicked, this, &BatchDialog::BrowseExtraction);
  column->addStretch(1);
  return destination;
}

void BatchDialog::ShowSource(int source) {
  sources_->button(source)->setChecked(true);
  pages_->setCurrentIndex(source);
}

void BatchDialog::ShowImages() {
  images_->clear();
  for (const ImageFileEntry& entry : setup_.images.entries()) images_->addItem(Q(entry.name));
  comment_->setPlainText(Q(setup_.images.comment().value_or("")));
  Control<QPushButton>(2095)->setEnabled(!setup_.images.empty());
}

void BatchDialog::ShowFormat() {
  Control<QLabel>(2090)->setText(Q(FormatSize(ParametersForRow(formatRow_).ImageBytes())));
}

void BatchDialog::UpdateOk() {
  ok_->setEnabled(Control<QCheckBox>(2097)->isChecked() || Control<QCheckBox>(2098)->isChecked() ||
                  Control<QCheckBox>(2099)->isChecked());
}

void BatchDialog::Tick(int checkBox) { Control<QCheckBox>(checkBox)->setChecked(true); }

bool BatchDialog::LoadGivenList(const QString& path) {
  const bool loaded = LoadOfferedList(S(path), setup_);
  directories_.listFile = Q(DirectoryPart(S(QFileInfo(path).absoluteFilePath())));
  if (directories_.image.isEmpty()) directories_.image = directories_.listFile;
  ShowSource(kImages);
  ShowImages();
  return loaded;
}

void BatchDialog::OpenList() {
  const QString start = directories_.listFile.isEmpty() ? directories_.image : directories_.listFile;
  const QString path = ui_.AskOpenFileName(FileDialogFilter(kTxtFilterListFiles), start, QString());
  if (path.isEmpty()) return;
  setup_.images.LoadListFile(S(path), false);
  directories_.listFile = Q(DirectoryPart(S(path)));
  if (directories_.image.isEmpty()) directories_.image = directories_.listFile;
  ShowImages();
}

void BatchDialog::AddImages() {
  bool increment = true;
  const QStringList paths = AskImageFiles(ui_, directories_.image, increment);
  if (paths.isEmpty()) return;
  directories_.image = Q(DirectoryPart(S(paths.first())));
  for (const QString& path : paths) setup_.images.AddImageSeries(S(path), increment);
  ShowImages();
}

void BatchDialog::RemoveImages() {
  std::vector<std::size_t> selected;
  for (int row = 0; row < images_->count(); ++row)
    if (images_->item(row)->isSelected()) selected.push_back(static_cast<std::size_t>(row));
  setup_.images.RemoveSelected(selected);
  ShowImages();
}

void BatchDialog::BrowseInjectDirectory() {
  QLineEdit* field = Control<QLineEdit>(2085);
  QString path = field->text().trimmed();
  if (path.isEmpty()) path = directories_.inject;
  if (PickDirectory(ui_, this, path, false)) field->setText(path);
}

void BatchDialog::ChooseFormat() {
  FormatDialog dialog(this, settings_.onlyStdFmt);
  if (ui_.RunModal(dialog) != QDialog::Accepted || dialog.ChosenRow() == FormatDialog::kNoFormat) return;
  formatRow_ = static_cast<std::size_t>(dialog.ChosenRow());
  ShowFormat();
}

void BatchDialog::BrowseImageSet() {
  QLineEdit* field = Control<QLineEdit>(2101);
  const QString path = ui_.AskSaveFileName(FileDialogFilter(kTxtFilterImaFiles), directories_.image, field->text());
  if (path.isEmpty()) return;
  directories_.image = Q(DirectoryPart(S(path)));
  field->setText(path);
}

void BatchDialog::ChooseListFile() {
  // Where the last list went; else beside the images of the set.
  QString start = directories_.listFile;
  if (start.isEmpty()) start = Q(DirectoryPart(TrimmedText(Control<QLineEdit>(2101))));
  if (start.isEmpty()) start = directories_.image;
  QString path;
  QString comment = Q(setup_.imageSet.comment.value_or(""));
  if (!AskListFileToWrite(ui_, start, path, comment)) return;
  directories_.listFile = Q(DirectoryPart(S(path)));
  if (directories_.image.isEmpty()) directories_.image = directories_.listFile;
  setup_.imageSet.listFile = S(path);
  setup_.imageSet.comment = comment.isEmpty() ? std::nullopt : std::optional<std::string>(S(comment));
  setup_.imageSet.replaceListFile = true;
  listName_->setText(Q(ShortenPath(S(path), kListNameLength)));
  listName_->setToolTip(path);
}

void BatchDialog::BrowseExtraction() {
  QLineEdit* field = Control<QLineEdit>(2104);
  QString path = field->text().trimmed();
  if (PickDirectory(ui_, this, path, true)) field->setText(path);
}

void BatchDialog::accept() {
  BatchSetup& s = setup_;
  s.toImages = Control<QCheckBox>(2098)->isChecked();
  s.toExtraction = Control<QCheckBox>(2099)->isChecked();
  s.toFloppies = Control<QCheckBox>(2097)->isChecked();

  auto refuse = [this](int text, QWidget* focus) {
    ui_.Message(LoadText(text), "", Buttons::Ok, Icon::Error);
    focus->setFocus();
  };
  switch (sources_->checkedId()) {
    case kFloppies:
      s.source = BatchSourceKind::Floppies;
      s.floppies.count = Number(Control<QLineEdit>(2080));
      s.floppies.drive = Control<QAbstractButton>(2084)->isChecked() ? 1 : 0;
      break;
    case kImages:
      s.source = BatchSourceKind::Images;
      if (s.images.empty()) return refuse(kTxtNeedsSourceImages, Control<QWidget>(2094));
      break;
    default:
      s.source = BatchSourceKind::Directory;
      s.directory.root = TrimmedText(Control<QLineEdit>(2085));
      if (s.directory.root.empty()) return refuse(kTxtNeedsInjectDirectory, Control<QWidget>(2085));
      s.directory.increment = Control<QAbstractButton>(2087)->isChecked();
      s.directory.maxIncrements = Number(Control<QLineEdit>(2088));
      s.directory.formatRow = formatRow_;
      break;
  }
  s.floppySet.copies = Number(Control<QLineEdit>(2100));
  s.floppySet.format = Control<QAbstractButton>(2107)->isChecked();
  s.floppySet.drive = Control<QAbstractButton>(2109)->isChecked() ? 1 : 0;
  s.imageSet.fileName = TrimmedText(Control<QLineEdit>(2101));
  if (s.imageSet.fileName.empty() && s.toImages) return refuse(kTxtFillImageSetName, Control<QWidget>(2101));
  s.extraction.increment = Control<QAbstractButton>(2103)->isChecked();
  s.extraction.directory = TrimmedText(Control<QLineEdit>(2104));
  s.options = BatchOptionsFrom(settings_);
  ScrollingDialog::accept();
}

}  // namespace kvx::gui
