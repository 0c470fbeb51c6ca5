#pragma once
// The managed AsyncOperation of an engine operation, for the bindings that start one.
#include "Runtime/Mono/MonoTypes.h"

class AsyncOperation;

// A new managed AsyncOperation (its constructor not run) whose first field holds the
// operation; the wrapper keeps the reference the caller hands over. Null, with the reference
// given back, when the engine interface has no such class.
MonoObject* WrapAsyncOperation(AsyncOperation* operation);
