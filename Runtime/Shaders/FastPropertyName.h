#pragma once
// Shader property names turned into 32-bit IDs once, so that sheets, materials and the device
// compare integers. Ordinary names get sequence numbers 0, 1, 2 ... in order of first use; the
// name map owns a copy of every name and lives until Cleanup. The map has no lock: main thread.
//
// The device's built-in parameter tables (tagged IDs, bits 30-31) are not consulted yet: the
// graphics device does not offer them, so every name is an ordinary property here.
#include <cstdint>

struct FastPropertyName
{
    int32_t index = -1;

    void Init(const char* name);
    bool IsValid() const { return index != -1; }

    // The name of an ID: "<noninit>" for -1 and for an ID that no name holds.
    static const char* GetName(int32_t id);
    // Frees the name map; IDs start again at 0 (engine shutdown).
    static void Cleanup();
};
