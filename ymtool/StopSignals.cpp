#include "StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace ymtool {
namespace {

volatile std::sig_atomic_t requested = 0;

void requestStop(int) { requested = 1; }

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a signal ends a wait at once
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stopRequested() { return requested != 0; }

}  // namespace ymtool
