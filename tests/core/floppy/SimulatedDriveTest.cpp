#include "core/floppy/FloppyFixture.h"

#include "floppy/DiskErrors.h"
#include "floppy/DriveContext.h"
#include "floppy/ReadDisk.h"
#include "floppy/WriteDisk.h"
#include "support/TempDir.h"

#include <filesystem>

namespace kvx::test {
namespace {

using D = DeviceStatus;

TEST(SimulatedMedium, FileKeepsEveryTrackTheFlagsTheFaultsAndTheSerial) {
  TempDir dir;
  SimulatedMedium medium(82);
  ASSERT_TRUE(medium.FormatAs(kRow172));
  medium.FormatTrack({81, 1}, {1, 3, 5}, 3);
  medium.track({81, 1}).data[700] = 0x42;
  medium.writeProtected = true;
  medium.ejected = true;
  medium.changeLine = true;
  medium.faults = {{{12, 1}, 5, D::CrcError, 3}, {{0, 0}, 0, D::MediumChanged, -1},
                   {{3, 0}, 2, D::SectorNotFound, 1}, {{4, 1}, 0, D::NoAddressMark, 7}};
  ASSERT_EQ(medium.Save(dir / "m.kvf"), 0);

  SimulatedMedium loaded;
  std::string error;
  ASSERT_TRUE(loaded.Load(dir / "m.kvf", error)) << error;
  EXPECT_EQ(loaded.cylinders(), 82);
  EXPECT_TRUE(loaded.writeProtected);
  EXPECT_TRUE(loaded.ejected);
  EXPECT_TRUE(loaded.changeLine);
  EXPECT_EQ(loaded.serial, medium.serial);
  EXPECT_EQ(loaded.faults, medium.faults);
  for (std::uint8_t c = 0; c < 82; ++c)
    for (std::uint8_t h = 0; h < 2; ++h) {
      EXPECT_EQ(loaded.track({c, h}).ids, medium.track({c, h}).ids);
      EXPECT_EQ(loaded.track({c, h}).data, medium.track({c, h}).data);
      EXPECT_EQ(loaded.track({c, h}).sizeCode, medium.track({c, h}).sizeCode);
    }
  EXPECT_NE(SimulatedMedium().serial, medium.serial);

  // Used-up faults are not kept; without faults the file is the first version.
  loaded.faults = {{{12, 1}, 5, D::CrcError, 0}};
  ASSERT_EQ(loaded.Save(dir / "m.kvf"), 0);
  EXPECT_EQ(ReadFileBytes(dir / "m.kvf")[8], 1);
  ASSERT_TRUE(loaded.Load(dir / "m.kvf", error)) << error;
  EXPECT_TRUE(loaded.faults.empty());
}

// A medium file of the first version, as virtual floppies were written
// before faults could be kept: 2 cylinders, track 0/0 formatted with
// sectors 1, 3, 2 and track 1/1 with sector 7 of 1024 bytes' size code.
std::vector<std::uint8_t> FirstVersionFile() {
  std::vector<std::uint8_t> file(64 + 4 * 40, 0);
  const char magic[] = "KVXFLOPY";
  std::copy(magic, magic + 8, file.begin());
  file[8] = 1;  // version
  file[10] = 1;  // write-protected
  file[11] = 2;  // cylinders
  file[12] = 0x78, file[13] = 0x56, file[14] = 0x34, file[15] = 0x12;  // serial
  std::uint8_t* track00 = file.data() + 64;
  track00[0] = 3, track00[1] = 2, track00[4] = 1, track00[5] = 3, track00[6] = 2;
  std::uint8_t* track11 = file.data() + 64 + 3 * 40;
  track11[0] = 1, track11[1] = 3, track11[4] = 7;
  for (int sector = 0; sector < 4; ++sector)
    for (int i = 0; i < 512; ++i) file.push_back(static_cast<std::uint8_t>(sector * 31 + i));
  return file;
}

TEST(SimulatedMedium, VirtualFloppiesOfTheFirstVersionReadAsBefore) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = FirstVersionFile();
  WriteFileBytes(dir / "old.kvf", bytes);
  SimulatedMedium medium;
  std::string error;
  ASSERT_TRUE(medium.Load(dir / "old.kvf", error)) << error;
  EXPECT_EQ(medium.cylinders(), 2);
  EXPECT_TRUE(medium.writeProtected);
  EXPECT_FALSE(medium.ejected);
  EXPECT_FALSE(medium.changeLine);
  EXPECT_TRUE(medium.faults.empty());
  EXPECT_EQ(medium.serial, 0x12345678u);
  EXPECT_EQ(medium.track({0, 0}).ids, (std::vector<std::uint8_t>{1, 3, 2}));
  EXPECT_EQ(medium.track({0, 0}).data[512 + 1], 31 + 1) << "the second sector on the track is sector 3";
  EXPECT_EQ(medium.track({1, 1}).sizeCode, 3);
  EXPECT_EQ(medium.track({1, 1}).data[0], 3 * 31);
  EXPECT_FALSE(medium.track({0, 1}).formatted());

