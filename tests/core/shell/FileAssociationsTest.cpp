#include "shell/FileAssociations.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kvx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIma = "application/x-kavornix-floppy-image";
constexpr const char* kImg = "application/x-raw-disk-image";
constexpr const char* kKvl = "application/x-kavornix-list";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every file below a directory with its content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path().string());
  return files;
}

// The value of `key` in the first group `group` of a key file, or "(none)".
std::string ValueIn(const std::string& text, const std::string& group, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') inGroup = line == "[" + group + "]";
    else if (inGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "(none)";
}

// The program as installed under a prefix the desktop does not read, with
// the desktop entry, MIME types and icon that the package installs.
class FileAssociationsTest : public ::testing::Test {
protected:
  FileAssociationsTest() { Install(prefix); }

  void Install(const std::string& at) {
    program = at + "/bin/kavornix";
    WriteText(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string resources = std::string(KAVORNIX_SOURCE_DIR) + "/resources/";
    WriteText(at + "/share/applications/kavornix.desktop", ReadText(resources + "desktop/kavornix.desktop"));
    WriteText(at + "/share/mime/packages/kavornix.xml", ReadText(resources + "mime/kavornix.xml"));
    WriteText(at + "/share/icons/hicolor/scalable/apps/kavornix.svg", ReadText(resources + "icons/kavornix.svg"));
  }
  std::string DesktopFile() const { return dirs.dataHome + "/applications/kavornix.desktop"; }
  std::string Package() const { return dirs.dataHome + "/mime/packages/kavornix.xml"; }
  std::string MimeApps() const { return dirs.configHome + "/mimeapps.list"; }
  std::string DefaultFor(const char* type) const {
    return ValueIn(ReadText(MimeApps()), "Default Applications", type);
  }
  void RegisterAll() {
    EXPECT_EQ(RegisterExtension("IMA", program, dirs), Registration::kDefault);
    EXPECT_EQ(RegisterExtension("IMG", program, dirs), Registration::kListed);
    EXPECT_EQ(RegisterExtension("KVL", program, dirs), Registration::kDefault);
  }

  test::TempDir tmp;
  XdgDirectories dirs{tmp / "data", tmp / "config", {tmp / "sys-data"}, {tmp / "sys-config"}, {"kde"}};
  std::string prefix = tmp / "opt/kavornix";
  std::string program;
};

TEST_F(FileAssociationsTest, InstalledEntryAndTypesAreMadeVisible) {
  RegisterAll();

  const std::string desktop = ReadText(DesktopFile());
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "MimeType"), std::string(kIma) + ";" + kImg + ";" + kKvl + ";");
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "Exec"), "\"" + program + "\" %f");
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "Icon"), prefix + "/share/icons/hicolor/scalable/apps/kavornix.svg");
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "Name"), "Kavornix");

  // Our own types only; the raw disk image type stays the system's.
  EXPECT_EQ(ReadText(MimeApps()),
            "[Default Applications]\n"
            "application/x-kavornix-floppy-image=kavornix.desktop;\n"
            "application/x-kavornix-list=kavornix.desktop;\n"
            "\n"
            "[Added Associations]\n"
            "application/x-kavornix-floppy-image=kavornix.desktop;\n"
            "application/x-kavornix-list=kavornix.desktop;\n");
  EXPECT_EQ(ReadText(Package()), ReadText(prefix + "/share/mime/packages/kavornix.xml"));
}

