#pragma once
// The platform side of the managed tests: the engine's input and time managers on a clock that
// the tests step, and stand-ins for the platform layer's touch table, on-screen keyboard,
// notification store and displays, which the tests drive through internal calls of the
// test assembly's VantuTests.TestPlatform class.

// After the runtime has started, before the tests run.
void StartManagedTestPlatform();
// After the tests: the handle objects they left behind are finalized and their records
// released.
void DrainManagedTestPlatform();
// The start of every stepped frame: main-thread calls, the new frame's input (touches and the
// mouse set since the last frame) and its clock.
void BeginManagedTestFrame(float seconds);