  // Through a drive: protected, sectors found by their numbers, the odd size not at all.
  SimulatedDrive drive(4, dir / "old.kvf");
  std::uint8_t sector[512];
  EXPECT_EQ(drive.Read({0, 0}, {3, 1}, sector).status, D::Ok);
  EXPECT_EQ(sector[5], static_cast<std::uint8_t>(31 + 5));
  EXPECT_EQ(drive.Read({1, 1}, {7, 1}, sector).status, D::SectorNotFound);
  EXPECT_EQ(drive.Write({0, 0}, {1, 1}, sector).status, D::WriteProtected);
  EXPECT_EQ(drive.Release(), DeviceResult{});

  // Stored again unchanged, it is the same file.
  ASSERT_EQ(medium.Save(dir / "again.kvf"), 0);
  EXPECT_EQ(ReadFileBytes(dir / "again.kvf"), bytes);
}

TEST(SimulatedMedium, DamagedFilesAreRefusedWithAReason) {
  TempDir dir;
  SimulatedMedium medium(40);
  ASSERT_TRUE(medium.FormatAs(kRow360));
  ASSERT_EQ(medium.Save(dir / "good.kvf"), 0);
  const std::vector<std::uint8_t> good = ReadFileBytes(dir / "good.kvf");
  medium.faults = {{{1, 1}, 1, D::CrcError, 2}};
  ASSERT_EQ(medium.Save(dir / "faults.kvf"), 0);
  const std::vector<std::uint8_t> withFaults = ReadFileBytes(dir / "faults.kvf");
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* base;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"empty", &good, [](auto& b) { b.clear(); }},
      {"magic", &good, [](auto& b) { b[0] = 'X'; }},
      {"version", &good, [](auto& b) { b[8] = 9; }},
      {"no cylinders", &good, [](auto& b) { b[11] = 0; }},
      {"too many cylinders", &good, [](auto& b) { b[11] = 200; }},
      {"table cut", &good, [](auto& b) { b.resize(100); }},
      {"data cut", &good, [](auto& b) { b.resize(b.size() - 1); }},
      {"extra bytes", &good, [](auto& b) { b.push_back(0); }},
      {"40 sectors", &good, [](auto& b) { b[64] = 40; }},
      {"faults announced, none there", &good, [](auto& b) { b[8] = 2; }},
      {"fault table cut", &withFaults, [](auto& b) { b.resize(b.size() - 3); }},
      {"unknown fault", &withFaults, [](auto& b) { b[b.size() - 5] = 99; }},
      {"fault beyond the medium", &withFaults, [](auto& b) { b[b.size() - 8] = 40; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = *c.base;
    c.damage(bytes);
    WriteFileBytes(dir / "bad.kvf", bytes);
    SimulatedMedium loaded;
    std::string error;
    EXPECT_FALSE(loaded.Load(dir / "bad.kvf", error)) << c.what;
    EXPECT_NE(error.find("bad.kvf"), std::string::npos) << c.what;
  }
  SimulatedMedium loaded;
  std::string error;
  EXPECT_FALSE(loaded.Load(dir / "missing.kvf", error));
}

TEST(SimulatedDrive, AnswersAsARealDriveDoes) {
  auto medium = FormattedMedium(kRow144);
  medium->FormatTrack({5, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  medium->track({6, 0}) = {};
  SimulatedDrive drive(4, medium);
  std::uint8_t buffer[36 * 512];
  const AddressField fields[22] = {};
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::Ok);
  EXPECT_EQ(drive.Read({5, 0}, {1, 18}, buffer).status, D::SectorNotFound) << "formatted with fewer sectors";
  EXPECT_EQ(drive.Read({5, 0}, {1, 9}, buffer).status, D::Ok);
  EXPECT_EQ(drive.Read({6, 0}, {1, 18}, buffer).status, D::NoAddressMark) << "unformatted";
  EXPECT_EQ(drive.Read({84, 0}, {1, 18}, buffer).status, D::SeekError) << "beyond the heads' reach";
  EXPECT_EQ(drive.Format({6, 0}, {fields, 22}).status, D::SectorNotFound) << "more than the density holds";
  medium->writeProtected = true;
  EXPECT_EQ(drive.Write({1, 0}, {1, 18}, buffer).status, D::WriteProtected);
  EXPECT_EQ(drive.Format({1, 0}, {fields, 18}).status, D::WriteProtected);
  EXPECT_EQ(drive.Verify({1, 0}, {1, 18}).status, D::Ok);
  drive.InjectFault({2, 1}, 4, D::CrcError, 1);
  EXPECT_EQ(drive.Read({2, 1}, {1, 18}, buffer).status, D::CrcError);
  EXPECT_EQ(drive.Read({2, 1}, {1, 18}, buffer).status, D::Ok);
  EXPECT_EQ(drive.Read({2, 1}, {5, 3}, buffer).status, D::Ok) << "a run from another sector";
  EXPECT_EQ(buffer[0], medium->track({2, 1}).data[4 * 512]);
  EXPECT_TRUE(drive.Medium().present);
  EXPECT_TRUE(drive.Medium().writeProtected);
  drive.Insert(nullptr);
  EXPECT_FALSE(drive.Medium().present);
  EXPECT_EQ(drive.Read({0, 0}, {1, 1}, buffer).status, D::NoMedium);
  drive.Insert(FormattedMedium(kRow144));
  EXPECT_TRUE(drive.Medium().changed);
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::MediumChanged) << "a medium was just put in";
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::Ok);
  EXPECT_FALSE(drive.Medium().changed);

