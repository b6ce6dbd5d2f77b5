#include "mainwindow/InfoDialogs.h"

#include "image/FatVolume.h"
#include "mainwindow/Commands.h"
#include "mainwindow/SystemFacts.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/NumberFormat.h"
#include "shell/Pictures.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx::gui {

InfoDialog::InfoDialog(QWidget* owner, const char* baseName, bool withPicture)
    : QDialog(owner), texts_(CurrentLanguages().DialogWithFallback(baseName)), rows_(new QGridLayout) {
  setObjectName(baseName);
  if (texts_) setWindowTitle(Q(texts_->caption));
  auto* outer = new QHBoxLayout(this);
  if (withPicture) {
    auto* picture = new QLabel(this);
    picture->setObjectName("BIGICO");
    picture->setPixmap(BigPicture(devicePixelRatioF()));
    picture->setFixedSize(78, 76);
    auto* column = new QVBoxLayout;
    column->addSpacing(20);
    column->addWidget(picture);
    column->addStretch();
    outer->addLayout(column);
  }
  outer->addLayout(rows_, 1);
  rows_->setColumnStretch(1, 1);
}

void InfoDialog::AddText(const QString& text, const QString& name, bool bold) {
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  rows_->addWidget(label, nextRow_++, 0, 1, 2);
}

void InfoDialog::AddSeparator() {
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  rows_->addWidget(line, nextRow_++, 0, 1, 2);
}

void InfoDialog::AddRow(int item, const QString& label, const QString& value) {
  auto* name = new QLabel(label, this);
  name->setObjectName(QStringLiteral("label.%1").arg(item));
  auto* shown = new QLabel(value, this);
  shown->setObjectName(QString::number(item));
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows_->addWidget(name, nextRow_, 0);
  rows_->addWidget(shown, nextRow_++, 1);
}

void InfoDialog::AddButtons(bool withHelp) {
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(DialogText(texts_, 1), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  if (withHelp) {
    auto* help = buttons->addButton(DialogText(texts_, kCmdHelpButton), QDialogButtonBox::HelpRole);
    help->setObjectName("2073");
    connect(help, &QPushButton::clicked, this, [this] { HelpViewer::Show(parentWidget() ? parentWidget() : this); });
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  rows_->addWidget(buttons, nextRow_++, 0, 1, 2);
}

QString InfoDialog::Value(int item) const {
  auto* label = findChild<QLabel*>(QString::number(item));
  return label ? label->text() : QString();
}

QString InfoDialog::Label(int item) const {
  auto* label = findChild<QLabel*>(QStringLiteral("label.%1").arg(item));
  return label ? label->text() : QString();
}

void InfoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreWindow(this);
}

namespace {
QString Minutes(std::uint32_t minutes) { return QStringLiteral("%1 min").arg(minutes); }
}  // namespace

SplashDialog::SplashDialog(QWidget* owner, const Statistics& totals) : InfoDialog(owner, "SPLASH", true) {
  AddText(DialogText(texts_, "text.version"), "version", true);
  AddSeparator();
  AddRow(2063, DialogText(texts_, "label.2063"), Minutes(totals.time));
  AddRow(2064, DialogText(texts_, "label.2064"), QString::number(totals.read));
  AddRow(2065, DialogText(texts_, "label.2065"), QString::number(totals.write));
  AddRow(2066, DialogText(texts_, "label.2066"), QString::number(totals.create));
  AddSeparator();
  AddButtons(true);
}

bool SplashDialog::Available() { return CurrentLanguages().DialogWithFallback("SPLASH") != nullptr; }

AboutDialog::AboutDialog(QWidget* owner, char thousands) : InfoDialog(owner, "AboutBox", true) {
  AddText(DialogText(texts_, "text.version"), "version", true);
  AddSeparator();
  // Where the original named the Windows mode, the host system's name.
  AddText(HostSystemName(), "705", false);
  AddRow(706, DialogText(texts_, "label.706"),
         QStringLiteral("%1 %2").arg(Thousands(FreeMemoryKb(), thousands), TextId(kTxtKbFree2)));
  // Every processor this program runs on has a floating-point unit.
  AddRow(707, DialogText(texts_, "label.707"), TextId(kTxtPresent));
  AddRow(708, DialogText(texts_, "label.708"),
         QStringLiteral("%1 %2").arg(Thousands(FreeDiskKb(), thousands), TextId(kTxtKbFree)));
  AddButtons(false);
}

ImageInfoDialog::ImageInfoDialog(QWidget* owner, const Statistics& totals, FatVolume& image, ImageCounts counts,
                                 char thousands)
    : InfoDialog(owner, "INFOBOX", false) {
  AddRow(2063, DialogText(texts_, "label.2063"), Minutes(totals.time));
  AddRow(2064, DialogText(texts_, "label.2064"), QString::number(totals.read));
  AddRow(2065, DialogText(texts_, "label.2065"), QString::number(totals.write));
  AddRow(2066, DialogText(texts_, "label.2066"), QString::number(totals.create));
  AddSeparator();
  AddRow(2113, DialogText(texts_, "label.2113"), Q(FormatThousands(image.TotalBytes(), thousands)));
  AddRow(2114, DialogText(texts_, "label.2114"), Q(FormatThousands(image.FreeBytes(), thousands)));
  AddRow(2115, DialogText(texts_, "label.2115"), Q(FormatThousands(image.ClusterSize(), thousands)));
  AddRow(2116, DialogText(texts_, "label.2116"), Q(FormatThousands(counts.saved, thousands)));
  AddRow(2117, DialogText(texts_, "label.2117"), Q(FormatThousands(counts.written, thousands)));
  AddButtons(false);
}

}  // namespace kvx::gui
