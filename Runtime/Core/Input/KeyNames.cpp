/*
 * Translates between key codes and key names with an array indexed by code and a map ordered by
 * name. The array is filled first and the map is derived from it, so the two agree. Both live in
 * one heap object behind a single pointer, and lookups fall back to 0 or an empty name while that
 * pointer is null.
 */
#include "Runtime/Core/Input/KeyNames.h"

#include <map>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"

namespace
{
struct KeyNameTables
{
    std::string codeToName[kKeyCodeCount];
    std::map<std::string, int32_t> nameToCode;
};

KeyNameTables* s_Tables = nullptr;
// KeyCodeToName returns a reference, so its "no name" answer needs a string that outlives the
// call.
const std::string kNoName;

struct NamedKey
{
    int32_t code;
    const char* name;
};

const NamedKey kNamedKeys[] = {
    {8, "backspace"},      {9, "tab"},          {12, "clear"},        {13, "return"},
    {19, "pause"},         {27, "escape"},      {32, "space"},        {127, "delete"},
    {266, "[.]"},          {267, "[/]"},        {268, "[*]"},         {269, "[-]"},
    {270, "[+]"},          {271, "enter"},      {272, "equals"},      {273, "up"},
    {274, "down"},         {275, "right"},      {276, "left"},        {277, "insert"},
    {278, "home"},         {279, "end"},        {280, "page up"},     {281, "page down"},
    {300, "numlock"},      {301, "caps lock"},  {302, "scroll lock"}, {303, "right shift"},
    {304, "left shift"},   {305, "right ctrl"}, {306, "left ctrl"},   {307, "right alt"},
    {308, "left alt"},     {309, "right cmd"},  {310, "left cmd"},    {311, "left super"},
    {312, "right super"},  {313, "alt gr"},     {314, "compose"},     {315, "help"},
    {316, "print screen"}, {317, "sys req"},    {318, "break"},       {319, "menu"},
    {320, "power"},        {321, "euro"},       {322, "undo"},
};

// Fills ranges that do not overlap; codes outside them keep an empty name.
void FillCodeToName(std::string* names)
{
    for (const NamedKey& key : kNamedKeys)
        names[key.code] = key.name;
    // Printable characters name themselves; '%' and the upper-case letters have no key.
    for (int32_t c = 33; c <= 122; ++c)
        if (c != 37 && (c < 65 || c > 90))
            names[c] = std::string(1, char(c));
    for (int32_t i = 0; i <= 95; ++i)
        names[160 + i] = FormatString("world %d", int(i));
    for (int32_t i = 0; i <= 9; ++i)
        names[256 + i] = FormatString("[%d]", int(i));
    // Counting starts at 1, so "f1" lands on 282, just after "page down" at 281.
    for (int32_t i = 1; i <= 15; ++i)
        names[281 + i] = FormatString("f%d", int(i));
    for (int32_t i = 0; i < kMouseButtonCount; ++i)
        names[kMouseButtonKeyCode + i] = FormatString("mouse %d", int(i));
    // Each joystick takes 20 codes: "joystick 2 button 5" is 330 + 40 + 5 = 375. The last one,
    // joystick 11 button 19, is 569, the end of the array, so more joysticks or buttons need a
    // larger kKeyCodeCount.
    for (int32_t joystick = 0; joystick < 12; ++joystick)
        for (int32_t button = 0; button < 20; ++button)
            names[330 + 20 * joystick + button] =
                joystick == 0 ? FormatString("joystick button %d", int(button))
                              : FormatString("joystick %d button %d", int(joystick), int(button));
}
} // namespace

void InitializeKeyNames()
{
    if (s_Tables)
        return;
    void* memory = VANTU_MALLOC(kMemInput, sizeof(KeyNameTables));
    if (!memory)
        return;
    KeyNameTables* tables = new (memory) KeyNameTables();
    FillCodeToName(tables->codeToName);
    // Unnamed codes stay out of the map. Codes are visited in ascending order and emplace keeps
    // the first entry, so if two codes shared a name the lower one would be found.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        if (!tables->codeToName[code].empty())
            tables->nameToCode.emplace(tables->codeToName[code], code);
    // Published only after both tables are complete.
    s_Tables = tables;
}

void CleanupKeyNames()
{
    if (!s_Tables)
        return;
    // Placement new built the object, so its strings and map are destroyed explicitly before the
    // memory goes back. References obtained from KeyCodeToName's table end here.
    s_Tables->~KeyNameTables();
    MemoryFree(s_Tables, kMemInput);
    s_Tables = nullptr;
}

int32_t KeyNameToCode(const std::string& name)
{
    if (!s_Tables)
        return 0;
    std::map<std::string, int32_t>::const_iterator found = s_Tables->nameToCode.find(name);
    return found == s_Tables->nameToCode.end() ? 0 : found->second;
}

const std::string& KeyCodeToName(int32_t code)
{
    if (!s_Tables || code < 0 || code >= kKeyCodeCount)
        return kNoName;
    return s_Tables->codeToName[code];
}
