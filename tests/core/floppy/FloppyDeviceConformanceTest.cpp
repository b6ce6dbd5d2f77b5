// What every floppy device must do, run against the virtual drive always
// and against a real drive when KAVORNIX_TEST_FLOPPY names one whose disk
// may be overwritten (e.g. /dev/fd0).

#include "core/floppy/FloppyFixture.h"

#include "floppy/DriveContext.h"
#include "floppy/FormatFitness.h"
#include "floppy/platform/LinuxFloppyDrive.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace kvx::test {
namespace {

struct Backend {
  const char* name;
  // The device to test; null (with the reason) to skip.
  std::unique_ptr<FloppyDevice> (*make)(std::string& why);
};

void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

std::unique_ptr<FloppyDevice> MakeSimulated(std::string&) {
  return std::make_unique<SimulatedDrive>(4, std::make_shared<SimulatedMedium>());
}

std::unique_ptr<FloppyDevice> MakeLinux(std::string& why) {
  const char* device = std::getenv("KAVORNIX_TEST_FLOPPY");
  if (!device || !*device) {
    why = "set KAVORNIX_TEST_FLOPPY to a drive whose disk may be overwritten to run this against it";
    return nullptr;
  }
  auto drive = std::make_unique<LinuxFloppyDrive>(device);
  if (const DriveIdentity identity = drive->Identify(); !identity.problem.empty()) {
    why = identity.problem;
    return nullptr;
  }
  return drive;
}

class FloppyDeviceConformance : public testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    std::string why;
    std::unique_ptr<FloppyDevice> made = GetParam().make(why);
    if (!made) GTEST_SKIP() << why;
    device = made.get();
    bay.Install(0, std::move(made));
    type = device->Identify().type;
    const std::size_t rows[] = {6, 3, 5, 4, 6, 7};  // native format row by drive type
    row = rows[type];
    native = MediaGeometryFor(type, BlockOf(row), false);
  }
  // Once more after a disk change.
  template <class Call>
  DeviceResult Settled(Call call) {
    const DeviceResult result = call();
    return result.status == DeviceStatus::MediumChanged ? call() : result;
  }
  // Formats and writes the first `tracks` tracks with the image of the native format.
  void LayDown(std::uint8_t tracks, ImageStore& image) {
    ASSERT_TRUE(CreateEmptyImage(image, row));
    ASSERT_EQ(Settled([&] { return device->SetGeometry(native); }), DeviceResult{});
    const auto sectors = static_cast<std::uint8_t>(native.sectors);
    std::vector<AddressField> fields(sectors);
    std::vector<std::uint8_t> data(sectors * 512u);
    for (std::uint8_t t = 0; t < tracks; ++t) {
      const TrackAddress track{static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2)};
      for (std::uint8_t i = 0; i < sectors; ++i) fields[i] = {track.cylinder, track.head, static_cast<std::uint8_t>(i + 1)};
      ASSERT_EQ(Settled([&] { return device->Format(track, fields); }), DeviceResult{}) << int(t);
      image.ReadBytes(t * data.size(), static_cast<std::uint32_t>(data.size()), data.data());
      ASSERT_EQ(device->Write(track, {1, sectors}, data), DeviceResult{}) << int(t);
    }
  }
  Settings settings;
  DriveBay bay;
  FloppyDevice* device = nullptr;
  std::uint8_t type = 0;
  std::size_t row = 6;
  MediaGeometry native;
};

TEST_P(FloppyDeviceConformance, FormatsWritesReadsAndVerifiesTracks) {
  ASSERT_GE(type, 1);
  ASSERT_LE(type, 5);
  const auto sectors = static_cast<std::uint8_t>(native.sectors);
  ASSERT_EQ(Settled([&] { return device->SetGeometry(native); }), DeviceResult{});
  std::vector<AddressField> fields(sectors);
  std::vector<std::uint8_t> data(sectors * 512u), back(sectors * 512u);
  for (std::uint8_t c = 0; c < 2; ++c)
    for (std::uint8_t h = 0; h < 2; ++h) {
      for (std::uint8_t i = 0; i < sectors; ++i) fields[i] = {c, h, static_cast<std::uint8_t>(i + 1)};
      ASSERT_EQ(Settled([&] { return device->Format({c, h}, fields); }), DeviceResult{}) << int(c) << "/" << int(h);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + c * 3 + h);
      ASSERT_EQ(device->Write({c, h}, {1, sectors}, data), DeviceResult{});
      ASSERT_EQ(Settled([&] { return device->Read({c, h}, {1, sectors}, back); }), DeviceResult{});
      EXPECT_EQ(back, data);
      EXPECT_EQ(device->Verify({c, h}, {1, sectors}), DeviceResult{});
      // A run that starts inside the track.
      std::vector<std::uint8_t> part(2 * 512u);
      ASSERT_EQ(device->Read({c, h}, {3, 2}, part), DeviceResult{});
      EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 2 * 512));
    }
  EXPECT_TRUE(device->Medium().present);
  EXPECT_EQ(device->Release(), DeviceResult{});
}

TEST_P(FloppyDeviceConformance, FreeSpaceComesFromTheDisksFileSystem) {
  ImageStore image;
  LayDown(4, image);
  EXPECT_EQ(device->Release(), DeviceResult{});
  DriveSystem system(bay, settings);
  DetectDriveTypes(system);
  DriveContext context(system);
  context.Open(0);
  DiskStatus status = 1;
  bool empty = false;
  ASSERT_TRUE(context.CheckDiskEmpty(status, empty));
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(empty);
  EXPECT_EQ(context.Close(), "");
}

TEST_P(FloppyDeviceConformance, TheDriveIsGivenBackToItsOwnDetection) {
  ImageStore image;
  LayDown(2, image);
  // Another geometry in force, then given back.
  MediaGeometry other = native;
  other.sectors = 9;
  other.rate = DataRate::Kbps250;
  ASSERT_EQ(device->SetGeometry(other), DeviceResult{});
  EXPECT_EQ(device->Release(), DeviceResult{});
  // With the drive's own detection, the disk reads as it was written.
  std::vector<std::uint8_t> boot(512), track(native.sectors * 512u), expected(track.size());
  ASSERT_EQ(Settled([&] { return device->Read({0, 0}, {1, 1}, boot); }), DeviceResult{});
  image.ReadBytes(0, 512, expected.data());
  EXPECT_TRUE(std::equal(boot.begin(), boot.end(), expected.begin()));
  ASSERT_EQ(device->Read({0, 1}, {1, static_cast<std::uint8_t>(native.sectors)}, track), DeviceResult{});
  image.ReadBytes(static_cast<std::uint32_t>(track.size()), static_cast<std::uint32_t>(track.size()),
                  expected.data());
  EXPECT_EQ(track, expected);
  EXPECT_EQ(device->Release(), DeviceResult{});
}

INSTANTIATE_TEST_SUITE_P(Backends, FloppyDeviceConformance,
                         testing::Values(Backend{"Simulated", MakeSimulated}, Backend{"LinuxFloppy", MakeLinux}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx::test
