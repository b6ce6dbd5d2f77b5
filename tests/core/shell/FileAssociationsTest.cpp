#include "shell/FileAssociations.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

class FileAssociationsTest : public ::testing::Test {
protected:
  std::string DesktopFile() const { return dirs.dataHome + "/applications/kavornix.desktop"; }
  std::string Package() const { return dirs.dataHome + "/mime/packages/kavornix.xml"; }
  std::string MimeApps() const { return dirs.configHome + "/mimeapps.list"; }
  std::string DefaultFor(const char* type) const {
    return ValueIn(ReadText(MimeApps()), "Default Applications", type);
  }
  void RegisterAll() {
    for (const char* extension : {"IMA", "IMG", "KVL"})
      EXPECT_TRUE(RegisterExtension(extension, program, dirs)) << extension;
  }

  test::TempDir tmp;
  XdgDirectories dirs{tmp / "data", tmp / "config", {tmp / "sys-data"}, {tmp / "sys-config"}, {"kde"}};
  std::string program = "/opt/kavornix/kavornix";
};

TEST_F(FileAssociationsTest, FreshSetupRegistersAllThree) {
  RegisterAll();

  const std::string desktop = ReadText(DesktopFile());
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "MimeType"), std::string(kIma) + ";" + kImg + ";" + kKvl + ";");
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "Exec"), "\"/opt/kavornix/kavornix\" %f");
  EXPECT_EQ(ValueIn(desktop, "Desktop Entry", "Type"), "Application");

  EXPECT_EQ(ReadText(MimeApps()),
            "[Default Applications]\n"
            "application/x-kavornix-floppy-image=kavornix.desktop;\n"
            "application/x-raw-disk-image=kavornix.desktop;\n"
            "application/x-kavornix-list=kavornix.desktop;\n"
            "\n"
            "[Added Associations]\n"
            "application/x-kavornix-floppy-image=kavornix.desktop;\n"
            "application/x-raw-disk-image=kavornix.desktop;\n"
            "application/x-kavornix-list=kavornix.desktop;\n");

  const std::string package = ReadText(Package());
  for (const char* piece : {"type=\"application/x-kavornix-floppy-image\"", "pattern=\"*.ima\"",
                            "type=\"application/x-kavornix-list\"", "pattern=\"*.kvl\""})
    EXPECT_NE(package.find(piece), std::string::npos) << piece;
}

// The raw disk image type is defined by us only when no MIME database has it.
TEST_F(FileAssociationsTest, ImgTypeDefinedOnlyWhereTheSystemLacksIt) {
  const struct {
    const char* file;  // under sys-data/mime
    const char* text;
    bool definedByUs;
  } cases[] = {
      {nullptr, nullptr, true},
      {"packages/freedesktop.org.xml",
       "<mime-info>\n  <mime-type type=\"application/x-raw-disk-image\">\n"
       "    <glob pattern=\"*.img\"/>\n  </mime-type>\n</mime-info>\n",
       false},
      {"types", "application/x-foo\napplication/x-raw-disk-image\n", false},
      // A type that merely refers to it does not define it.
      {"packages/other.xml",
       "<mime-info>\n  <mime-type type=\"application/x-raw-floppy-disk-image\">\n"
       "    <sub-class-of type=\"application/x-raw-disk-image\"/>\n  </mime-type>\n</mime-info>\n",
       true},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    dirs = {root / "data", root / "config", {root / "sys-data"}, {root / "sys-config"}, {}};
    if (c.file) WriteText(root / ("sys-data/mime/" + std::string(c.file)), c.text);
    RegisterAll();
    const std::string package = ReadText(Package());
    EXPECT_EQ(package.find("type=\"application/x-raw-disk-image\"") != std::string::npos, c.definedByUs)
        << (c.file ? c.file : "none");
    EXPECT_EQ(package.find("pattern=\"*.img\"") != std::string::npos, c.definedByUs);
    EXPECT_NE(package.find("pattern=\"*.ima\""), std::string::npos);
    EXPECT_NE(package.find("pattern=\"*.kvl\""), std::string::npos);
    EXPECT_EQ(DefaultFor(kImg), "kavornix.desktop;");
  }
}

