// Vornexa: the sliding-block puzzle in its GTK window, with its music.
#include "BackgroundMusic.h"
#include "GameShell.h"
#include "GtkPlatform.h"
#include "Random.h"
#include "ScreenView.h"

int main() {
    vornexa::GtkPlatform platform;
    vornexa::Random random;
    vornexa::ScreenView view(platform);
    vornexa::BackgroundMusic music;
    vornexa::GameShell shell(platform, view, music, random);
    // Leaving main stops nothing else: the shell has stopped the music, and
    // the platform, destroyed last, tears down the window and images.
    return shell.Run();
}
