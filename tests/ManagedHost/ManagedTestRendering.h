#pragma once
// Frames on Mesa for the managed tests: the internal calls of VantuTests.TestPlatform that start
// a headless device, draw the cameras' frame, read pixels back and stop again.

// While the runtime starts the test platform.
void RegisterManagedTestRendering();
// After the tests, for a run that did not stop what it started.
void StopManagedTestRendering();
