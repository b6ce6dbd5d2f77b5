#pragma once
// Command numbers shared by the menus of every language, the toolbar, the
// accelerator table and the status-bar help (help of command n is text 1000 + n).

#include <QKeySequence>

#include <array>

namespace kvx::gui {

enum Command : int {
  kCmdNew = 101,
  kCmdOpen = 102,
  kCmdSave = 103,
  kCmdSaveAs = 104,
  kCmdExit = 106,
  kCmdReadDisk = 110,
  kCmdWriteDisk = 111,
  kCmdFormatWrite = 112,
  kCmdCompareDisk = 113,
  kCmdAbout = 117,
  kCmdPreferences = 120,
  kCmdFont = 121,
  kCmdCloseImage = 122,
  kCmdSelect = 123,
  kCmdExtract = 124,
  kCmdInject = 126,
  kCmdCreateDirectory = 127,
  kCmdDeleteFile = 128,
  kCmdInjectDirectory = 129,
  kCmdSortName = 131,
  kCmdSortType = 132,
  kCmdSortSize = 133,
  kCmdSortDate = 134,
  kCmdChangeFormat = 135,
  kCmdDriveA = 140,
  kCmdDriveB = 141,
  kCmdHelpIndex = 149,
  kCmdDefragment = 150,
  kCmdChangeLabel = 151,
  kCmdLabelBox = 152,
  kCmdAlwaysOnTop = 153,
  kCmdDragImage = 155,
  kCmdConfirmation = 156,
  kCmdBatch = 160,
  kCmdToolBar = 161,
  kCmdTitleBar = 162,
  kCmdStatusBar = 163,
  kCmdSound = 164,
  kCmdImageInfo = 165,
  kCmdSaveSettingsNow = 166,
  kCmdFileList = 180,
  kCmdCheckImage = 185,
  kCmdHelpButton = 2073,
  kCmdRecentSeparator = 8000,
  kCmdRecentFirst = 8001,
  kCmdRecentLast = 8009,
};

// Greyed in the menus (and their toolbar buttons disabled) while no image is held.
inline constexpr std::array<int, 17> kImageCommands = {103, 124, 126, 129, 123, 113, 111, 112,
                                                       122, 104, 128, 127, 151, 135, 150, 165, 185};
inline constexpr std::array<int, 6> kImageButtons = {103, 124, 126, 123, 111, 112};

struct Accelerator {
  QKeyCombination key;
  int command;
};

// The same in every language; each language's menus show its own letters.
inline const std::array<Accelerator, 19>& AcceleratorTable() {
  static const std::array<Accelerator, 19> table = {{
      {Qt::CTRL | Qt::Key_N, kCmdNew},
      {Qt::CTRL | Qt::Key_O, kCmdOpen},
      {Qt::CTRL | Qt::Key_F12, kCmdOpen},
      {Qt::CTRL | Qt::Key_S, kCmdSave},
      {Qt::CTRL | Qt::Key_E, kCmdSave},
      {Qt::SHIFT | Qt::Key_F12, kCmdSave},
      {QKeyCombination(Qt::Key_F12), kCmdSaveAs},
      {Qt::CTRL | Qt::Key_R, kCmdReadDisk},
      {Qt::CTRL | Qt::Key_L, kCmdReadDisk},
      {Qt::CTRL | Qt::Key_W, kCmdWriteDisk},
      {Qt::CTRL | Qt::Key_I, kCmdWriteDisk},
      {Qt::CTRL | Qt::Key_F, kCmdFormatWrite},
      {Qt::CTRL | Qt::Key_X, kCmdExtract},
      {QKeyCombination(Qt::Key_Insert), kCmdInject},
      {QKeyCombination(Qt::Key_Delete), kCmdDeleteFile},
      {Qt::CTRL | Qt::Key_A, kCmdDriveA},
      {Qt::CTRL | Qt::Key_B, kCmdDriveB},
      {QKeyCombination(Qt::Key_F1), kCmdHelpIndex},
      {Qt::ALT | Qt::SHIFT | Qt::Key_F4, kCmdSaveSettingsNow},
  }};
  return table;
}

}  // namespace kvx::gui
