#pragma once
// A dialog asking for one name: CREATEDIRBOX (a new directory, edit 660) and
// LABELBOX (the volume label, edit 2008). OK stays greyed while the name is
// empty unless an empty name means something.

#include <QDialog>

class QLineEdit;

namespace kvx::gui {

class NameDialog : public QDialog {
  Q_OBJECT

public:
  struct Rule {
    int editId;
    int maxLength;
    bool upperCase;   // what is typed turns into upper case
    bool allowEmpty;  // OK takes an empty name
    bool label = false;  // only what a volume label can hold is typed
  };
  NameDialog(QWidget* owner, const char* baseName, const Rule& rule, const QString& text);
  QString text() const;
  QLineEdit* edit() const { return edit_; }

private:
  QLineEdit* edit_;
};

// A directory of the image (an 8.3 name), one on the host, and the volume label.
inline constexpr NameDialog::Rule kImageDirectoryName{660, 12, true, false};
inline constexpr NameDialog::Rule kHostDirectoryName{660, 255, false, false};
inline constexpr NameDialog::Rule kVolumeLabelName{2008, 11, true, true, true};

}  // namespace kvx::gui
