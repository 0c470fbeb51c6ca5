#pragma once
// Sound for the managed tests: the internal calls of VantuTests.TestPlatform that start an audio
// manager on the kit's manual output with a listener at the origin, mix a stretch of sound into
// a managed array, and stop again.

// While the runtime starts the test platform.
void RegisterManagedTestAudio();
// After the tests, for a run that did not stop what it started.
void StopManagedTestAudio();
