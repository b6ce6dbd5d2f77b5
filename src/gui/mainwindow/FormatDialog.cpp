#include "mainwindow/FormatDialog.h"

#include "image/FormatTable.h"
#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvx::gui {

FormatDialog::FormatDialog(QWidget* owner, bool standardOnly) : QDialog(owner), group_(new QButtonGroup(this)) {
  const char* name = standardOnly ? "BOXSTDCHFMT" : "BOXCHFMT";
  setObjectName(name);
  const DialogTexts* texts = CurrentLanguages().Dialog(name);
  if (texts) setWindowTitle(Q(texts->caption));
  auto* layout = new QVBoxLayout(this);
  auto addRows = [&](std::size_t first, std::size_t last) {
    auto* grid = new QGridLayout;
    for (std::size_t row = first; row < last; ++row) {
      const int id = 500 + static_cast<int>(row);
      QString text = DialogText(texts, id);
      if (text.isEmpty()) text = Q(std::string(FormatTable[row].choiceText));
      auto* radio = new QRadioButton(text, this);
      radio->setObjectName(QString::number(id));
      group_->addButton(radio, static_cast<int>(row));
      const int at = static_cast<int>(row - first);
      grid->addWidget(radio, at % 4, at / 4);
    }
    layout->addLayout(grid);
  };
  if (!standardOnly) layout->addWidget(new QLabel(DialogText(texts, "label.standard"), this));
  addRows(0, kStandardRowCount);
  if (!standardOnly) {
    layout->addWidget(new QLabel(DialogText(texts, "label.nonstandard"), this));
    addRows(kStandardRowCount, kChoiceRowCount);
  }
  group_->button(static_cast<int>(kRow144))->setChecked(true);

  layout->addWidget(DialogButtons(this, texts));
}

int FormatDialog::ChosenRow() const {
  const int id = group_->checkedId();
  return id < 0 ? kNoFormat : id;
}

}  // namespace kvx::gui
