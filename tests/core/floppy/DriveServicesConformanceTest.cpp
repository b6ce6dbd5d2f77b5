// What every backend of the drive services must do, run against the
// virtual drive always and against a real drive when KAVORNIX_TEST_FLOPPY
// names one whose disk may be overwritten (e.g. /dev/fd0).

#include "floppy/platform/DriveBay.h"
#include "floppy/platform/LinuxFloppyDrive.h"
#include "floppy/platform/SimulatedDrive.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kvx::test {
namespace {

struct Backend {
  const char* name;
  // Installs drive 0 in the bay; false to skip.
  bool (*make)(DriveBay& bay, std::string& why);
};

void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

bool MakeSimulated(DriveBay& bay, std::string&) {
  bay.Install(0, std::make_unique<SimulatedDrive>(bay.memory(), 4, std::make_shared<SimulatedMedium>()));
  return true;
}

bool MakeLinux(DriveBay& bay, std::string& why) {
  const char* device = std::getenv("KAVORNIX_TEST_FLOPPY");
  if (!device || !*device) {
    why = "set KAVORNIX_TEST_FLOPPY to a drive whose disk may be overwritten to run this against it";
    return false;
  }
  auto unit = std::make_unique<LinuxFloppyDrive>(bay.memory(), device);
  if (const std::string problem = unit->Problem(); !problem.empty()) {
    why = problem;
    return false;
  }
  bay.Install(0, std::move(unit));
  return true;
}

class DriveServicesConformance : public testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    std::string why;
    if (!GetParam().make(bay, why)) GTEST_SKIP() << why;
    type = bay.BiosGetDriveType(0);
    const std::size_t rows[] = {6, 3, 5, 4, 6, 7};  // native format row by drive type
    row = rows[type];
  }
  // Takes any disk-change line.
  std::uint8_t Settle(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count, std::uint8_t* data) {
    std::uint8_t s = bay.BiosReadSectors(0, head, cylinder, count, data);
    return s == 0x06 ? bay.BiosReadSectors(0, head, cylinder, count, data) : s;
  }
  DriveBay bay;
  std::uint8_t type = 0;
  std::size_t row = 6;
};

TEST_P(DriveServicesConformance, FormatsWritesReadsAndVerifiesTracks) {
  ASSERT_GE(type, 1);
  ASSERT_LE(type, 5);
  const FormatRow& r = FormatTable[row];
  const std::uint8_t sectors = r.sectorsPerTrack;
  ASSERT_EQ(bay.BiosSetMediaType(0, static_cast<std::uint8_t>(r.cylinders - 1), sectors) & ~0x06, 0);
  std::vector<std::uint8_t> fields(sectors * 4u), data(sectors * 512u), back(sectors * 512u);
  for (std::uint8_t c = 0; c < 2; ++c)
    for (std::uint8_t h = 0; h < 2; ++h) {
      for (std::uint8_t i = 0; i < sectors; ++i) {
        fields[4 * i] = c, fields[4 * i + 1] = h, fields[4 * i + 2] = static_cast<std::uint8_t>(i + 1);
        fields[4 * i + 3] = 2;
      }
      std::uint8_t s = bay.BiosFormatTrack(0, h, c, sectors, fields.data());
      if (s == 0x06) s = bay.BiosFormatTrack(0, h, c, sectors, fields.data());
      ASSERT_EQ(s, 0) << int(c) << "/" << int(h);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + c * 3 + h);
      ASSERT_EQ(bay.BiosWriteSectors(0, h, c, sectors, data.data()), 0);
      ASSERT_EQ(Settle(h, c, sectors, back.data()), 0);
      EXPECT_EQ(back, data);
      EXPECT_EQ(bay.BiosVerifySectors(0, h, c, sectors, data.data()), 0);
    }
  EXPECT_EQ(bay.ReleaseDrive(0), "");
}

TEST_P(DriveServicesConformance, FreeSpaceComesFromTheDisksFileSystem) {
  const FormatRow& r = FormatTable[row];
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, row));
  std::vector<std::uint8_t> fields(r.sectorsPerTrack * 4u), track(r.sectorsPerTrack * 512u);
  const std::uint32_t trackBytes = static_cast<std::uint32_t>(track.size());
  for (std::uint8_t t = 0; t * trackBytes < 2 * 2 * trackBytes; ++t) {
    const std::uint8_t c = t / 2, h = t % 2;
    for (std::uint8_t i = 0; i < r.sectorsPerTrack; ++i)
      fields[4 * i] = c, fields[4 * i + 1] = h, fields[4 * i + 2] = static_cast<std::uint8_t>(i + 1), fields[4 * i + 3] = 2;
    std::uint8_t s = bay.BiosFormatTrack(0, h, c, r.sectorsPerTrack, fields.data());
    if (s == 0x06) s = bay.BiosFormatTrack(0, h, c, r.sectorsPerTrack, fields.data());
    ASSERT_EQ(s, 0);
    image.ReadBytes(t * trackBytes, trackBytes, track.data());
    ASSERT_EQ(bay.BiosWriteSectors(0, h, c, r.sectorsPerTrack, track.data()), 0);
  }
  std::uint32_t total = 0, available = 0;
  ASSERT_TRUE(bay.DosDiskFreeSpace(0, total, available));
  EXPECT_GT(total, 0u);
  EXPECT_EQ(available, total);
  bay.ReleaseDrive(0);
}

TEST_P(DriveServicesConformance, DeviceParametersComeBackAsTheyWere) {
  std::vector<std::uint8_t> before(devparams::kBytes), after(devparams::kBytes);
  ASSERT_TRUE(bay.IoctlGetDeviceParams(0, before.data()).ok);
  EXPECT_GE(before[devparams::kBpb + 0x0D], 9) << "sectors per track of the drive's own format";
  std::vector<std::uint8_t> restore = before;
  restore[devparams::kSpecial] = devparams::kSameSizeSectors;
  ASSERT_TRUE(bay.IoctlSetDeviceParams(0, restore.data()).ok);
  ASSERT_TRUE(bay.IoctlGetDeviceParams(0, after.data()).ok);
  EXPECT_EQ(after, before);
  EXPECT_EQ(bay.ReleaseDrive(0), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, DriveServicesConformance,
                         testing::Values(Backend{"Simulated", MakeSimulated}, Backend{"LinuxFloppy", MakeLinux}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx::test