// The package's files are where the desktop reads them: nothing to do.
TEST_F(FileAssociationsTest, NothingToDoWhereTheDesktopSeesTheInstalledFiles) {
  const struct {
    const char* name;
    std::function<void(XdgDirectories&, const std::string& share)> place;
  } cases[] = {
      {"system data directory", [](XdgDirectories& d, const std::string& share) { d.dataDirs.push_back(share); }},
      {"with a trailing slash", [](XdgDirectories& d, const std::string& share) { d.dataDirs.push_back(share + "/"); }},
      {"first of several", [](XdgDirectories& d, const std::string& share) { d.dataDirs.insert(d.dataDirs.begin(), share); }},
      {"the user's data directory", [](XdgDirectories& d, const std::string& share) { d.dataHome = share; }},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    dirs = {root / "data", root / "config", {root / "sys-data"}, {root / "sys-config"}, {}};
    Install(root / "usr");
    c.place(dirs, root / "usr/share");
    const auto before = Snapshot(root.path());
    for (const char* extension : {"IMA", "IMG", "KVL"})
      EXPECT_EQ(RegisterExtension(extension, program, dirs), Registration::kInstalled) << c.name;
    EXPECT_EQ(Snapshot(root.path()), before) << c.name;
  }
}

// A program without an installed desktop entry beside it, such as one in a
// build tree, leaves the user's files alone.
TEST_F(FileAssociationsTest, ProgramThatIsNotInstalledWritesNothing) {
  WriteText(tmp / "build/src/app/kavornix", "#!/bin/sh\n");
  for (const std::string& other : {tmp / "build/src/app/kavornix", std::string("kavornix"), std::string()}) {
    for (const char* extension : {"IMA", "IMG", "KVL"})
      EXPECT_EQ(RegisterExtension(extension, other, dirs), Registration::kNotInstalled) << other;
    EXPECT_FALSE(fs::exists(dirs.dataHome)) << other;
    EXPECT_FALSE(fs::exists(dirs.configHome)) << other;
  }
}

// Another application keeps a type it has: a default for it, or an installed
// desktop entry that lists it.
TEST_F(FileAssociationsTest, AnotherApplicationKeepsItsType) {
  const char* kEntry = "[Desktop Entry]\nName=Other\nExec=other %f\nMimeType=application/x-kavornix-list;\n";
  const struct {
    const char* file;  // under the temporary directory
    const char* text;
    bool oursAdded;
  } cases[] = {
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", false},
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=kavornix.desktop;\n", false},
      {"config/mimeapps.list", "[Default Applications]\n  application/x-kavornix-list = other.desktop\n", false},
      {"config/kde-mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", false},
      {"sys-config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", false},
      {"sys-config/kde-mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n",
       false},
      {"data/applications/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n",
       false},
      {"sys-data/applications/mimeapps.list",
       "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", false},
      {"sys-data/applications/other.desktop", kEntry, false},
      {"sys-data/applications/vendor/other.desktop", kEntry, false},
      {"data/applications/other.desktop", "[Desktop Entry]\nMimeType=text/plain;application/x-kavornix-list\n",
       false},
      // Not a claim on this type.
      {"config/gnome-mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n",
       true},
      {"config/mimeapps.list", "[Added Associations]\napplication/x-kavornix-list=other.desktop;\n", true},
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=\n", true},
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-listing=other.desktop;\n", true},
      {"sys-data/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", true},
      {"sys-data/applications/other.desktop", "[Desktop Entry]\nName=Other\nHidden=true\n"
       "MimeType=application/x-kavornix-list;\n", true},
      {"sys-data/applications/other.desktop", "[Desktop Entry]\nName=Other\n\n[Desktop Action open]\n"
       "MimeType=application/x-kavornix-list;\n", true},
      {"sys-data/applications/other.desktop", "[Desktop Entry]\nMimeType=application/x-kavornix-listing;\n",
       true},
      {"sys-data/applications/other.txt", kEntry, true},
      {"sys-data/applications/kavornix.desktop", kEntry, true},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    dirs = {root / "data", root / "config", {root / "sys-data"}, {root / "sys-config"}, {"kde"}};
    const std::string file = root / c.file;
    WriteText(file, c.text);
    const Registration result = RegisterExtension("KVL", program, dirs);
    EXPECT_EQ(result, c.oursAdded ? Registration::kDefault : Registration::kListed) << c.file << ": " << c.text;
    EXPECT_NE(ValueIn(ReadText(DesktopFile()), "Desktop Entry", "MimeType").find(kKvl), std::string::npos);
    if (c.oursAdded) {
      EXPECT_EQ(DefaultFor(kKvl), "kavornix.desktop;") << c.file << ": " << c.text;
    } else {
      EXPECT_EQ(ReadText(file), c.text) << c.file;
      if (file != MimeApps()) {
        EXPECT_FALSE(fs::exists(MimeApps())) << c.file;
      }
    }
  }
}

