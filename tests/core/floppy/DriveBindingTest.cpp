#include "floppy/DriveBinding.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

TEST(DriveBinding, SettingValues) {
  using Kind = DriveBinding::Kind;
  struct Case {
    const char* value;
    bool ok;
    Kind kind;
    const char* path;
    std::uint8_t type;
  };
  const Case cases[] = {
      {"", true, Kind::None, "", 4},
      {"/dev/fd0", true, Kind::Device, "/dev/fd0", 4},
      {"sim:/tmp/a.kvf", true, Kind::Simulated, "/tmp/a.kvf", 4},
      {"sim-720K:b.kvf", true, Kind::Simulated, "b.kvf", 3},
      {"sim-1.2M:c:d.kvf", true, Kind::Simulated, "c:d.kvf", 2},
      {"sim-2.88m:e.kvf", true, Kind::Simulated, "e.kvf", 5},
      {"sim-9M:x.kvf", false, Kind::None, "", 4},
      {"simple:x", false, Kind::None, "", 4},
      {"sim:", false, Kind::None, "", 4},
      {"simulated", true, Kind::Device, "simulated", 4},
  };
  for (const Case& c : cases) {
    DriveBinding b;
    std::string error;
    EXPECT_EQ(ParseDriveBinding(c.value, b, error), c.ok) << c.value;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.value;
      continue;
    }
    EXPECT_EQ(b.kind, c.kind) << c.value;
    EXPECT_EQ(b.path, c.path) << c.value;
    if (b.kind == Kind::Simulated) {
      EXPECT_EQ(b.simulatedType, c.type) << c.value;
    }
  }
}

TEST(DriveBinding, DefaultsWithoutASetting) {
  ScopedEnvironment env;
  env.Set("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(DefaultMediumPath(), "/data/home/kavornix/drive-a.kvf");
  env.Unset("XDG_DATA_HOME");
  env.Set("HOME", "/home/someone");
  EXPECT_EQ(DefaultMediumPath(), "/home/someone/.local/share/kavornix/drive-a.kvf");

  for (std::uint8_t drive = 0; drive < 2; ++drive) {
    DriveBinding b;
    std::string error;
    ASSERT_TRUE(BindingFor(std::nullopt, drive, b, error));
    EXPECT_TRUE(b.byDefault);
    const char* device = drive == 0 ? "/dev/fd0" : "/dev/fd1";
    if (std::filesystem::exists(device)) {
      EXPECT_EQ(b.kind, DriveBinding::Kind::Device);
      EXPECT_EQ(b.path, device);
    } else if (drive == 0) {
      EXPECT_EQ(b.kind, DriveBinding::Kind::Simulated);
      EXPECT_EQ(b.path, DefaultMediumPath());
    } else {
      EXPECT_EQ(b.kind, DriveBinding::Kind::None);
    }
  }
  DriveBay bay;
  std::string error;
  EXPECT_TRUE(InstallDrives(bay, std::string("sim-720K:x.kvf"), std::string(""), error));
  ASSERT_NE(bay.device(0), nullptr);
  EXPECT_EQ(bay.device(0)->Identify().type, 3);
  EXPECT_EQ(bay.device(1), nullptr);
  EXPECT_FALSE(InstallDrives(bay, std::string("sim-3M:x"), std::nullopt, error));
  EXPECT_NE(error.find("drive A:"), std::string::npos);
  EXPECT_EQ(bay.device(0), nullptr);
}

}  // namespace
}  // namespace kvx::test
