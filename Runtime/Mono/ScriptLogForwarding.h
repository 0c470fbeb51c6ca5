#pragma once
// The log hook that hands every logged message to the scripts' registered log handler
// (Application.CallLogCallback). The log output decides on which threads it runs; a thread
// that is not attached to the managed runtime is attached for the call and detached after,
// so that managed code never runs on a thread the runtime does not know.
#include <string>

#include "Runtime/Core/Utilities/Log.h"

void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type);
