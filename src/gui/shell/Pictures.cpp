#include "shell/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace kvx::gui {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kLight(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kOchre(192, 160, 0);
const QColor kTeal(0, 128, 128);

QImage Canvas(int width, int height, qreal ratio, QColor fill = Qt::transparent) {
  QImage image(qRound(width * ratio), qRound(height * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(fill);
  return image;
}

void Page(QPainter& p, QColor paper = kWhite) {
  QPainterPath path;
  path.moveTo(3.5, 1.5);
  path.lineTo(10.5, 1.5);
  path.lineTo(13.5, 4.5);
  path.lineTo(13.5, 14.5);
  path.lineTo(3.5, 14.5);
  path.closeSubpath();
  p.setPen(kBlack);
  p.setBrush(paper);
  p.drawPath(path);
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
  p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

void Folder(QPainter& p, QColor colour, bool open) {
  p.setPen(kBlack);
  p.setBrush(colour.darker(120));
  p.drawRect(QRectF(1.5, 4.5, 12, 9));
  p.drawRect(QRectF(1.5, 3.5, 5, 1));
  p.setBrush(colour);
  if (open) {
    QPolygonF front({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
    p.drawPolygon(front);
  } else {
    p.drawRect(QRectF(1.5, 6.5, 12, 7));
  }
}

// A 3.5-inch diskette filling most of a 16 x 16 cell, scaled by `s` around (x, y).
void Diskette(QPainter& p, QColor body, qreal x = 1, qreal y = 1, qreal s = 1) {
  p.save();
  p.translate(x, y);
  p.scale(s, s);
  QPolygonF shape({{0.5, 0.5}, {12.5, 0.5}, {13.5, 1.5}, {13.5, 13.5}, {0.5, 13.5}});
  p.setPen(kBlack);
  p.setBrush(body);
  p.drawPolygon(shape);
  p.setBrush(kLight);
  p.drawRect(QRectF(3.5, 0.5, 7, 4));
  p.fillRect(QRectF(8, 1, 2, 3), body.darker(150));
  p.setBrush(kWhite);
  p.drawRect(QRectF(2.5, 7.5, 9, 6));
  p.setPen(kGray);
  p.drawLine(QPointF(4, 9.5), QPointF(10, 9.5));
  p.drawLine(QPointF(4, 11.5), QPointF(10, 11.5));
  p.restore();
}

// A 5.25-inch diskette: square jacket, hub and window.
void BigDiskette(QPainter& p, QColor body) {
  p.setPen(kBlack);
  p.setBrush(body);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(kWhite);
  p.drawEllipse(QPointF(8, 7), 2.5, 2.5);
  p.setBrush(kBlack);
  p.drawRect(QRectF(7.5, 10.5, 1, 3));
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const qreal len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  QPolygonF head({to + u * 1.5, to - u * 2.5 + n * 2.5, to - u * 2.5 - n * 2.5});
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(head);
}

void Letter(QPainter& p, const QRectF& box, const QString& text, QColor colour, int pixelSize, bool bold = true) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

void DrawToolbarCell(QPainter& p, int cell) {
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (cell) {
    case kCellNew:
      Page(p);
      p.setPen(kYellow);
      p.drawLine(QPointF(12, 9), QPointF(15, 12));
      break;
    case kCellOpen:
      Folder(p, kYellow, true);
      break;
    case kCellSave:
      Diskette(p, kNavy);
      break;
    case kCellReadDisk:
      Diskette(p, kNavy, 0, 0, 0.7);
      Arrow(p, {8, 12}, {14, 12}, kGreen);
      break;
    case kCellWriteDisk:
      Diskette(p, kNavy, 5, 5, 0.7);
      Arrow(p, {1, 3}, {7, 3}, kRed);
      break;
    case kCellFormatWrite:
      Diskette(p, kNavy, 5, 5, 0.7);
      p.setPen(QPen(kRed, 1));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(1, 1.5 + 2 * i), QPointF(6, 1.5 + 2 * i));
      break;
    case kCellExtract:
      Page(p);
      Arrow(p, {8, 9}, {15, 9}, kGreen);
      break;
    case kCellInject:
      Page(p);
      Arrow(p, {0, 9}, {8, 9}, kRed);
      break;
    case kCellSortName:
      Letter(p, QRectF(0, 0, 16, 16), "Az", kNavy, 10);
      break;
    case kCellSortType:
      Letter(p, QRectF(0, 0, 16, 16), ".x", kNavy, 11);
      break;
    case kCellSortSize:
      p.fillRect(QRectF(2, 3, 5, 2), kNavy);
      p.fillRect(QRectF(2, 7, 8, 2), kNavy);
      p.fillRect(QRectF(2, 11, 12, 2), kNavy);
      break;
    case kCellSortDate:
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(QRectF(1.5, 2.5, 13, 12));
      p.fillRect(QRectF(2, 3, 12, 3), kRed);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) p.fillRect(QRectF(3 + 3 * c, 8 + 3 * r, 2, 2), kGray);
      break;
    case kCellDriveA35:
    case kCellDriveB35:
      Diskette(p, kTeal, 0, 2, 0.8);
      Letter(p, QRectF(8, 0, 8, 9), cell == kCellDriveA35 ? "A" : "B", kBlack, 8);
      break;
    case kCellDriveA525:
    case kCellDriveB525:
      BigDiskette(p, kGray);
      Letter(p, QRectF(8, 0, 8, 9), cell == kCellDriveA525 ? "A" : "B", kBlack, 8);
      break;
    case kCellSelect:
      p.setPen(QPen(kBlack, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(1.5, 1.5, 10, 10));
      p.setPen(QPen(kBlue, 2));
      p.drawLine(QPointF(6, 11), QPointF(9, 14));
      p.drawLine(QPointF(9, 14), QPointF(15, 5));
      break;
    case kCellNewAlt:
      Page(p, QColor(255, 255, 224));
      p.setPen(kBlue);
      for (int y = 6; y <= 12; y += 2) p.drawLine(QPointF(5, y + 0.5), QPointF(12, y + 0.5));
      break;
    case kCellOpenAlt:
      Folder(p, QColor(128, 192, 255), true);
      break;
    case kCellSaveAlt:
      Diskette(p, QColor(128, 0, 128));
      break;
    default:
      break;
  }
}

// Embossed grey form of a picture: white shadow one pixel down-right, grey shape.
QImage Disabled(const QImage& source) {
  QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(source.devicePixelRatio());
  out.fill(Qt::transparent);
  QImage mask = source.convertToFormat(QImage::Format_ARGB32);
  auto shape = [&](QColor colour) {
    QImage s(mask.size(), QImage::Format_ARGB32_Premultiplied);
    s.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x) {
        const QRgb px = mask.pixel(x, y);
        // Light pixels vanish, dark ones form the shape.
        const bool dark = qAlpha(px) > 128 && qGray(px) < 200;
        s.setPixel(x, y, dark ? colour.rgba() : 0);
      }
    return s;
  };
  QPainter p(&out);
  p.drawImage(QPointF(1, 1), shape(kWhite));
  p.drawImage(QPointF(0, 0), shape(kGray));
  return out;
}

QImage Cell(int cell, qreal ratio) {
  QImage image = Canvas(16, 16, ratio);
  QPainter p(&image);
  DrawToolbarCell(p, cell);
  return image;
}

}  // namespace

QPixmap ToolbarStrip(qreal ratio) {
  QImage strip = Canvas(16 * kToolbarCellCount, 16, ratio);
  QPainter p(&strip);
  auto put = [&](int at, const QImage& image) { p.drawImage(QPointF(16 * at, 0), image); };
  for (int c = kCellNew; c <= kCellSelect; ++c) put(c, Cell(c, ratio));
  put(kCellSaveOff, Disabled(Cell(kCellSave, ratio)));
  put(kCellWriteDiskOff, Disabled(Cell(kCellWriteDisk, ratio)));
  put(kCellFormatWriteOff, Disabled(Cell(kCellFormatWrite, ratio)));
  put(kCellExtractOff, Disabled(Cell(kCellExtract, ratio)));
  put(kCellInjectOff, Disabled(Cell(kCellInject, ratio)));
  put(kCellSelectOff, Disabled(Cell(kCellSelect, ratio)));
  for (int c = kCellNewAlt; c <= kCellSaveAlt; ++c) put(c, Cell(c, ratio));
  put(kCellSaveAltOff, Disabled(Cell(kCellSaveAlt, ratio)));
  p.end();
  return QPixmap::fromImage(strip);
}

QImage DrivesStrip(qreal ratio) {
  QImage strip = Canvas(16 * 16, 16, ratio, QColor(kTransparentKey));
  QPainter p(&strip);
  auto at = [&](int n) {
    p.resetTransform();
    p.translate(16 * n, 0);
  };
  auto drive = [&](QColor face) {
    p.setPen(kBlack);
    p.setBrush(face);
    p.drawRect(QRectF(0.5, 4.5, 15, 8));
  };
  at(0);  // removable drive
  drive(kLight);
  p.fillRect(QRectF(3, 7, 10, 1), kBlack);
  p.fillRect(QRectF(12, 10, 2, 1), kGray);
  at(1);  // fixed drive
  drive(kLight);
  p.fillRect(QRectF(2, 10, 2, 1), kGreen);
  p.fillRect(QRectF(6, 7, 8, 1), kGray);
  at(2);  // network drive
  drive(kLight);
  p.fillRect(QRectF(2, 10, 2, 1), kGreen);
  p.fillRect(QRectF(7.5, 12.5, 1, 2.5), kBlack);
  p.fillRect(QRectF(2, 15, 12, 1), kBlack);
  at(3);  // optical drive
  p.setPen(kBlack);
  p.setBrush(kLight);
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setBrush(kWhite);
  p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
  at(4);  // memory drive
  p.setPen(kBlack);
  p.setBrush(kGreen);
  p.drawRect(QRectF(1.5, 5.5, 13, 6));
  for (int x = 3; x <= 12; x += 3) p.fillRect(QRectF(x, 12, 1, 2), kBlack);
  at(5);  // closed folder
  Folder(p, kYellow, false);
  at(6);  // open folder
  Folder(p, kYellow, true);
  at(7);  // open folder of the current directory
  Folder(p, kOchre, true);
  at(8);  // program
  p.setPen(kBlack);
  p.setBrush(kWhite);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.fillRect(QRectF(2, 3, 12, 2), kNavy);
  p.fillRect(QRectF(4, 7, 3, 3), kTeal);
  at(9);  // document
  Page(p);
  p.setPen(kNavy);
  for (int y = 5; y <= 12; y += 2) p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
  at(10);  // other file
  Page(p);
  at(12);  // parent directory
  Folder(p, kYellow, false);
  Arrow(p, {11, 13}, {11, 6}, kGreen);
  at(13);  // subdirectory
  Folder(p, kYellow, false);
  return strip;
}

QPixmap BigPicture(qreal ratio) {
  QImage image = Canvas(78, 76, ratio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(78.0 / 16.0, 76.0 / 16.0);
  Diskette(p, kNavy, 1, 1, 1);
  p.resetTransform();
  Letter(p, QRectF(20, 8, 38, 22), "K", kWhite, 18);
  return QPixmap::fromImage(image);
}

QPixmap ListFilePicture(qreal ratio) {
  QImage image = Canvas(36, 36, ratio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(36.0 / 16.0, 36.0 / 16.0);
  Diskette(p, kGray, 1, 1, 1);
  return QPixmap::fromImage(image);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    QImage image = Canvas(size, size, 1.0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    Diskette(p, kNavy, 1, 1, 1);
    p.resetTransform();
    if (size >= 32) Letter(p, QRectF(size * 0.25, size * 0.08, size * 0.5, size * 0.3), "K", kWhite, size / 4);
    p.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QPixmap DragCursor(DragCursorKind kind, qreal ratio) {
  QImage image = Canvas(32, 32, ratio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The arrow, tip at 0,0.
  const QPolygonF arrow({{0.5, 0.5}, {0.5, 15.5}, {4.5, 11.5}, {7.5, 17.5}, {9.5, 16.5}, {6.5, 10.5}, {11.5, 10.5}});
  p.setPen(kBlack);
  p.setBrush(kWhite);
  p.drawPolygon(arrow);
  p.translate(12, 14);
  switch (kind) {
    case DragCursorKind::NotAllowed:
      p.setPen(QPen(kRed, 2.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 3.5));
      break;
    case DragCursorKind::Multiple:
      p.translate(3, -2);
      Page(p);
      p.translate(-3, 2);
      Page(p);
      break;
    case DragCursorKind::Single:
      Page(p);
      break;
  }
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace kvx::gui
