#pragma once
// How scripts end the process. The runtime's own answer to System.Environment.Exit calls exit()
// on the thread concerned, while the main thread is inside a frame: the engine's exit clean-up
// would then run under running frames. Environment.Exit becomes an exit request to the player
// (RequestPlayerExit), which quits at the end of the frame and shuts down on the main thread;
// the thread that asked, when it is not the main thread, stays parked (safe for the collector)
// until the process ends. An exception that no script caught on a script's own thread, in a
// finalizer or in a pool work item ends only that work (the runtime's legacy policy, set at
// start-up); one that the runtime still treats as fatal is reported and ends the process at
// once with status 1, without clean-up, from the thread that threw.

// Installs the runtime's unhandled-exception hook; registers the replacement of
// Environment.Exit with the other internal calls.
void InstallScriptingProcessExit();
void RegisterScriptingProcessExitBindings();
// True once a thread is parked: the runtime cannot be shut down in order then, since a thread
// of its own will never come back to it.
bool IsScriptingThreadParked();
