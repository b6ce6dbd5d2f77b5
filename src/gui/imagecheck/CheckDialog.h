#pragma once
// The report of an image check: each finding with its place, a summary line,
// and Repair when there is something to mend.

#include "check/CheckImage.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kvx::gui {

class CheckDialog : public QDialog {
  Q_OBJECT

public:
  // `repair` mends the image and tells what it did; it runs at most once.
  CheckDialog(QWidget* owner, const CheckReport& report, std::function<RepairReport()> repair);

  QString Summary() const;
  // The findings shown, "place: what is wrong" each.
  QStringList FindingLines() const;
  // What the repair did and what it left, in order.
  QStringList RepairLines() const;
  QPushButton* RepairButton() const { return repairButton_; }

private:
  void Repair();
  void ShowFindings(const std::vector<Finding>& findings);

  std::function<RepairReport()> repair_;
  QLabel* summary_;
  QTreeWidget* findings_;
  QLabel* repairCaption_;
  QListWidget* repairList_;
  QPushButton* repairButton_;
};

}  // namespace kvx::gui
