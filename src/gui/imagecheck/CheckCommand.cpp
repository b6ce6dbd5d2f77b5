#include "imagecheck/CheckCommand.h"

#include "imagecheck/CheckDialog.h"
#include "mainwindow/MainWindow.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

namespace kvx::gui {

void CheckHeldImage(MainWindow& window) {
  if (!window.RequireOpenImage()) return;
  ImageStore& image = window.image();
  QtUserInterface& ui = window.ui();
  CheckReport report;
  {
    WaitCursor wait;
    report = CheckImage(image);
  }
  if (!report.status) {
    ui.Message(Explain(LoadText(kTxtCheckCannotCheck), report.status), "", Buttons::Ok, Icon::Error);
    return;
  }
  // The image in memory is mended; the file changes only when it is saved.
  CheckDialog dialog(&window, report, [&] {
    RepairReport repaired;
    {
      BusyMode busy(ui);
      WaitCursor wait;
      repaired = RepairImage(image);
    }
    if (!repaired.actions.empty()) window.SetModified();
    window.RefreshView();
    return repaired;
  });
  ui.RunModal(dialog);
}

}  // namespace kvx::gui
