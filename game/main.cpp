// Vornexa: the sliding-block puzzle in its GTK window, with its music.
#include "BackgroundMusic.h"
#include "CommandLine.h"
#include "GameApplication.h"
#include "GameShell.h"
#include "GameTexts.h"
#include "GtkPlatform.h"
#include "KeyFileSettingsStore.h"
#include "Random.h"
#include "ScreenView.h"
#include "Translation.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    vornexa::UseTranslations(vornexa::CatalogueDirectory());
    // Answered before any display is looked for.
    const vornexa::CommandLine line = vornexa::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case vornexa::CommandLine::Action::Help: std::fputs(vornexa::UsageText().c_str(), stdout); return 0;
    case vornexa::CommandLine::Action::Version: std::fputs(vornexa::VersionText().c_str(), stdout); return 0;
    case vornexa::CommandLine::Action::Fail:
        std::fputs(vornexa::CommandLineFailure(line.error).c_str(), stderr);
        return 2;
    case vornexa::CommandLine::Action::Play: break;
    }
    vornexa::GtkPlatform platform;
    vornexa::Random random;
    vornexa::ScreenView view(platform);
    vornexa::BackgroundMusic music;
    vornexa::KeyFileSettingsStore store;
    vornexa::GameShell shell(platform, view, music, random, store);
    shell.SetFirstLevel(line.level);
    // Leaving main stops nothing else: the shell has stopped the music, and
    // the platform, destroyed last, tears down the window and images.
    return vornexa::RunGameApplication(platform, shell, argv[0]);
}
