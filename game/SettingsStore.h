// Where the settings and the progress are kept between runs. The game asks
// for both once at start-up and hands a value back only when it changed;
// a store that cannot read or write says so itself and never stops the game.
#pragma once

#include "Progress.h"
#include "Settings.h"

namespace vornexa {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The defaults when nothing usable is kept.
    virtual Settings LoadSettings() = 0;
    virtual Progress LoadProgress() = 0;
    virtual void SaveSettings(const Settings& settings) = 0;
    virtual void SaveProgress(const Progress& progress) = 0;
};

// Remembers nothing: every run starts from the defaults.
class NoSettingsStore : public SettingsStore {
public:
    Settings LoadSettings() override { return {}; }
    Progress LoadProgress() override { return {}; }
    void SaveSettings(const Settings&) override {}
    void SaveProgress(const Progress&) override {}
};

}  // namespace vornexa