  // A 720 KB drive cannot read high-density tracks; a 360 KB drive reaches 44 cylinders.
  SimulatedDrive low(3, FormattedMedium(kRow144));
  EXPECT_EQ(low.Read({0, 0}, {1, 18}, buffer).status, D::NoAddressMark);
  EXPECT_EQ(low.SetGeometry({80, 2, 18}).status, D::NotSupported);
  SimulatedDrive narrow(1, FormattedMedium(kRow720));
  EXPECT_EQ(narrow.Read({44, 0}, {1, 9}, buffer).status, D::SeekError);
  EXPECT_EQ(narrow.Read({43, 0}, {1, 9}, buffer).status, D::Ok);
  EXPECT_EQ(narrow.Identify().type, 1);
  EXPECT_NE(narrow.Identify().description.find("virtual 5.25\" 360 KB drive"), std::string::npos);
}

TEST(SimulatedDrive, TheMediumFileIsTheDisk) {
  TempDir dir;
  const std::string path = dir / "a.kvf";
  SimulatedDrive drive(4, path);
  std::uint8_t buffer[18 * 512] = {};
  EXPECT_EQ(drive.Read({0, 0}, {1, 1}, buffer).status, D::NoMedium) << "no file: no medium";
  EXPECT_EQ(drive.Identify().problem, "");
  EXPECT_NE(drive.Identify().description.find("no medium yet"), std::string::npos);
  EXPECT_EQ(drive.Release(), DeviceResult{});

  SimulatedMedium medium;
  medium.FormatAs(kRow144);
  ASSERT_EQ(medium.Save(path), 0);
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::MediumChanged) << "a disk was put in";
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::Ok);
  std::fill(std::begin(buffer), std::end(buffer), 0x5A);
  EXPECT_EQ(drive.Write({3, 1}, {1, 18}, buffer).status, D::Ok);
  SimulatedMedium stored;
  std::string error;
  ASSERT_TRUE(stored.Load(path, error));
  EXPECT_EQ(stored.track({3, 1}).data[1000], 0x5A) << "stored before the call returned";
  EXPECT_EQ(drive.Release(), DeviceResult{});
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::Ok) << "the same medium again: no change";
  // A track laid out anew with other sectors moves the ones after it in the file.
  std::vector<AddressField> fields;
  for (std::uint8_t r : {1, 3, 5, 7, 9, 2, 4, 6, 8}) fields.push_back({3, 1, r});
  EXPECT_EQ(drive.Format({3, 1}, fields).status, D::Ok);
  std::fill(std::begin(buffer), std::end(buffer), 0x5A);
  EXPECT_EQ(drive.Write({3, 1}, {1, 9}, buffer).status, D::Ok);
  ASSERT_TRUE(stored.Load(path, error)) << error;
  EXPECT_EQ(stored.track({3, 1}).ids, (std::vector<std::uint8_t>{1, 3, 5, 7, 9, 2, 4, 6, 8}));
  EXPECT_EQ(stored.track({3, 1}).data[600], 0x5A);
  EXPECT_EQ(stored.track({4, 0}).data, medium.track({4, 0}).data);
  drive.Release();

  // Another medium in the same file: a disk change.
  SimulatedMedium other;
  other.FormatAs(kRow144);
  ASSERT_EQ(other.Save(path), 0);
  EXPECT_EQ(drive.Read({0, 0}, {1, 18}, buffer).status, D::MediumChanged);
  drive.Release();

  WriteFileBytes(path, {1, 2, 3});
  EXPECT_NE(drive.Identify().problem.find("not a usable medium file"), std::string::npos);
  EXPECT_NE(drive.Identify().description.find(path), std::string::npos);
  EXPECT_EQ(drive.Read({0, 0}, {1, 1}, buffer).status, D::NoMedium);
}

