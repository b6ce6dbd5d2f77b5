#include "image/DosDateTime.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace kvx {

DosDateTime CurrentDosDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int year = t.tm_year + 1900 < 1980 ? 1980 : t.tm_year + 1900;
  DosDateTime dt;
  dt.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  dt.time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return dt;
}

bool SetHostFileTime(const std::string& hostPath, std::uint16_t date, std::uint16_t time) {
  std::tm t{};
  t.tm_year = (date >> 9) + 80;
  t.tm_mon = ((date >> 5) & 0x0F) - 1;
  t.tm_mday = date & 0x1F;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return utimensat(AT_FDCWD, hostPath.c_str(), times, 0) == 0;
}

std::string FormatDosDateTime(std::uint16_t date, std::uint16_t time) {
  // "YYYY-MM-DD hh:mm:ss", written digit by digit: listings call it per entry.
  std::string text = "0000-00-00 00:00:00";
  auto put = [&](std::size_t at, unsigned value, int digits) {
    for (std::size_t i = at + static_cast<std::size_t>(digits); i-- > at; value /= 10)
      text[i] = static_cast<char>('0' + value % 10);
  };
  put(0, 1980u + (date >> 9), 4);
  put(5, (date >> 5) & 0x0Fu, 2);
  put(8, date & 0x1Fu, 2);
  put(11, time >> 11, 2);
  put(14, (time >> 5) & 0x3Fu, 2);
  put(17, (time & 0x1Fu) * 2, 2);
  return text;
}

}  // namespace kvx
