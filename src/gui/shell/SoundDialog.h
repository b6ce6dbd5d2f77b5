#pragma once
// The Sound and notification dialog (SOUNDNOTIF): for each of the five
// events a group numbered from its first control b: Simple beep (b, only
// for the completion events), Play a sound file (b + 1), None (b + 2), the
// sound file (b + 3) with Browse... (b + 4) and Test (b + 6), and for the
// completion events Show a message box (b + 5). Nothing changes before OK;
// the caller then stores the dialog.

#include "shell/ScrollingDialog.h"
#include "shell/SoundEvents.h"

#include <array>

class QButtonGroup;
class QLineEdit;

namespace kvx::gui {

class QtUserInterface;

class SoundDialog : public ScrollingDialog {
  Q_OBJECT

public:
  SoundDialog(QtUserInterface& ui, QWidget* owner, const SoundSettings& sounds);
  void Store(SoundSettings& sounds) const;

  // Browse... and Test of the group of event `index`.
  void Browse(std::size_t index);
  void Test(std::size_t index);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QtUserInterface& ui_;
  std::array<QButtonGroup*, kSoundEventCount> choices_{};
  std::array<QLineEdit*, kSoundEventCount> files_{};
};

// The help topic of the Sound and notification dialog.
inline constexpr int kSoundHelpTopic = 36;

}  // namespace kvx::gui
