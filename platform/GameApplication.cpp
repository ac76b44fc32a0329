#include "GameApplication.h"

#include <gtk/gtk.h>

namespace vornexa {

namespace {

struct Running {
    GtkPlatform& platform;
    GameShell& shell;
    bool activated = false;
    bool opened = false;
    int status = 0;
};

void OnActivate(GApplication* application, gpointer data) {
    auto* running = static_cast<Running*>(data);
    // A later activation comes from a second start, while the game plays.
    if (running->activated) {
        running->platform.raiseWindow();
        return;
    }
    running->activated = true;
    running->platform.setApplication(GTK_APPLICATION(application));
    if (!running->shell.Open()) {
        running->status = 1;
        return;
    }
    running->opened = true;
    running->shell.Play();
    // The window stays until the platform goes; the application ends now.
    g_application_quit(application);
}

void OnShutdown(GApplication*, gpointer data) {
    auto* running = static_cast<Running*>(data);
    if (running->opened) running->shell.Close();
}

}  // namespace

int RunGameApplication(GtkPlatform& platform, GameShell& shell, const char* programName) {
    // GtkApplication's start-up would end the process with a message of its
    // own when there is no display; the game's start-up says why, as it
    // always has.
    if (!platform.hasDisplay()) return shell.Run();
    Running running{platform, shell};
    GtkApplication* application = gtk_application_new(VORNEXA_APPLICATION_ID, G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(application, "activate", G_CALLBACK(OnActivate), &running);
    g_signal_connect(application, "shutdown", G_CALLBACK(OnShutdown), &running);
    char* arguments[] = {const_cast<char*>(programName), nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, arguments);
    g_object_unref(application);
    return running.status != 0 ? running.status : status;
}

}  // namespace vornexa
