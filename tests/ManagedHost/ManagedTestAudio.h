#pragma once
// Sound for the managed tests: the internal calls of VantuTests.TestPlatform that start an audio
// manager with a listener at the origin, on the kit's manual output or on SDL2's (dummy) device,
// mix a stretch of sound into a managed array, and stop again.

// While the runtime starts the test platform.
void RegisterManagedTestAudio();
// After the tests, for a run that did not stop what it started.
void StopManagedTestAudio();
