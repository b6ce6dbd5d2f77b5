#include "shell/Session.h"

#include "shell/Languages.h"
#include "shell/SystemProfile.h"

namespace kvx {

void StartSession(Session& session, const SystemProfile& system,
                  const std::vector<std::string>& moduleDirectories) {
  Languages& languages = CurrentLanguages();
  languages.BuildLanguageList(moduleDirectories);
  LoadSettings(session.profile, session.settings, session.recent, system,
               [&](const std::string& setting) { languages.ChooseLanguage(setting, system.LanguageCode()); });
  session.run = RunCounters{};
  session.run.startTick = system.Ticks();
}

bool SaveSession(Session& session, const SystemProfile& system, const ExtensionRegistration& registerExtension) {
  const bool saved = SaveSettings(session.profile, session.settings, session.recent, CurrentLanguages().prefix(),
                                  registerExtension);
  UpdateStatistics(session.profile, session.run, system);
  return saved;
}

}  // namespace kvx
