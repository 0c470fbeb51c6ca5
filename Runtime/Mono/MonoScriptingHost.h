#pragma once
// The core's seams to the scripting host, filled with the embedded runtime: wrapper handles,
// thread attach, collection, class queries, invocation and the engine's managed exception.
// What the script assets, script components and the reachability scan need stays the seam's
// default until those parts of the host exist.
void InstallMonoScriptingHost();
void UninstallMonoScriptingHost();
