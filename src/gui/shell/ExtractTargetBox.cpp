#include "shell/ExtractTargetBox.h"

#include "shell/DialogButtons.h"
#include "shell/DirectoryPicker.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kvx::gui {

namespace {

struct MethodButton {
  int id;
  ExtractMethod method;
};
constexpr MethodButton kMethodButtons[] = {
    {651, ExtractMethod::None}, {652, ExtractMethod::Flat}, {653, ExtractMethod::Create}};

}  // namespace

ExtractTargetBox::ExtractTargetBox(QtUserInterface& ui, QWidget* parent, const DialogTexts* texts)
    : QWidget(parent), ui_(ui), path_(new QLineEdit(this)), methods_(new QButtonGroup(this)) {
  path_->setObjectName("610");
  path_->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  auto* label = new QLabel(DialogText(texts, "label.610"), this);
  label->setBuddy(path_);
  QPushButton* browse = DialogButton(this, texts, 655);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString chosen = Q(path());
    if (PickDirectory(ui_, window(), chosen, true)) path_->setText(chosen);
  });

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(label, 0, 0);
  grid->addWidget(path_, 0, 1);
  grid->addWidget(browse, 0, 2);
  int row = 1;
  for (const MethodButton& b : kMethodButtons) {
    auto* radio = new QRadioButton(DialogText(texts, b.id), this);
    radio->setObjectName(QString::number(b.id));
    methods_->addButton(radio, b.id);
    grid->addWidget(radio, row++, 0, 1, 3);
  }
  grid->setColumnStretch(1, 1);
}

void ExtractTargetBox::Set(const std::string& path, ExtractMethod method) {
  path_->setText(Q(path));
  for (const MethodButton& b : kMethodButtons)
    if (b.method == method) methods_->button(b.id)->setChecked(true);
}

std::string ExtractTargetBox::path() const {
  QString typed = path_->text().trimmed();
  if (typed.isEmpty()) return {};
  if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
  return S(QDir::cleanPath(QDir::home().absoluteFilePath(typed)));
}

std::optional<ExtractMethod> ExtractTargetBox::method() const {
  for (const MethodButton& b : kMethodButtons)
    if (methods_->checkedId() == b.id) return b.method;
  return std::nullopt;
}

void ExtractTargetBox::Store(Settings& settings) const {
  settings.pathExtract = path();
  if (const auto chosen = method()) settings.methExtr = *chosen;
}

}  // namespace kvx::gui
