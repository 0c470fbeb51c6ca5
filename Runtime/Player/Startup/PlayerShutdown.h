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
// Also runs at process exit; does nothing the second time.
void ExitCleanup();
