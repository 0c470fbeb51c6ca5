#pragma once
// The core's seams to the scripting host, filled with the embedded runtime: wrapper handles,
// thread attach, collection, class queries, invocation, the engine's managed exception, the
// reachability scan, and the script assets and script components with their execution order.
void InstallMonoScriptingHost();
void UninstallMonoScriptingHost();