TEST_F(FileAssociationsTest, ExistingDefaultIsNeverReplaced) {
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
      // Not a default for this type.
      {"config/gnome-mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n",
       true},
      {"config/mimeapps.list", "[Added Associations]\napplication/x-kavornix-list=other.desktop;\n", true},
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=\n", true},
      {"config/mimeapps.list", "[Default Applications]\napplication/x-kavornix-listing=other.desktop;\n", true},
      {"sys-data/mimeapps.list", "[Default Applications]\napplication/x-kavornix-list=other.desktop;\n", true},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    dirs = {root / "data", root / "config", {root / "sys-data"}, {root / "sys-config"}, {"kde"}};
    const std::string file = root / c.file;
    WriteText(file, c.text);
    EXPECT_TRUE(RegisterExtension("KVL", program, dirs)) << c.file << ": " << c.text;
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

TEST_F(FileAssociationsTest, RegisteringTwiceChangesNothing) {
  WriteText(MimeApps(), "[Default Applications]\napplication/x-raw-disk-image=other.desktop;\n");
  RegisterAll();
  const auto before = Snapshot(tmp.path());
  RegisterAll();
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
  EXPECT_TRUE(RegisterExtension("KVL", program, dirs));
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

TEST_F(FileAssociationsTest, ExistingDesktopEntryGainsTheType) {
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
    EXPECT_TRUE(RegisterExtension("KVL", program, dirs));
    EXPECT_EQ(ReadText(DesktopFile()), c.after);
  }
}

TEST_F(FileAssociationsTest, OtherDesktopFilesAreLeftAlone) {
  const std::string other = dirs.dataHome + "/applications/other.desktop";
  const std::string text = "[Desktop Entry]\nName=Other\nMimeType=application/x-kavornix-list;\n";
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
  program = "/opt/My Tools/kavornix";
  EXPECT_TRUE(RegisterExtension("ima", program, dirs));
  EXPECT_EQ(ValueIn(ReadText(DesktopFile()), "Desktop Entry", "Exec"), "\"/opt/My Tools/kavornix\" %f");
}

TEST_F(FileAssociationsTest, ExtensionCaseDoesNotMatter) {
  const struct {
    const char* extension;
    const char* type;
  } cases[] = {{"ima", kIma}, {"Img", kImg}, {"kVl", kKvl}};
  for (const auto& c : cases) {
    EXPECT_EQ(MimeTypeForExtension(c.extension), c.type);
    EXPECT_TRUE(RegisterExtension(c.extension, program, dirs));
    EXPECT_EQ(DefaultFor(c.type), "kavornix.desktop;") << c.extension;
  }
}

TEST_F(FileAssociationsTest, UnknownExtensionOrRelativeProgramWritesNothing) {
  const struct {
    const char* extension;
    const char* program;
  } cases[] = {
      {"", "/opt/kavornix"},     {"TXT", "/opt/kavornix"},  {"IM", "/opt/kavornix"},
      {"IMAX", "/opt/kavornix"}, {".IMA", "/opt/kavornix"}, {"IMA ", "/opt/kavornix"},
      {"IMA", ""},               {"IMA", "kavornix"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(RegisterExtension(c.extension, c.program, dirs)) << c.extension << " " << c.program;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << c.extension << " " << c.program;
    EXPECT_EQ(MimeTypeForExtension(c.extension).empty(), std::string(c.program) == "/opt/kavornix");
  }
}

// The files written are understood by the desktop's own library, which also
// checks that the program named by Exec exists.
TEST_F(FileAssociationsTest, DesktopLibraryFindsOurDefault) {
  if (!test::HaveProgram("gio")) GTEST_SKIP() << "gio not installed";
  program = tmp / "My $Tools/kavornix";
  WriteText(program, "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  RegisterAll();
  const std::string env = "env -i LC_ALL=C HOME=" + test::ShellQuote(tmp.path().string()) +
                          " XDG_DATA_HOME=" + test::ShellQuote(dirs.dataHome) +
                          " XDG_CONFIG_HOME=" + test::ShellQuote(dirs.configHome) +
                          " XDG_DATA_DIRS=" + test::ShellQuote(dirs.dataDirs[0]) +
                          " XDG_CONFIG_DIRS=" + test::ShellQuote(dirs.configDirs[0]) + " ";
  for (const char* type : {kIma, kImg, kKvl}) {
    const test::CommandResult r = test::RunCommand(env + "$(command -v gio) mime " + type);
    const std::string line = r.out.substr(0, r.out.find('\n'));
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
