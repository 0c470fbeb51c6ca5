#pragma once
// The engine interface's one table of internal calls (InternalCallList.h). The class
// registration hands it to the scripting host (SetEngineInterfaceRegistration), which runs it
// once while the runtime starts, before any assembly is loaded.

// Calls every registration stub of InternalCallList.h in order.
void RegisterAllInternalCalls();
