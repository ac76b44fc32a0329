// Ctrl-C, SIGTERM and SIGHUP ask a running subcommand to stop: it finishes
// cleanly (the terminal restored, no half-written output left behind)
// instead of dying at once.
#pragma once

namespace ymtool {

// Installs the handlers, without restarting interrupted calls.
void catchStopSignals();
bool stopRequested();

}  // namespace ymtool
