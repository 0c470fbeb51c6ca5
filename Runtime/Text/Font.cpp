#include "Runtime/Text/Font.h"

#include <algorithm>
#include <typeinfo>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GUIManagerInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
FontTextureRebuiltCallback g_RebuiltCallback = nullptr;

// Sorted list order: index as unsigned, then size, then style.
bool CharacterLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    return a.style < b.style;
}

void ClearDirectTable(CharacterInfo* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = CharacterInfo();
}
} // namespace

void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback)
{
    g_RebuiltCallback = callback;
}

FontTextureRebuiltCallback GetFontTextureRebuiltCallback()
{
    return g_RebuiltCallback;
}

Font::Font(MemoryLabel label) : NamedObject(label)
{
    ClearDirectTable(m_DirectTable);
    ResetPacking();
}

Font::~Font()
{
    CloseFaces();
}

void Font::CloseFaces()
{
    // After FreeType has stopped its faces are gone with it.
    if (!FontEngine::GetLibrary())
    {
        m_FaceCache.clear();
        return;
    }
    // A face may sit under two keys (the plain style shares the font data's design).
    std::set<FT_Face> closed;
    for (auto& entry : m_FaceCache)
        if (entry.second && closed.insert(entry.second).second)
            FT_Done_Face(entry.second);
    m_FaceCache.clear();
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::ApplyOldPixelScale()
{
    Texture* texture = m_Texture;
    if (!texture)
        if (Vantu::Material* material = m_DefaultMaterial)
            texture = dynamic_cast<Texture*>(
                ResolveTypedInstanceID<Object>(material->GetTextureInstanceID(FastPropertyName("_MainTex").index)));
    float scale = texture && texture->GetDataWidth() > 0 ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
    if (scale == 0)
        scale = 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        info.vert = Rectf(0, 0, 1 / scale, -1 / scale);
        info.width /= scale;
    }
    m_LineSpacing /= scale;
}

void Font::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_PixelScale < 0)
        ApplyOldPixelScale();
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadFontData();
        ResetCachedTexture();
    }
    if (!(awakeMode & 1))
        RebuildAllTextMeshes();
}

int Font::GetCharacterIndex(int character) const
{
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        int code = int(int8_t(uint8_t(character & 0xFF)));
        if (m_ConvertCase == 1 && code >= 'a' && code <= 'z')
            code -= 32;
        else if (m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
            code += 32;
        return int(uint32_t(code) - uint32_t(m_AsciiStartOffset));
    }
    // The offset comes from the font's file: unsigned arithmetic, as the index is.
    return int(uint32_t(character) - uint32_t(m_AsciiStartOffset));
}

void Font::NormaliseOverrides(int& size, int& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        size = 0;
        style = 0;
    }
}

const CharacterInfo* Font::FindCharacter(int character, int& size, int& style, bool& fromDirectTable)
{
    NormaliseOverrides(size, style);
    const unsigned index = unsigned(GetCharacterIndex(character));
    fromDirectTable = index < 256 && size == 0 && style == 0;
    if (fromDirectTable)
        return &m_DirectTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    const auto found = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), key, &CharacterLess);
    if (found == m_SortedCharacters.end() || found->index != index || found->size != size || found->style != style)
        return nullptr;
    return &*found;
}

void Font::GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    bool direct = false;
    const CharacterInfo* info = FindCharacter(character, size, style, direct);
    if (!info)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

bool Font::HasCharacterInTexture(int character, int size, int style)
{
    bool direct = false;
    const CharacterInfo* info = FindCharacter(character, size, style, direct);
    if (!info || (direct && info->width == 0))
        return false;
    StampUsed(*info);
    return true;
}

void Font::StampUsed(const CharacterInfo& entry)
{
    const int frame = GetPlayerFrameCounter();
    const_cast<CharacterInfo&>(entry).lastUsedFrame = frame;
    if (entry.listPosition < m_CharacterRects.size())
        m_CharacterRects[entry.listPosition].lastUsedFrame = frame;
}

bool Font::HasCharacter(int character)
{
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, 0, 0);
}

float Font::GetCharacterWidth(int character, int size, int style)
{
    bool direct = false;
    const CharacterInfo* info = FindCharacter(character, size, style, direct);
    return info ? m_Kerning * info->width : 0.0f;
}

float Font::GetLineSpacing(int size) const
{
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return m_LineSpacing * float(size) / float(m_FontSize);
}

void Font::AddCharacterInfo(int character, const Rectf& uv, const Rectf& vert, float width, bool flipped, int size,
                            int style)
{
    CharacterInfo info;
    info.index = uint32_t(character) - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = width;
    info.flipped = flipped;
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = GetPlayerFrameCounter();
    info.listPosition = uint32_t(m_CharacterRects.size());
    m_CharacterRects.push_back(info);
    if (info.index < 256 && info.size == 0 && info.style == 0)
    {
        m_DirectTable[info.index] = info;
        return;
    }
    const auto place = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), info, &CharacterLess);
    if (place != m_SortedCharacters.end() && !CharacterLess(info, *place))
        return; // the first entry stays
    m_SortedCharacters.insert(place, info);
}

void Font::RebuildCharacterLookup()
{
    ClearDirectTable(m_DirectTable);
    m_SortedCharacters.clear();
    for (size_t position = 0; position < m_CharacterRects.size(); ++position)
    {
        CharacterInfo& info = m_CharacterRects[position];
        if (info.index == uint32_t(-1))
            info.index = uint32_t(position);
        info.listPosition = uint32_t(position);
        if (info.index < 256 && info.size == 0 && info.style == 0)
        {
            m_DirectTable[info.index] = info;
            continue;
        }
        const auto place =
            std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), info, &CharacterLess);
        if (place != m_SortedCharacters.end() && !CharacterLess(info, *place))
            continue;
        m_SortedCharacters.insert(place, info);
    }
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorStringObject("Font.names can only be set for dynamic fonts.", GetInstanceID());
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

namespace
{
void RegisterFontClass()
{
    RegisterObjectClass<Font>();
    RegisterObjectTransfers<Font>();
}
// Until the immediate-mode GUI installs its manager, the player loop's once-a-frame expiry of
// cached text reaches the text generation cache through this one.
class TextGenerationExpiry : public GUIManagerInterface
{
  public:
    void GarbageCollectTextMeshes() override { TextMeshGenerator::GarbageCollect(); }
};
TextGenerationExpiry g_Expiry;

void StartFontEngine()
{
    FontEngine::Startup();
    // Only in place of the default: a GUI manager already installed expires text itself.
    if (typeid(GetGUIManagerInterface()) == typeid(GUIManagerInterface))
        SetGUIManagerInterface(&g_Expiry);
    // The engine's clean-up drops every cached text before objects are destroyed: a generator
    // outliving its font's objects would hold a mesh the object model has already freed.
    GetPlayerModuleHooks().freeGeneratedTexts = &TextMeshGenerator::Flush;
}
void StopFontEngine()
{
    if (&GetGUIManagerInterface() == &g_Expiry)
        SetGUIManagerInterface(nullptr);
    if (GetPlayerModuleHooks().freeGeneratedTexts == &TextMeshGenerator::Flush)
        GetPlayerModuleHooks().freeGeneratedTexts = nullptr;
    FontEngine::Shutdown();
}
} // namespace

void RegisterClass_Font()
{
    RegisterClassCallbacks(ClassID_Font, &RegisterFontClass, &StartFontEngine, nullptr, &StopFontEngine);
}
