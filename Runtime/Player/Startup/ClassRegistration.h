#pragma once
// The engine classes this build contains, and the start-up that makes them usable: every
// class's hooks registered, the class table and derivation matrix built, each class's
// transfers entered behind Object's virtual transfer operations, the message registry and the
// manager slots set up and the classes' initialization hooks run. The player's engine
// start-up and the content tool share this one sequence, so that both see the same classes
// with the same fields.
//
// Call after the runtime statics are created, on the main thread, once per process.

// Every class registrar of the build, each calling RegisterClassCallbacks for its class.
void RegisterAllClasses();

// RegisterAllClasses, InitializeAllClasses, the classes' transfers, CreateMessageHandler, the
// manager slots' class IDs and CallClassInitializationHooks, in that order. The
// post-initialization hooks and the message tables wait for graphics.
void InitializeEngineClasses();

// At shutdown, after every object has been deleted: the message registry, then the classes'
// clean-up hooks.
void CleanupEngineClasses();
