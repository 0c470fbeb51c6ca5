#pragma once
// Key codes and their names. Codes run from 0 (no key) to 569: keyboard keys, the mouse
// buttons at 323 + button, the joystick buttons from 330. Content files and scripts name keys
// by text ("left ctrl", "joystick 2 button 5"); matching is exact and case-sensitive. The two
// tables exist from the input manager class's initialization hook to its clean-up hook.
#include <cstdint>
#include <string>

constexpr int32_t kKeyCodeCount = 570;
constexpr int32_t kMouseButtonKeyCode = 323; // + button, buttons 0 to 6
constexpr int32_t kMouseButtonCount = 7;

// Fills both tables; does nothing when they exist.
void InitializeKeyNames();
void CleanupKeyNames();

// 0 for a name not in the table (or before the tables exist).
int32_t KeyNameToCode(const std::string& name);
// Empty for a code without a name, out of range, or before the tables exist.
const std::string& KeyCodeToName(int32_t code);
