#include "imagecheck/CheckDialog.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvx::gui {

namespace {

// "The image is clean: nothing is damaged", "1 finding", "3 findings".
QString FindingCount(std::size_t count) {
  if (count == 0) return TextId(kTxtCheckClean);
  if (count == 1) return TextId(kTxtCheckOneFinding);
  return Q(FormatTextId(kTxtCheckFindings, {static_cast<unsigned long>(count)}));
}

}  // namespace

CheckDialog::CheckDialog(QWidget* owner, const CheckReport& report, std::function<RepairReport()> repair)
    : QDialog(owner),
      repair_(std::move(repair)),
      summary_(new QLabel(this)),
      findings_(new QTreeWidget(this)),
      repairCaption_(new QLabel(TextId(kTxtCheckActionsDone), this)),
      repairList_(new QListWidget(this)),
      repairButton_(new QPushButton(TextId(kTxtCheckRepairButton), this)) {
  setObjectName("CHECKBOX");
  setWindowTitle(TextId(kTxtCheckCaption));
  setSizeGripEnabled(true);

  summary_->setObjectName("summary");
  summary_->setWordWrap(true);
  QFont bold = summary_->font();
  bold.setBold(true);
  summary_->setFont(bold);

  findings_->setObjectName("findings");
  findings_->setColumnCount(2);
  findings_->setHeaderLabels({TextId(kTxtCheckPlaceColumn), TextId(kTxtCheckWrongColumn)});
  findings_->setRootIsDecorated(false);
  findings_->setWordWrap(true);
  findings_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  findings_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  findings_->header()->setStretchLastSection(true);

  repairCaption_->setObjectName("repairCaption");
  repairList_->setObjectName("repairList");
  repairList_->setWordWrap(true);
  repairCaption_->hide();
  repairList_->hide();

  auto* buttons = new QDialogButtonBox(this);
  repairButton_->setObjectName("repair");
  buttons->addButton(repairButton_, QDialogButtonBox::ActionRole);
  auto* close = buttons->addButton(TextId(kTxtCheckCloseButton), QDialogButtonBox::RejectRole);
  close->setObjectName("close");
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(repairButton_, &QPushButton::clicked, this, &CheckDialog::Repair);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(findings_, 2);
  layout->addWidget(repairCaption_);
  layout->addWidget(repairList_, 1);
  layout->addWidget(buttons);

  summary_->setText(FindingCount(report.findings.size()));
  ShowFindings(report.findings);
  repairButton_->setVisible(!report.findings.empty());
  // Room for the findings; a clean report keeps to its message.
  if (!report.findings.empty()) resize(720, 380);
}

void CheckDialog::ShowFindings(const std::vector<Finding>& findings) {
  findings_->clear();
  for (const Finding& f : findings) {
    auto* row = new QTreeWidgetItem(findings_, {Q(f.place.Text()), Q(f.text)});
    // The kind by the name the command line and its JSON give it.
    row->setToolTip(1, QString::fromLatin1(KindName(f.kind)));
  }
  findings_->setVisible(!findings.empty());
}

void CheckDialog::Repair() {
  repairButton_->setEnabled(false);
  const RepairReport report = repair_();
  repairButton_->hide();
  repairList_->clear();
  repairCaption_->show();
  repairList_->show();
  // Refused as a whole: the findings stay as they were shown.
  if (!report.status) {
    repairList_->addItem(Q(Explain(LoadText(kTxtCheckCannotRepair), report.status)));
    return;
  }
  for (const RepairAction& a : report.actions) repairList_->addItem(Q(a.text));
  for (const std::string& why : report.refused) repairList_->addItem(Q(FormatTextId(kTxtCheckNotMended, {why})));

  QString summary = report.remaining.empty()
                        ? TextId(kTxtCheckCleanAfter)
                        : TextId(kTxtCheckLeftAfter) + ' ' + FindingCount(report.remaining.size());
  if (!report.actions.empty()) summary += '\n' + TextId(kTxtCheckSaveToKeep);
  summary_->setText(summary);
  ShowFindings(report.remaining);
}

QString CheckDialog::Summary() const { return summary_->text(); }

QStringList CheckDialog::FindingLines() const {
  QStringList lines;
  if (findings_->isHidden()) return lines;
  for (int i = 0; i < findings_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = findings_->topLevelItem(i);
    lines << row->text(0) + ": " + row->text(1);
  }
  return lines;
}

QStringList CheckDialog::RepairLines() const {
  QStringList lines;
  for (int i = 0; i < repairList_->count(); ++i) lines << repairList_->item(i)->text();
  return lines;
}

}  // namespace kvx::gui