// A user's entry of the same ID hides an installed one.
TEST_F(FileAssociationsTest, HiddenEntryOfAnotherApplicationDoesNotCount) {
  WriteText(tmp / "sys-data/applications/other.desktop",
            "[Desktop Entry]\nName=Other\nMimeType=application/x-kavornix-floppy-image;\n");
  WriteText(tmp / "data/applications/other.desktop", "[Desktop Entry]\nName=Other\nMimeType=text/plain;\n");
  EXPECT_EQ(RegisterExtension("IMA", program, dirs), Registration::kDefault);
}

// The raw disk image type is listed, never made ours, even where nobody else has it.
TEST_F(FileAssociationsTest, SharedRawDiskImageTypeIsNeverTaken) {
  EXPECT_EQ(RegisterExtension("img", program, dirs), Registration::kListed);
  EXPECT_FALSE(fs::exists(MimeApps()));
  EXPECT_EQ(ValueIn(ReadText(DesktopFile()), "Desktop Entry", "MimeType"),
            std::string(kIma) + ";" + kImg + ";" + kKvl + ";");
}

TEST_F(FileAssociationsTest, RegisteringTwiceChangesNothing) {
  WriteText(MimeApps(), "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n");
  EXPECT_EQ(RegisterExtension("IMA", program, dirs), Registration::kDefault);
  EXPECT_EQ(RegisterExtension("KVL", program, dirs), Registration::kListed);
  const auto before = Snapshot(tmp.path());
  for (const char* extension : {"IMA", "IMG", "KVL"}) RegisterExtension(extension, program, dirs);
  EXPECT_EQ(Snapshot(tmp.path()), before);
}

TEST_F(FileAssociationsTest, OtherContentOfMimeAppsListSurvives) {
  WriteText(MimeApps(),
            "# my choices\n"
            "[Added Associations]\n"
            "application/x-kavornix-list=other.desktop\n"
            "text/plain=editor.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/plain=editor.desktop;\n"
            "# keep me\n"
            "\n"
            "[Removed Associations]\n"
            "image/png=viewer.desktop;");
  EXPECT_EQ(RegisterExtension("KVL", program, dirs), Registration::kDefault);
  EXPECT_EQ(ReadText(MimeApps()),
            "# my choices\n"
            "[Added Associations]\n"
            "application/x-kavornix-list=other.desktop;kavornix.desktop;\n"
            "text/plain=editor.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/plain=editor.desktop;\n"
            "# keep me\n"
            "application/x-kavornix-list=kavornix.desktop;\n"
            "\n"
            "[Removed Associations]\n"
            "image/png=viewer.desktop;\n");
}

// The user's own entry of ours is kept; it gains the type when it lacks it.
TEST_F(FileAssociationsTest, UsersDesktopEntryGainsTheType) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"[Desktop Entry]\nName=Mine\nExec=/old/kavornix %f\nMimeType=text/x-foo\n",
       "[Desktop Entry]\nName=Mine\nExec=/old/kavornix %f\nMimeType=text/x-foo;application/x-kavornix-list;\n"},
      {"[Desktop Entry]\nMimeType=application/x-kavornix-list;text/x-foo;\n",
       "[Desktop Entry]\nMimeType=application/x-kavornix-list;text/x-foo;\n"},
      {"# mine\n[Desktop Entry]\nName=Mine\n\n[Desktop Action new]\nMimeType=text/x-foo;\n",
       "# mine\n[Desktop Entry]\nName=Mine\nMimeType=application/x-kavornix-list;\n\n"
       "[Desktop Action new]\nMimeType=text/x-foo;\n"},
  };
  for (const auto& c : cases) {
    WriteText(DesktopFile(), c.before);
    EXPECT_NE(RegisterExtension("KVL", program, dirs), Registration::kFailed);
    EXPECT_EQ(ReadText(DesktopFile()), c.after);
  }
}

