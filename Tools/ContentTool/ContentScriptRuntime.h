#pragma once
// The managed runtime as the content tool hosts it: the player's own runtime, started on a data
// folder's "Managed" folder with a MonoManager that loads the named assemblies, so that script
// components get the layout of their scripts' serialized fields. Once per process: the runtime
// cannot be started again after it stopped.
#include <string>
#include <vector>

// The assemblies a build loads: the MonoManager's list in the sources (a folder's mainData.json
// or the one source file), else the engine's and every other assembly of the folder in name
// order (entry 1 stays empty, as in the player); then those given on the command line that the
// list does not hold yet.
std::vector<std::string> ChooseContentAssemblies(const std::vector<std::string>& named,
                                                 const std::string& source, const std::string& managedFolder);

// The "Managed" folder beside a built file, as a data folder holds it for the player, when it
// holds the engine assembly; empty otherwise.
std::string FindManagedFolderBeside(const std::string& file);

// False with errors when the folder is not a "Managed" folder or the engine assembly does not
// load. The engine's current directory becomes the folder's parent, as in the player.
bool StartContentScriptRuntime(const std::string& managedFolder, const std::vector<std::string>& assemblies,
                               std::vector<std::string>& errors);
// Frees the manager and stops the runtime; nothing when it was not started.
void StopContentScriptRuntime();
