#pragma once
// The clone stream of the object model (ObjectCloning.h) over the serialized form: each source
// is written with the binary write transfer into a BlockMemoryCacheWriter, read back into its
// copy through MemoryCacherReadBlocks with the binary read transfer, and the copy's references
// are redirected by a reference-remap transfer. All three skip the hierarchy links (game object
// of a component, parent and children of a transform), which the copy already has.

// Enters the stream in the object model; done with the core class transfers at start-up.
void InstallBinaryCloneStream();
