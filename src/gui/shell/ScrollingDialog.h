#pragma once
// A dialog whose controls scroll when the screen is too small to show them
// all (a high device pixel ratio on a small screen); the button row below
// them stays in view. On a screen with room it opens at its whole size.

#include <QDialog>

class QDialogButtonBox;
class QScrollArea;
class QVBoxLayout;

namespace kvx::gui {

class ScrollingDialog : public QDialog {
  Q_OBJECT

public:
  explicit ScrollingDialog(QWidget* owner);
  QScrollArea* scrollArea() const { return scroll_; }

protected:
  // Where the controls go.
  QVBoxLayout* body() const { return body_; }
  QWidget* bodyWidget() const { return content_; }
  void SetButtons(QDialogButtonBox* buttons);
  void showEvent(QShowEvent* event) override;

private:
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* body_;
  bool sized_ = false;
};

}  // namespace kvx::gui
