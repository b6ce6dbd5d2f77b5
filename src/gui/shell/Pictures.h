#pragma once
// The program's pictures, drawn in code at the screen's pixel ratio.

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kvx::gui {

// Cells of the toolbar strip (16 x 16 each, cell n at x = 16 n).
enum ToolbarCell : int {
  kCellNew = 0, kCellOpen, kCellSave, kCellReadDisk, kCellWriteDisk, kCellFormatWrite, kCellExtract,
  kCellInject, kCellSortName, kCellSortType, kCellSortSize, kCellSortDate, kCellDriveA35, kCellDriveA525,
  kCellDriveB35, kCellDriveB525, kCellSelect, kCellSaveOff, kCellWriteDiskOff, kCellFormatWriteOff,
  kCellExtractOff, kCellInjectOff, kCellSelectOff, kCellNewAlt, kCellOpenAlt, kCellSaveAlt, kCellSaveAltOff,
  kToolbarCellCount
};

// Magenta marks the transparent pixels of the list pictures.
inline constexpr QRgb kTransparentKey = qRgb(255, 0, 255);

// 27 cells, 432 x 16.
QPixmap ToolbarStrip(qreal pixelRatio);
// 16 cells on magenta: 0-4 volumes (removable, fixed, network, optical,
// memory), 5-7 folders (closed, open, open current) for the directory picker;
// the file list uses cells 8, 9, 10, 12 and 13 (line kind + 8).
QImage DrivesStrip(qreal pixelRatio);
// The large picture of the start-up and About boxes, 78 x 76.
QPixmap BigPicture(qreal pixelRatio);
// The 36 x 36 picture under the progress percentage of the minimised window.
QPixmap ListFilePicture(qreal pixelRatio);
QIcon ProgramIcon();

// The three cursors of a drag out of the window, 32 x 32 with the arrow's
// tip at the top left corner.
enum class DragCursorKind { NotAllowed, Single, Multiple };
QPixmap DragCursor(DragCursorKind kind, qreal pixelRatio);

}  // namespace kvx::gui
