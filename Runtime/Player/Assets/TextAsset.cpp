/*
 * Stores script text, filtering it when it is not valid UTF-8, and hooks up a callback that
 * registers the class and its transfers.
 */
#include "Runtime/Player/Assets/TextAsset.h"

#include "Runtime/Core/Utilities/UTF8Validation.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

bool TextAsset::SetScriptText(const std::string& text, bool keepRaw)
{
    if (keepRaw || IsValidUTF8(text.data(), text.size()))
    {
        m_Script = text;
        return true;
    }
    m_Script.clear();
    // Without the cast, bytes from 128 up would be negative where char is signed and would pass
    // the test.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 126)
            m_Script.push_back(c);
    return true;
}

namespace
{
void RegisterTextAssetClass()
{
    RegisterObjectClass<TextAsset>();
    RegisterObjectTransfers<TextAsset>();
}
} // namespace

void RegisterClass_TextAsset()
{
    RegisterClassCallbacks(ClassID_TextAsset, &RegisterTextAssetClass, nullptr, nullptr, nullptr);
}
