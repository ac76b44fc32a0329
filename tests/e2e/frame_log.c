/* Preloaded into the game by measure_game.py: writes the time of every frame
 * GTK finishes painting (CLOCK_MONOTONIC, microseconds) as a line of the file
 * named by VORNEXA_FRAME_LOG. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void gdk_window_end_draw_frame(void* window, void* context) {
    static void (*paint)(void*, void*);
    static FILE* log;
    if (!paint) paint = (void (*)(void*, void*))dlsym(RTLD_NEXT, "gdk_window_end_draw_frame");
    paint(window, context);
    if (!log && getenv("VORNEXA_FRAME_LOG")) log = fopen(getenv("VORNEXA_FRAME_LOG"), "w");
    if (log) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
        fflush(log);
    }
}
