#pragma once
// The immediate-mode GUI for the managed tests: the internal calls of VantuTests.TestPlatform that
// open and close a GUI pass, its clip frame included, around test code, so that it runs in the scope a
// script's OnGUI has.

// While the runtime starts the test platform.
void RegisterManagedTestGUI();
