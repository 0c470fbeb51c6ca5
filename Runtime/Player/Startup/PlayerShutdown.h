#pragma once
// The player's end: telling scripts and subsystems that the application quits (a script may
// cancel an unforced quit), tearing the engine down, destroying every object in a fixed order
// of passes, and the last-moment process clean-up. Main thread only.

// False when a script cancelled the quit.
bool NotifyPlayerQuit(bool force);
// False when the quit was cancelled; everything keeps running then.
bool ShutdownPlayer(bool cleanupEngine, bool forceQuit);
void CleanupEngine();
// Destroys every engine object, the global managers last (the player settings in slot 0 go
// with the final pass).
void DestroyAllObjects();
// The process's last clean-up, on the main thread after the player has shut down; does
// nothing the second time. When an exit status was requested, the process then ends with it.
void ExitCleanup();

// From any thread (a script's Environment.Exit, an unhandled managed exception): the player
// quits at the end of the current frame, shuts down on the main thread and the process ends
// with this status. The first request's status stands.
void RequestPlayerExit(int status);
// -1 while no exit was requested.
int GetRequestedPlayerExitStatus();
