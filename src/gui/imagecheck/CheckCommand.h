#pragma once
// Image > Check image: the check of the image held in the window, and its
// repair in memory from the report.

namespace kvx::gui {

class MainWindow;

void CheckHeldImage(MainWindow& window);

}  // namespace kvx::gui
