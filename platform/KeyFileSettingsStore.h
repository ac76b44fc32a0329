// The settings and the progress in two GLib key files: the settings under
// $XDG_CONFIG_HOME/vornexa/settings.ini, the progress under
// $XDG_STATE_HOME/vornexa/progress.ini. A file that is missing gives the
// defaults; one that cannot be read or holds what no save writes gives them
// too, with one warning on standard error, and is written anew whole at the
// next change. Each save writes a temporary file and renames it over the
// old one; a save that fails warns once and the game goes on.
#pragma once

#include "SettingsStore.h"

#include <string>

namespace vornexa {

class KeyFileSettingsStore : public SettingsStore {
public:
    // In the user's configuration and state directories.
    KeyFileSettingsStore();
    KeyFileSettingsStore(std::string settingsPath, std::string progressPath);

    Settings LoadSettings() override;
    Progress LoadProgress() override;
    void SaveSettings(const Settings& settings) override;
    void SaveProgress(const Progress& progress) override;

private:
    struct File {
        std::string path;
        bool writeWarned = false;
    };

    static void Write(File& file, const std::string& contents);

    File settings_;
    File progress_;
};

}  // namespace vornexa
