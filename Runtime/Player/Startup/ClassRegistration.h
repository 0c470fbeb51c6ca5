#pragma once
// The start-up that makes the engine classes usable: every class's hooks registered, the class
// table and derivation matrix built, each class's transfers entered behind Object's virtual
// transfer operations, the message registry and the manager slots set up and the classes'
// initialization hooks run. The player's engine start-up and the content tool share this one
// sequence, so that both see the same classes with the same fields.
//
// Which classes a build contains is not this library's to know: the list of class registrars
// (RegisterAllClasses) belongs to whatever assembles the engine above every subsystem, and is
// handed in here.
//
// Call after the runtime statics are created, on the main thread, once per process.

// Calls every class registrar of the build, each calling RegisterClassCallbacks for its class.
typedef void (*ClassRegistrarList)();

// The registrar list, InitializeAllClasses, the classes' transfers, CreateMessageHandler, the
// manager slots' class IDs and CallClassInitializationHooks, in that order. The
// post-initialization hooks and the message tables wait for graphics. False, with an error
// line and nothing set up, without a list.
bool InitializeEngineClasses(ClassRegistrarList registerAllClasses);

// At shutdown, after every object has been deleted: the message registry, then the classes'
// clean-up hooks.
void CleanupEngineClasses();
