// The game as a desktop application on GtkApplication, under the id the build
// gives it (org.vornexa.Vornexa, as its desktop entry and metainfo).
// A second start finds the running game on the session bus and raises its
// window instead of opening another; without a session bus the game runs as
// an instance of its own.
#pragma once

#include "GameShell.h"
#include "GtkPlatform.h"

namespace vornexa {

// Runs the game to its end and returns the exit status, as GameShell::Run.
// The shell's start-up and event loop run in the application's first
// activation, its shutdown in the application's shutdown.
int RunGameApplication(GtkPlatform& platform, GameShell& shell, const char* programName);

}  // namespace vornexa
