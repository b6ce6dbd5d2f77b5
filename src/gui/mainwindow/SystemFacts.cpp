#include "mainwindow/SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QSysInfo>

namespace kvx::gui {

QString HostSystemName() { return QSysInfo::prettyProductName(); }

std::uint64_t FreeMemoryKb() {
  QFile meminfo("/proc/meminfo");
  if (!meminfo.open(QIODevice::ReadOnly)) return 0;
  // Files of /proc report no size: read to the end rather than testing atEnd.
  for (const QByteArray& line : meminfo.readAll().split('\n'))
    if (line.startsWith("MemAvailable:")) return line.mid(13).trimmed().split(' ').value(0).toULongLong();
  return 0;
}

std::uint64_t FreeDiskKb() {
  const QStorageInfo volume(QDir::currentPath());
  return volume.isValid() ? static_cast<std::uint64_t>(volume.bytesAvailable()) / 1024 : 0;
}

QString Thousands(std::uint64_t value, char separator) {
  QString digits = QString::number(value);
  for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(separator));
  return digits;
}

}  // namespace kvx::gui
