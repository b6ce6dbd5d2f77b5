#include "shell/CheckBindings.h"

#include "shell/WindowHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace kvx::gui {

void AddCheckBox(QWidget* parent, QLayout* into, const DialogTexts* texts, int id) {
  auto* box = new QCheckBox(DialogText(texts, id), parent);
  box->setObjectName(QString::number(id));
  into->addWidget(box);
}

QGroupBox* CheckBoxGroup(QWidget* parent, const DialogTexts* texts, const char* key, std::initializer_list<int> ids) {
  auto* group = new QGroupBox(DialogText(texts, key), parent);
  auto* column = new QVBoxLayout(group);
  for (int id : ids) AddCheckBox(group, column, texts, id);
  return group;
}

}  // namespace kvx::gui
