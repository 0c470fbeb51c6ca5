#pragma once
// Process-wide objects that need set-up are created through a table of runtime statics, not
// through the order of static initialisers. A source file that owns such a global registers
// its create and destroy functions from its static initialiser; the player creates them all
// once during first-time engine set-up and destroys them at exit, in reverse.
//
// The table is used from one thread at a time (static initialisation, start-up and exit).
#include <cstdint>

typedef void (*RuntimeStaticFunction)();

constexpr int kMaxRuntimeStatics = 40;

// Adds an entry and returns the object unchanged, so that the owning global can be
// initialised with the call. A full table refuses the entry with an error.
void* RegisterRuntimeStaticObject(void* object, RuntimeStaticFunction create, RuntimeStaticFunction destroy,
                                  int32_t priority);

template <typename T>
T* RegisterRuntimeStaticObject(T* object, RuntimeStaticFunction create, RuntimeStaticFunction destroy,
                               int32_t priority)
{
    return static_cast<T*>(
        RegisterRuntimeStaticObject(static_cast<void*>(object), create, destroy, priority));
}

// Sorts the table by ascending priority and calls every create function. Entries registered
// while creating are created in the same pass, after the sorted ones.
void CreateRuntimeStatics();
// Calls the destroy functions from the last entry to the first.
void DestroyRuntimeStatics();

int GetRuntimeStaticCount();