TEST(SimulatedDrive, EachAccessSeesTheMediumAsItIsNow) {
  TempDir dir;
  const std::string path = dir / "a.kvf";
  SimulatedDrive drive(4, path);
  std::uint8_t buffer[18 * 512] = {};
  // Put in while the drive is held.
  EXPECT_EQ(drive.Read({0, 0}, {1, 1}, buffer).status, D::NoMedium);
  SimulatedMedium medium;
  medium.FormatAs(kRow144);
  medium.writeProtected = true;
  ASSERT_EQ(medium.Save(path), 0);
  EXPECT_EQ(drive.Read({0, 0}, {1, 1}, buffer).status, D::MediumChanged);
  EXPECT_EQ(drive.Write({1, 0}, {1, 18}, buffer).status, D::WriteProtected);
  // Protection taken off, still held: the next write goes through, no disk change.
  std::string error;
  ASSERT_TRUE(medium.Load(path, error));
  medium.writeProtected = false;
  ASSERT_EQ(medium.Save(path), 0);
  EXPECT_EQ(drive.Write({1, 0}, {1, 18}, buffer).status, D::Ok);
  // Faults, a disk change and ejection set from outside count at once; a
  // fault that runs out is gone from the file.
  ASSERT_TRUE(medium.Load(path, error));
  medium.faults = {{{1, 0}, 2, D::CrcError, 1}};
  medium.changeLine = true;
  ASSERT_EQ(medium.Save(path), 0);
  EXPECT_TRUE(drive.Medium().changed);
  EXPECT_EQ(drive.Read({1, 0}, {1, 18}, buffer).status, D::MediumChanged);
  EXPECT_EQ(drive.Read({1, 0}, {1, 18}, buffer).status, D::CrcError);
  EXPECT_EQ(drive.Read({1, 0}, {1, 18}, buffer).status, D::Ok);
  ASSERT_TRUE(medium.Load(path, error));
  EXPECT_TRUE(medium.faults.empty());
  EXPECT_FALSE(medium.changeLine);
  medium.ejected = true;
  ASSERT_EQ(medium.Save(path), 0);
  EXPECT_EQ(drive.Read({1, 0}, {1, 18}, buffer).status, D::NoMedium);
  EXPECT_EQ(drive.Release(), DeviceResult{});
}

