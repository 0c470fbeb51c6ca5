// Internal calls of VantuEngine.TextGenerator: a handle on a native text generation record
// that scripts populate with a layout and read back into their own arrays. A disposed or
// missing record raises NullReferenceException "GetRef".
#include <algorithm>
#include <cstring>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"

namespace
{
// Each managed generator keeps a native TextGenerator as its handle record: Init allocates it,
// Dispose takes it back and deletes it, and the calls in between reach it through Record, which
// raises instead of returning null. A script first populates the record with a text and its layout
// settings, then asks for counts and copies the results out. The record's valid flag gates the
// counts and copies, which give 0 while it is false; the extents are returned regardless. Result
// arrays belong to the caller and are never grown here.
TextGenerator& Record(MonoObject* self)
{
    return *static_cast<TextGenerator*>(GetHandleRecordOrRaise(self, "GetRef"));
}

// Read through the address the script passes, so the order and size of the four floats must match
// the managed colour.
struct ScriptColor
{
    float r, g, b, a;
};

VANTU_BINDING void TextGenerator_CUSTOM_Init(MonoObject* self)
{
    // A record already there is the managed object's own doing: it is replaced, not freed.
    SetHandleRecord(self, new TextGenerator());
}

VANTU_BINDING void TextGenerator_CUSTOM_Dispose(MonoObject* self)
{
    // Does not go through Record, so a missing record raises nothing here: deleting null has no
    // effect.
    delete static_cast<TextGenerator*>(TakeHandleRecord(self));
}

// The colour, extents and pivot are dereferenced directly, so their addresses must be those of
// live values. The result tells the script whether the layout can be read back.
VANTU_BINDING MonoBoolean TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal(
    MonoObject* self, MonoString* text, MonoObject* fontWrapper, const ScriptColor* color, int32_t fontSize,
    int32_t fontStyle, MonoBoolean richText, int32_t wrapMode, int32_t anchor, const Vector2f* extents,
    const Vector2f* pivot)
{
    TextGenerator* record = &Record(self);
    // A null wrapper skips the lookup, and a font that cannot be resolved also ends up as null;
    // Populate has to cope with having no font.
    Font* font = fontWrapper
                     ? static_cast<Font*>(TryGetNativeObjectFromScriptingWrapper(fontWrapper, ClassID_Font))
                     : nullptr;
    {
        // The length counts UTF-16 units, not characters: a letter followed by one emoji outside
        // the basic plane gives 3. A null string is laid out as an empty one.
        const UTF16String units =
            text ? UTF16String(mono_string_chars(text), int(mono_string_length(text))) : UTF16String();
        record->Populate(units, font, ColorFromScriptFloats(color->r, color->g, color->b, color->a), fontSize,
                         fontStyle, BindingBool(richText), wrapMode, anchor, *extents, *pivot);
    }
    // The handle is looked up again instead of reusing the pointer from before Populate. Had the
    // record been disposed or replaced in the meantime, the old pointer would dangle or describe
    // the wrong record.
    return ToBindingBool(Record(self).valid);
}

// Returned by value to the script, so the four floats must stay in this order.
struct ScriptRect
{
    float x, y, width, height;
};

VANTU_BINDING ScriptRect TextGenerator_Get_Custom_PropRectExtents(MonoObject* self)
{
    const TextGenerator& record = Record(self);
    // The origin is fixed at zero: extents of 200 by 50 give the rectangle (0, 0, 200, 50).
    return ScriptRect{0, 0, record.extents.x, record.extents.y};
}

VANTU_BINDING int32_t TextGenerator_Get_Custom_PropVertexCount(MonoObject* self)
{
    const TextGenerator& record = Record(self);
    // This is the record's own counter, not the size of its vertex array; GetVerts takes the
    // smaller of the two.
    return record.valid ? record.vertexCount : 0;
}

VANTU_BINDING int32_t TextGenerator_Get_Custom_PropCharacterCount(MonoObject* self)
{
    const TextGenerator& record = Record(self);
    return record.valid ? int32_t(record.characters.size()) : 0;
}

VANTU_BINDING int32_t TextGenerator_Get_Custom_PropLineCount(MonoObject* self)
{
    const TextGenerator& record = Record(self);
    return record.valid ? int32_t(record.lines.size()) : 0;
}

// Copies min(array length, count) records into the array's first elements.
template <class T> int32_t CopyInto(MonoArray* array, const T* records, int32_t count)
{
    // A null array counts as length 0, so it copies nothing and does not raise.
    const int32_t length = array ? int32_t(GetScriptingArrayLength(array)) : 0;
    // With 24 records, an array of 10 receives the first 10, while an array of 40 receives 24 and
    // keeps its other elements. The outer max turns a negative count into 0.
    const int32_t n = std::max(0, std::min(length, count));
    // Element 0 exists only in a non-empty array, so its address is not asked for otherwise. The
    // bytes are copied raw: T must have the size and layout of the managed element.
    if (n > 0)
        memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(T)), records, sizeof(T) * size_t(n));
    return n;
}

VANTU_BINDING int32_t TextGenerator_CUSTOM_GetVerts(MonoObject* self, MonoArray* vertices)
{
    const TextGenerator& record = Record(self);
    // Bounding by the array's real size keeps the copy inside it: a counter of 400 over 396 stored
    // vertices gives 396.
    const int32_t count = record.valid ? std::min(record.vertexCount, int32_t(record.vertices.size())) : 0;
    return CopyInto(vertices, record.vertices.data(), count);
}

VANTU_BINDING int32_t TextGenerator_CUSTOM_GetCharacters(MonoObject* self, MonoArray* characters)
{
    const TextGenerator& record = Record(self);
    return CopyInto(characters, record.characters.data(),
                    record.valid ? int32_t(record.characters.size()) : 0);
}

VANTU_BINDING int32_t TextGenerator_CUSTOM_GetLines(MonoObject* self, MonoArray* lines)
{
    const TextGenerator& record = Record(self);
    return CopyInto(lines, record.lines.data(), record.valid ? int32_t(record.lines.size()) : 0);
}
} // namespace

// One name yields both the registration identifier and, through #name, the managed method's name,
// so it must be spelled as the script class declares it.
#define TEXT_GENERATOR_CALL(name, function)                                                                  \
    VANTU_INTERNAL_CALL(VantuEngine_TextGenerator_##name, "VantuEngine.TextGenerator::" #name, function)
TEXT_GENERATOR_CALL(Init, TextGenerator_CUSTOM_Init)
TEXT_GENERATOR_CALL(Dispose, TextGenerator_CUSTOM_Dispose)
TEXT_GENERATOR_CALL(INTERNAL_CALL_Populate_Internal, TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal)
TEXT_GENERATOR_CALL(get_rectExtents, TextGenerator_Get_Custom_PropRectExtents)
TEXT_GENERATOR_CALL(get_vertexCount, TextGenerator_Get_Custom_PropVertexCount)
TEXT_GENERATOR_CALL(GetVerts, TextGenerator_CUSTOM_GetVerts)
TEXT_GENERATOR_CALL(get_characterCount, TextGenerator_Get_Custom_PropCharacterCount)
TEXT_GENERATOR_CALL(GetCharacters, TextGenerator_CUSTOM_GetCharacters)
TEXT_GENERATOR_CALL(get_lineCount, TextGenerator_Get_Custom_PropLineCount)
TEXT_GENERATOR_CALL(GetLines, TextGenerator_CUSTOM_GetLines)
