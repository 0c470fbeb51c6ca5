// Fuzz target of the font reader: the bytes are a font's binary form, read with the class's own
// transfer, given a texture and awoken as a loaded font (a dynamic one opens its stored font
// file with FreeType and rebuilds its texture), then used as text uses it: lookups, character
// requests, a layout with markup, and written back. Whatever the bytes: never a crash, an
// overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    Font* font = static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemFont, kCreateObjectDefault));
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*font, bytes, kReadWriteFromSerializedFile);
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeAfterLoad(1);

    const UTF16String text("Ab <b>c</b><size=30>d</size>\t\xC3\xA9<quad width=2 height=1>\n<color=red>W</color>");
    font->CacheFontForText(text.Data(), text.Length(), 0, 0);
    // A larger size, where a damaged outline or em can ask for glyphs larger than the texture.
    font->CacheFontForText(text.Data(), 4, 64, 0);
    for (int c : {int('A'), int('b'), 0xE9, 0x141, 300})
    {
        Rectf vert, uv;
        bool flipped;
        font->GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
        font->GetCharacterWidth(c);
        font->HasCharacter(c);
    }
    TextLayoutSettings settings;
    settings.richText = true;
    settings.extents = Vector2f(60, 1e6f);
    settings.alignment = 1;
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    TextLayout layout(text.Data(), text.Length(), *font, settings, vertices);
    layout.LayoutText(false);
    layout.GetTextRect();
    WriteObjectToBuffer(*font, bytes, kReadWriteFromSerializedFile);
    Object::Delete(font);
    Object::Delete(texture);
    return 0;
}