TEST_F(FileAssociationsTest, OtherDesktopFilesAreLeftAlone) {
  const std::string other = dirs.dataHome + "/applications/other.desktop";
  const std::string text = "[Desktop Entry]\nName=Other\nMimeType=text/plain;\n";
  WriteText(other, text);
  RegisterAll();
  EXPECT_EQ(ReadText(other), text);
}

TEST(FileAssociationsExecTest, ProgramPathIsQuoted) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/kavornix", R"("/usr/bin/kavornix" %f)"},
      {"/opt/My Tools/kavornix", R"("/opt/My Tools/kavornix" %f)"},
      {"/opt/a$b/k", R"("/opt/a\\$b/k" %f)"},
      {"/opt/a\"b/k", R"("/opt/a\\"b/k" %f)"},
      {"/opt/a`b/k", R"("/opt/a\\`b/k" %f)"},
      {"/opt/a\\b/k", R"("/opt/a\\\\b/k" %f)"},
      {"/opt/100%/k", R"("/opt/100%%/k" %f)"},
      {"/opt/it's;(x)/k", R"("/opt/it's;(x)/k" %f)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecLine(c.program), c.exec) << c.program;
}

TEST_F(FileAssociationsTest, ExecLineInTheDesktopFile) {
  Install(tmp / "opt/My $Tools");
  EXPECT_EQ(RegisterExtension("ima", program, dirs), Registration::kDefault);
  EXPECT_EQ(ValueIn(ReadText(DesktopFile()), "Desktop Entry", "Exec"), DesktopExecLine(program));
  EXPECT_NE(DesktopExecLine(program).find("My \\\\$Tools"), std::string::npos);
}

TEST_F(FileAssociationsTest, ExtensionCaseDoesNotMatter) {
  const struct {
    const char* extension;
    const char* type;
    Registration result;
  } cases[] = {{"ima", kIma, Registration::kDefault}, {"Img", kImg, Registration::kListed},
               {"kVl", kKvl, Registration::kDefault}};
  for (const auto& c : cases) {
    EXPECT_EQ(MimeTypeForExtension(c.extension), c.type);
    EXPECT_EQ(RegisterExtension(c.extension, program, dirs), c.result) << c.extension;
  }
}

TEST_F(FileAssociationsTest, UnknownExtensionWritesNothing) {
  for (const char* extension : {"", "TXT", "IM", "IMAX", ".IMA", "IMA "}) {
    EXPECT_EQ(RegisterExtension(extension, program, dirs), Registration::kUnknownType) << extension;
    EXPECT_FALSE(fs::exists(dirs.dataHome)) << extension;
    EXPECT_FALSE(fs::exists(dirs.configHome)) << extension;
    EXPECT_TRUE(MimeTypeForExtension(extension).empty());
  }
}

// The files written are understood by the desktop's own library, which also
// checks that the program named by Exec exists.
TEST_F(FileAssociationsTest, DesktopLibraryFindsOurDefault) {
  if (!test::HaveProgram("gio")) GTEST_SKIP() << "gio not installed";
  Install(tmp / "opt/My $Tools");
  RegisterAll();
  const std::string env = "env -i LC_ALL=C HOME=" + test::ShellQuote(tmp.path().string()) +
                          " XDG_DATA_HOME=" + test::ShellQuote(dirs.dataHome) +
                          " XDG_CONFIG_HOME=" + test::ShellQuote(dirs.configHome) +
                          " XDG_DATA_DIRS=" + test::ShellQuote(dirs.dataDirs[0]) +
                          " XDG_CONFIG_DIRS=" + test::ShellQuote(dirs.configDirs[0]) + " ";
  for (const char* type : {kIma, kImg, kKvl}) {
    const test::CommandResult r = test::RunCommand(env + "$(command -v gio) mime " + type);
    const std::string line = r.out.substr(0, r.out.find('\n'));
    if (type == std::string(kImg)) {
      // Offered among the applications of the type; no default was written for it.
      if (test::HaveProgram("update-desktop-database")) {
        EXPECT_NE(r.out.find("Registered applications:\n\tkavornix.desktop"), std::string::npos) << r.out;
      }
      continue;
    }
    EXPECT_EQ(line.rfind("Default application for ", 0), 0u) << r.out << r.err;
    EXPECT_NE(line.find(type), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(": kavornix.desktop")) << line;
  }
  // Our types are known once the MIME database has been rebuilt.
  if (!test::HaveProgram("update-mime-database")) return;
  const struct {
    const char* name;
    const char* type;
  } files[] = {{"disk.IMA", kIma}, {"list.kvl", kKvl}};
  for (const auto& f : files) {
    WriteText(tmp / f.name, std::string("\0\1\2", 3));
    const test::CommandResult r =
        test::RunCommand(env + "$(command -v gio) info -a standard::content-type " + test::ShellQuote(tmp / f.name));
    EXPECT_NE(r.out.find("standard::content-type: " + std::string(f.type) + "\n"), std::string::npos)
        << r.out << r.err;
  }
}

TEST(FileAssociationsEnvironmentTest, DirectoriesFromTheEnvironment) {
  const struct {
    const char* dataHome;
    const char* configHome;
    const char* dataDirs;
    const char* configDirs;
    const char* desktop;
    XdgDirectories expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       {"/home/u/.local/share", "/home/u/.config", {"/usr/local/share", "/usr/share"}, {"/etc/xdg"}, {}}},
      {"/d", "/c", "/s1:/s2", "/x1:/x2", "ubuntu:GNOME",
       {"/d", "/c", {"/s1", "/s2"}, {"/x1", "/x2"}, {"ubuntu", "gnome"}}},
      // Relative and empty entries are ignored.
      {"rel", "", "rel:/s1::", "", "KDE",
       {"/home/u/.local/share", "/home/u/.config", {"/s1"}, {"/etc/xdg"}, {"kde"}}},
      {"", "rel", ":rel", "rel:", "",
       {"/home/u/.local/share", "/home/u/.config", {"/usr/local/share", "/usr/share"}, {"/etc/xdg"}, {}}},
  };
  for (const auto& c : cases) {
    test::ScopedEnvironment env;
    env.Set("HOME", "/home/u");
    const std::pair<const char*, const char*> vars[] = {{"XDG_DATA_HOME", c.dataHome},
                                                        {"XDG_CONFIG_HOME", c.configHome},
                                                        {"XDG_DATA_DIRS", c.dataDirs},
                                                        {"XDG_CONFIG_DIRS", c.configDirs},
                                                        {"XDG_CURRENT_DESKTOP", c.desktop}};
    for (const auto& [name, value] : vars) {
      if (value) env.Set(name, value);
      else env.Unset(name);
    }
    const XdgDirectories dirs = XdgDirectories::FromEnvironment();
    EXPECT_EQ(dirs.dataHome, c.expected.dataHome);
    EXPECT_EQ(dirs.configHome, c.expected.configHome);
    EXPECT_EQ(dirs.dataDirs, c.expected.dataDirs);
    EXPECT_EQ(dirs.configDirs, c.expected.configDirs);
    EXPECT_EQ(dirs.desktops, c.expected.desktops);
  }
}

}  // namespace
}  // namespace kvx
