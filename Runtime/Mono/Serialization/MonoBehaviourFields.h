#pragma once
// Joins script components to managed-field serialization: each script class's script cache
// carries the command-list slot of its class, made on first use and freed with the cache.

// Installs the four transfer functions of script components' managed fields.
void InstallMonoBehaviourFieldTransfer();
