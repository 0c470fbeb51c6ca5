#pragma once
// Shader tag names and values interned to integer IDs: 0, 1, 2 ... in order of first
// registration. Names compare ignoring ASCII letter case, so "LightMode" and "LIGHTMODE" are
// one tag; the name kept is the one written first. Main thread only.
#include <cstdint>

int32_t GetShaderTagID(const char* name);
// The name registered for the ID, or "<unknown tag>".
const char* GetShaderTagName(int32_t id);
// Empties the registry; IDs start again at 0 (shader system shutdown).
void ClearShaderTags();
