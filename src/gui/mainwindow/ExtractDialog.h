#pragma once
// The Extract dialog (EXTRBOX): where the files go and how directories are
// treated. Its result goes into PathExtract and MethExtr.

#include "shell/Settings.h"

#include <QDialog>

namespace kvx::gui {

class ExtractTargetBox;
class QtUserInterface;

class ExtractDialog : public QDialog {
  Q_OBJECT

public:
  ExtractDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings);
  ExtractTargetBox* target() const { return target_; }
  void Store(Settings& settings) const;

private:
  ExtractTargetBox* target_;
};

}  // namespace kvx::gui
