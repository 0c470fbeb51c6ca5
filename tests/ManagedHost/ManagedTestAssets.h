#pragma once
// Assets the managed tests need but scripts cannot make: sprites cut from a texture, text
// assets of given bytes, render textures, shader names in the script mapper, and a texture's
// native state. Internal calls of VantuTests.TestPlatform.

// While the runtime starts the test platform.
void RegisterManagedTestAssets();
