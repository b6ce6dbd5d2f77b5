#pragma once
// Check boxes bound to boolean settings by control number: one routine sets
// the boxes from the settings, the other stores them back.

#include "shell/Settings.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <initializer_list>

class QGroupBox;
class QLayout;

namespace kvx {
struct DialogTexts;
}

namespace kvx::gui {

struct CheckBinding {
  int control;
  bool Settings::*member;
};

inline constexpr std::array<CheckBinding, 8> kOptionsBindings = {{
    {2000, &Settings::ignoreRead},
    {2001, &Settings::ignoreWrite},
    {2009, &Settings::useAdaptFlop},
    {2003, &Settings::verify},
    {2004, &Settings::truncIma},
    {2006, &Settings::onlyStdFmt},
    {2007, &Settings::saveWizard},
    {2008, &Settings::longNames},
}};

inline constexpr std::array<CheckBinding, 10> kConfirmationBindings = {{
    {2047, &Settings::dispSplashBegin},
    {2002, &Settings::checkDiskBeforeWrite},
    {2005, &Settings::overwriteExtract},
    {2040, &Settings::askInjMenu},
    {2041, &Settings::askInjDrop},
    {2042, &Settings::askExtrMenu},
    {2043, &Settings::askExtrDrop},
    {2044, &Settings::askExtrLaunch},
    {2046, &Settings::askDelFile},
    {2049, &Settings::askWhenInjectReplace},
}};

// A check box named by its control number, added to `into`.
void AddCheckBox(QWidget* parent, QLayout* into, const DialogTexts* texts, int id);
// A group box titled by the dialog text `key`, holding a column of check boxes.
QGroupBox* CheckBoxGroup(QWidget* parent, const DialogTexts* texts, const char* key, std::initializer_list<int> ids);

template <std::size_t N>
void SetChecks(QWidget* dialog, const std::array<CheckBinding, N>& table, const Settings& settings) {
  for (const CheckBinding& b : table)
    if (auto* box = dialog->findChild<QAbstractButton*>(QString::number(b.control))) box->setChecked(settings.*b.member);
}

template <std::size_t N>
void StoreChecks(const QWidget* dialog, const std::array<CheckBinding, N>& table, Settings& settings) {
  for (const CheckBinding& b : table)
    if (auto* box = dialog->findChild<QAbstractButton*>(QString::number(b.control))) settings.*b.member = box->isChecked();
}

}  // namespace kvx::gui
