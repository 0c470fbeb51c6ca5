#pragma once
// The player's answer to SIGINT and SIGTERM. The first signal asks the frame loop to stop
// (the handler given, which sets a flag read between frames) so that the player quits
// cleanly. A player stuck inside a frame never reads that flag: a second signal, or the first
// one still unanswered after kTerminationGraceSeconds, ends the process at once by the
// signal's own default action, so the parent sees the conventional status.
const int kTerminationGraceSeconds = 5;

// Installs the handlers and starts the watchdog thread that enforces the grace period. Call
// once, from the main thread, before the engine starts.
void InstallTerminationSignals(void (*requestTermination)(int signal));

// The first SIGINT or SIGTERM received; 0 when none came.
int GetTerminationSignal();
