#pragma once
// What the About box tells of the host: its name, free memory and free disk space.

#include <QString>

#include <cstdint>

namespace kvx::gui {

QString HostSystemName();
// MemAvailable of /proc/meminfo, in KB; 0 when unknown.
std::uint64_t FreeMemoryKb();
// Free space of the volume holding the current directory, in KB.
std::uint64_t FreeDiskKb();
// Digits with the separator after every third one from the right.
QString Thousands(std::uint64_t value, char separator);

}  // namespace kvx::gui
