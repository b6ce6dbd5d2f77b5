// The settings file: read every setting, save, read again. After one save
// the values are in the file's own form: a second save changes nothing and
// reads back the same settings.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"
#include "shell/SystemProfile.h"

#include <fstream>
#include <iterator>

namespace kvx::fuzz {
namespace {

// The host facts the settings read, fixed so runs repeat.
class FixedSystem : public SystemProfile {
public:
  std::string LanguageCode() const override { return "ENU"; }
  IntlSettings Intl() const override { return {}; }
  std::uint32_t Ticks() const override { return 123456; }
  std::string TempDirectory() const override { return "/tmp"; }
};

struct Loaded {
  Settings settings;
  std::vector<std::string> recent;
  std::string language;
};

Loaded Load(const Profile& profile) {
  static const FixedSystem system;
  Loaded loaded;
  RecentList recent;
  LoadSettings(profile, loaded.settings, recent, system,
               [&](const std::string& setting) { loaded.language = setting; });
  for (int i = 0; i < recent.count(); ++i) {
    std::string path;
    recent.RecentGet(i, path);
    loaded.recent.push_back(path);
  }
  return loaded;
}

// Saves with the program's English prefix.
Loaded SaveAndLoad(const std::string& path, const Loaded& loaded) {
  Profile profile(path);
  RecentList recent;
  for (std::size_t i = 0; i < loaded.recent.size(); ++i) recent.RecentPut(static_cast<int>(i), loaded.recent[i]);
  Check(SaveSettings(profile, loaded.settings, recent, "ENU", nullptr), "the settings cannot be saved");
  // Nothing counted during the run: the statistics stay as they are.
  const FixedSystem system;
  RunCounters run;
  run.startTick = system.Ticks();
  UpdateStatistics(profile, run, system);
  return Load(Profile(path));
}

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx::fuzz;
  static const Sandbox sandbox("settings");
  const std::string path = sandbox.scratch() + "/KAVORNIX.INI";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const Loaded first = Load(kvx::Profile(path));
  const Loaded second = SaveAndLoad(path, first);
  const std::string saved = Content(path);
  const Loaded third = SaveAndLoad(path, second);
  Check(third.settings == second.settings && third.recent == second.recent, "saved settings read back otherwise");
  Check(Content(path) == saved, "saving saved settings again changes the file");
  return 0;
}