// A user who answers Retry after putting the floppy in or taking its write
// protection off, as one does with a real drive.
class RetryAfterFixingTest : public FloppyTest {
protected:
  struct FixingUser : ScriptedUserInterface {
    std::function<void()> fix;
    Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                   bool systemModal) override {
      if (buttons == Buttons::RetryCancel && fix) {
        fix();
        fix = nullptr;
      }
      return ScriptedUserInterface::Message(text, caption, buttons, icon, systemModal);
    }
  };
  void SetUp() override {
    bay = std::make_unique<DriveBay>();
    bay->Install(0, std::make_unique<SimulatedDrive>(4, path));
    system = std::make_unique<DriveSystem>(*bay, settings);
    DetectDriveTypes(*system);
  }
  TempDir dir;
  std::string path = dir / "a.kvf";
  FixingUser user;
};

TEST_F(RetryAfterFixingTest, RetrySeesTheFloppyPutIn) {
  ImageStore source;
  MakeImage(source, kRow144);
  user.fix = [&] { ASSERT_EQ(DiskHolding(source, kRow144)->Save(path), 0); };
  user.answers = {Answer::Retry};
  ImageStore image{&user};
  EXPECT_TRUE(ReadDisk(user, *system, 0, Tracks::All, nullptr, image, SteppingTicks));
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text, "There is no floppy in drive");
  EXPECT_EQ(Bytes(image), Bytes(source));
}

TEST_F(RetryAfterFixingTest, RetrySeesTheProtectionTakenOff) {
  for (bool dos : {false, true}) {
    SCOPED_TRACE(dos ? "device-control path" : "Bios path");
    settings.useIoCtlWorking = dos;
    auto disk = FormattedMedium(kRow144);
    disk->writeProtected = true;
    ASSERT_EQ(disk->Save(path), 0);
    user.fix = [&] {
      SimulatedMedium medium;
      std::string error;
      ASSERT_TRUE(medium.Load(path, error));
      medium.writeProtected = false;
      ASSERT_EQ(medium.Save(path), 0);
    };
    user.messages.clear();
    user.answers = {Answer::Retry};
    ImageStore image{&user};
    MakeImage(image, kRow144);
    WriteDiskRequest request;
    request.diskCheck = false;
    EXPECT_TRUE(WriteDisk(user, *system, request, image, SteppingTicks));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "Diskette is write-protected");
    SimulatedMedium written;
    std::string error;
    ASSERT_TRUE(written.Load(path, error));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(written.ReadAll(80, 2, 18, bytes));
    EXPECT_EQ(bytes, Bytes(image));
  }
}

}  // namespace
}  // namespace kvx::test
