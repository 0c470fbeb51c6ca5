#pragma once
// The game centre for the managed tests: the internal calls of VantuTests.TestPlatform that
// point the game-centre callbacks at a fixture class and the game kit at a loopback server the
// test starts, drive the native local-player operations, and deliver what the kit queued.

// While the runtime starts the test platform.
void RegisterManagedTestGameCenter();
