#pragma once
#include <cstdint>
// What the process entry registers with the managed runtime before anything else runs: the
// three start-up switches, the compiled managed modules and the native entry points that
// managed code imports from "__Internal".
//
// On this platform the runtime compiles managed code just in time, so there are no compiled
// modules to register, and ahead-of-time-only execution stays off. "__Internal" imports resolve
// through the executable's own symbol table (it is linked to export its symbols), so the entry
// points need no table: the bridges that implement them export them under their names.

// The gyroscope switch of the motion sensors: off in this build, and nothing turns it on.
extern bool gyroscopeEnabled;
// Whether the runtime may run ahead-of-time compiled code only (false here: it compiles just
// in time).
extern bool aheadOfTimeOnly;
// The scripting host's switch for calling compiled method pointers directly.
extern int32_t useCompiledMethodPointers;

void RegisterMonoModules();
// How many compiled modules and entry points were registered (none on this platform).
int GetRegisteredMonoModuleCount();
