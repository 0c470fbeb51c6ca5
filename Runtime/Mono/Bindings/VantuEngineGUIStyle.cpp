// Internal calls of VantuEngine.GUIStyle, VantuEngine.GUIStyleState and VantuEngine.RectOffset:
// handle objects over the native style record, its states and offsets; the style's drawing and
// measuring take the record's address.
#include <cstring>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GUIContentConversion.h"
#include "Runtime/Mono/Bindings/GUIStyleArguments.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Liveness/vantu_liveness.h"
#include "Runtime/Mono/NativeObjectResolution.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Text/Font.h"

namespace
{
// The one method name handed to every record lookup in these bindings, whichever call was made, so
// a raise names this rather than the property that was used.
constexpr const char* kGetRef = "GetRef";

// Stores the native address in the first pointer-sized slot after the MonoObject header. The
// managed classes must therefore declare their native pointer as their first field; a field placed
// before it would be overwritten. The copy goes through memcpy, so no typed pointer is formed into
// the managed object.
void SetRecord(MonoObject* handle, void* record)
{
    std::memcpy(reinterpret_cast<char*>(handle) + sizeof(MonoObject), &record, sizeof(record));
}

// Typed view of the record behind a handle. The cast is unchecked: T must be the type that the
// handle's Init allocated, or the type of the part of a style that the handle points to. Callers
// use the reference without a null test, since a handle with no record raises inside the lookup.
template <class T> T& Record(MonoObject* self)
{
    return *static_cast<T*>(GetHandleRecordOrRaise(self, kGetRef));
}

// The managed Rect, Vector2 and Color are laid out as these.
static_assert(sizeof(Rectf) == 16 && sizeof(Vector2f) == 8 && sizeof(ColorRGBAf) == 16);

// Turns a managed asset reference into the instance ID that the style records store. They hold a
// number rather than a pointer, so a record does not own the texture or font. The answer is 0 when
// no native object of the given class is found, and storing that 0 clears the reference.
int32_t InstanceIDOf(MonoObject* wrapper, int32_t classID)
{
    Object* object = TryGetNativeObjectFromScriptingWrapper(wrapper, classID);
    return object ? object->GetInstanceID() : 0;
}

// GUIStyleState -----------------------------------------------------------------------------

void GUIStyleState_Init(MonoObject* self)
{
    // The handle owns this allocation from here until Cleanup deletes it. Init writes the address
    // without looking at the old one, so it is to be run once on a handle.
    SetRecord(self, new GUIStyleState());
}

void GUIStyleState_Cleanup(MonoObject* self)
{
    if (GUIStyleState* record = static_cast<GUIStyleState*>(GetHandleRecord(self)))
    {
        // The address is cleared after the delete, so a second Cleanup on the same handle finds
        // null and does nothing, and later property calls do not reach freed memory through it.
        delete record;
        SetRecord(self, nullptr);
    }
}

VANTU_BINDING void GUIStyleState_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    Record<GUIStyleState>(self).background = InstanceIDOf(texture, ClassID_Texture2D);
}

VANTU_BINDING void GUIStyleState_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    // The record keeps the colour as four plain floats in the order r, g, b, a, so the value is
    // copied component by component.
    float* color = Record<GUIStyleState>(self).textColor;
    color[0] = value->r, color[1] = value->g, color[2] = value->b, color[3] = value->a;
}

// RectOffset --------------------------------------------------------------------------------

void RectOffset_Init(MonoObject* self)
{
    SetRecord(self, new RectOffset());
}

void RectOffset_Cleanup(MonoObject* self)
{
    if (RectOffset* record = static_cast<RectOffset*>(GetHandleRecord(self)))
    {
        // Same order as for the style state: delete first, then clear the handle, which makes a
        // repeated Cleanup harmless.
        delete record;
        SetRecord(self, nullptr);
    }
}

VANTU_BINDING int32_t RectOffset_get_left(MonoObject* self)
{
    return Record<RectOffset>(self).left;
}
VANTU_BINDING void RectOffset_set_left(MonoObject* self, int32_t v)
{
    Record<RectOffset>(self).left = v;
}
VANTU_BINDING int32_t RectOffset_get_right(MonoObject* self)
{
    return Record<RectOffset>(self).right;
}
VANTU_BINDING void RectOffset_set_right(MonoObject* self, int32_t v)
{
    Record<RectOffset>(self).right = v;
}
VANTU_BINDING int32_t RectOffset_get_top(MonoObject* self)
{
    return Record<RectOffset>(self).top;
}
VANTU_BINDING void RectOffset_set_top(MonoObject* self, int32_t v)
{
    Record<RectOffset>(self).top = v;
}
VANTU_BINDING int32_t RectOffset_get_bottom(MonoObject* self)
{
    return Record<RectOffset>(self).bottom;
}
VANTU_BINDING void RectOffset_set_bottom(MonoObject* self, int32_t v)
{
    Record<RectOffset>(self).bottom = v;
}

VANTU_BINDING int32_t RectOffset_get_horizontal(MonoObject* self)
{
    const RectOffset& o = Record<RectOffset>(self);
    // The sum is formed in unsigned arithmetic because signed overflow is undefined in C++.
    // Offsets of 4 and 6 give 10; 2147483647 and 1 wrap to -2147483648 instead.
    return int32_t(uint32_t(o.left) + uint32_t(o.right));
}

VANTU_BINDING int32_t RectOffset_get_vertical(MonoObject* self)
{
    const RectOffset& o = Record<RectOffset>(self);
    // Unsigned for the same reason as the horizontal sum: extreme top and bottom values wrap
    // round.
    return int32_t(uint32_t(o.top) + uint32_t(o.bottom));
}

// The record is only read: the enlarged rectangle is a new value returned to the caller, and the
// one passed in stays as it was.
VANTU_BINDING Rectf RectOffset_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    return AddRectOffset(Record<RectOffset>(self), *rect);
}

// Counterpart of Add, applying the same four offsets through RemoveRectOffset. It too leaves both
// the record and the given rectangle unchanged.
VANTU_BINDING Rectf RectOffset_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    return RemoveRectOffset(Record<RectOffset>(self), *rect);
}

// GUIStyle ----------------------------------------------------------------------------------

void GUIStyle_RegisterObjectForAssetGarbageCollection(MonoObject* self)
{
    // The mark is set on the object's class, not on the one instance, so a single call covers the
    // other objects of that class too. The null test is needed because the class is read from the
    // object itself.
    if (self)
        liveness_mark_class_always_reported(mono_object_get_class(self));
}

void GUIStyle_Init(MonoObject* self)
{
    // Unlike the two smaller records, this one is not deleted directly in its Cleanup but handed
    // to the main thread's release queue.
    SetRecord(self, new GUIStyle());
}

// The release queue carries untyped addresses. The cast back to GUIStyle makes the delete run the
// destructor, which frees members such as the name; deleting through a void pointer would be
// undefined.
void DeleteStyle(void* record)
{
    delete static_cast<GUIStyle*>(record);
}

// The finalizer calls this on the collector's thread, while a GUI window record of the main
// thread may still hold the style record's address for its title bar (GUIWindow::nativeStyle,
// kept past the release of its pinned handle until the window is declared again): the record is
// deleted on the main thread, between its frames, never under a window being drawn.
void GUIStyle_Cleanup(MonoObject* self)
{
    // The address is taken out of the handle now, and only the address travels to the main thread.
    // The deferred deletion must not go back to the managed object, since the collector may have
    // reclaimed it by then.
    ReleaseHandleRecordOnMainThread(&DeleteStyle, TakeHandleRecord(self));
}

VANTU_BINDING MonoString* GUIStyle_get_name(MonoObject* self)
{
    return NewScriptingString(Record<GUIStyle>(self).name);
}

VANTU_BINDING void GUIStyle_set_name(MonoObject* self, MonoString* value)
{
    GUIStyle& style = Record<GUIStyle>(self);
    // A null managed string is stored as an empty name and never reaches the conversion. The
    // record is looked up first, so a handle without one raises before any text is converted.
    style.name = value ? ScriptingStringToUTF8(value) : std::string();
}

// The result is an address inside the style record, not a separate allocation. It stays valid only
// as long as the style does, and it must never be deleted on its own.
VANTU_BINDING void* GUIStyle_GetStyleStatePtr(MonoObject* self, int32_t index)
{
    return &Record<GUIStyle>(self).states[index];
}

VANTU_BINDING void* GUIStyle_GetRectOffsetPtr(MonoObject* self, int32_t index)
{
    GUIStyle& style = Record<GUIStyle>(self);
    // The order of this table is the meaning of the index on the managed side: 0 is border, 1
    // margin, 2 padding and 3 overflow. Reordering it would quietly hand out the wrong offsets. As
    // with the states, the addresses point into the style record.
    RectOffset* offsets[4] = {&style.border, &style.margin, &style.padding, &style.overflow};
    // The mask keeps the index within the table: 5 becomes 1 and gives margin, and -1 becomes 3
    // and gives overflow. A wrong index thus yields some valid offset rather than an error.
    return offsets[index & 3];
}

VANTU_BINDING int32_t GUIStyle_get_imagePosition(MonoObject* self)
{
    return Record<GUIStyle>(self).imagePosition;
}
VANTU_BINDING int32_t GUIStyle_get_alignment(MonoObject* self)
{
    return Record<GUIStyle>(self).alignment;
}
VANTU_BINDING void GUIStyle_set_alignment(MonoObject* self, int32_t v)
{
    Record<GUIStyle>(self).alignment = v;
}
VANTU_BINDING MonoBoolean GUIStyle_get_wordWrap(MonoObject* self)
{
    return ToBindingBool(Record<GUIStyle>(self).wordWrap);
}

VANTU_BINDING void GUIStyle_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* value)
{
    // The offset is stored as two floats, so the vector is put together here and written through
    // the caller's pointer.
    const GUIStyle& style = Record<GUIStyle>(self);
    *value = Vector2f(style.contentOffset[0], style.contentOffset[1]);
}

VANTU_BINDING void GUIStyle_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* value)
{
    GUIStyle& style = Record<GUIStyle>(self);
    style.contentOffset[0] = value->x;
    style.contentOffset[1] = value->y;
}

VANTU_BINDING void GUIStyle_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value)
{
    // This writes the clip offset, a field separate from the content offset above; setting one
    // leaves the other alone.
    GUIStyle& style = Record<GUIStyle>(self);
    style.clipOffset[0] = value->x;
    style.clipOffset[1] = value->y;
}

VANTU_BINDING float GUIStyle_get_fixedWidth(MonoObject* self)
{
    return Record<GUIStyle>(self).fixedWidth;
}
VANTU_BINDING float GUIStyle_get_fixedHeight(MonoObject* self)
{
    return Record<GUIStyle>(self).fixedHeight;
}
VANTU_BINDING MonoBoolean GUIStyle_get_stretchWidth(MonoObject* self)
{
    return ToBindingBool(Record<GUIStyle>(self).stretchWidth);
}
VANTU_BINDING void GUIStyle_set_stretchWidth(MonoObject* self, MonoBoolean v)
{
    // Managed booleans arrive as MonoBoolean. They are converted on the way in here and on the way
    // out in the getter, so the record holds a native flag.
    Record<GUIStyle>(self).stretchWidth = BindingBool(v);
}
VANTU_BINDING MonoBoolean GUIStyle_get_stretchHeight(MonoObject* self)
{
    return ToBindingBool(Record<GUIStyle>(self).stretchHeight);
}
VANTU_BINDING void GUIStyle_set_stretchHeight(MonoObject* self, MonoBoolean v)
{
    Record<GUIStyle>(self).stretchHeight = BindingBool(v);
}

// From here on, the measuring and drawing calls receive the style record's own address instead of
// the managed handle. There is no lookup and so no raise for a missing record: the caller must
// pass a live record and keep it alive for the length of the call.
float GUIStyle_Internal_GetLineHeight(GUIStyle* target)
{
    return target->GetLineHeight();
}

VANTU_BINDING void GUIStyle_SetFontInternal(MonoObject* self, MonoObject* font)
{
    // The font is kept by instance ID. Passing no font stores 0, which drops the style's own font.
    Record<GUIStyle>(self).font = InstanceIDOf(font, ClassID_Font);
}

void GUIStyle_Internal_Draw(MonoObject* content, const GUIStyleDrawArguments* a)
{
    const GUIContent& native = GUIContent::FromScriptingTemp(content);
    // The scalar arguments come in one struct, with the style's address as its target. Its flags
    // are integers, and any value other than zero counts as set.
    DrawStyle(*a->target, GetGUIState(), a->position, native, a->isHover != 0, a->isActive != 0, a->on != 0,
              a->hasKeyboardFocus != 0);
}

// Unlike Internal_Draw, this call is given no hover, active or focus flags. It passes the control
// ID and the current GUI state, and the drawing has to work from those.
void GUIStyle_INTERNAL_CALL_Internal_Draw2(GUIStyle* target, const Rectf* position, MonoObject* content,
                                           int32_t controlID, MonoBoolean on)
{
    IMGUI::DrawControl(*target, GetGUIState(), *position, GUIContent::FromScriptingTemp(content), controlID,
                       BindingBool(on));
}

float GUIStyle_Internal_GetCursorFlashOffset()
{
    GUIManager* manager = GetGUIManagerPtr();
    // The value is the time of the last input, so a cursor blink measured from it starts afresh
    // with each input. Without a GUI manager it is 0.
    return manager ? manager->GetLastInputTime() : 0.0f;
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(GUIStyle* target, const Rectf* position, MonoObject* content,
                                                int32_t pos, const ColorRGBAf* cursorColor)
{
    IMGUI::DrawCursor(*target, GetGUIState(), *position, GUIContent::FromScriptingTemp(content), pos,
                      *cursorColor);
}

void GUIStyle_Internal_DrawWithTextSelection(MonoObject* content,
                                             const GUIStyleDrawWithTextSelectionArguments* a)
{
    // Extends the flags of Internal_Draw with the two ends of the selection and the colours for
    // cursor and selection; all of them are read from the argument struct.
    IMGUI::DrawWithTextSelection(*a->target, GetGUIState(), a->position,
                                 GUIContent::FromScriptingTemp(content), a->isHover != 0, a->isActive != 0,
                                 a->on != 0, a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0,
                                 a->firstPos, a->lastPos, a->cursorColor, a->selectionColor);
}

void GUIStyle_SetDefaultFont(MonoObject* font)
{
    Object* object = TryGetNativeObjectFromScriptingWrapper(font, ClassID_Font);
    // This is a static setting shared by the styles, not a field of one record. It takes the font
    // object itself rather than an instance ID, and passes null on when no font is found. The cast
    // relies on the class ID given to the lookup above.
    GUIStyle::SetDefaultFont(static_cast<Font*>(object));
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle* target, const Rectf* position,
                                                            MonoObject* content, int32_t index, Vector2f* out)
{
    *out = target->GetCursorPixelPosition(*position, GUIContent::FromScriptingTemp(content), index);
}

// Inverse of GetCursorPixelPosition: that call turns a text index into a point, this one turns a
// point into a text index. Both need the same rectangle and content for the answers to agree.
int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle* target, const Rectf* position,
                                                             MonoObject* content, const Vector2f* point)
{
    return target->GetCursorStringIndex(*position, GUIContent::FromScriptingTemp(content), *point);
}

void GUIStyle_Internal_CalcSize(GUIStyle* target, MonoObject* content, Vector2f* out)
{
    *out = target->CalcSize(GUIContent::FromScriptingTemp(content));
}

// Height depends on the width offered, so the width is an input here, whereas CalcSize takes the
// content alone.
float GUIStyle_Internal_CalcHeight(GUIStyle* target, MonoObject* content, float width)
{
    return target->CalcHeight(GUIContent::FromScriptingTemp(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(GUIStyle* target, MonoObject* content, float* minWidth,
                                       float* maxWidth)
{
    // Both outputs are bound as references, so both pointers must be valid even if the caller
    // wants just one of the widths.
    target->CalcMinMaxWidth(GUIContent::FromScriptingTemp(content), *minWidth, *maxWidth);
}
} // namespace

// Builds the registration from the two names alone. GUI_CALL(RectOffset, get_left) registers the
// function RectOffset_get_left under "VantuEngine.RectOffset::get_left". A function's name is thus
// tied to the managed method's name, and renaming one side alone breaks the match.
#define GUI_CALL(klass, method)                                                                              \
    VANTU_INTERNAL_CALL(VantuEngine_##klass##_##method, "VantuEngine." #klass "::" #method, klass##_##method)
GUI_CALL(GUIStyleState, Init)
GUI_CALL(GUIStyleState, Cleanup)
GUI_CALL(GUIStyleState, SetBackgroundInternal)
GUI_CALL(GUIStyleState, INTERNAL_set_textColor)
GUI_CALL(RectOffset, Init)
GUI_CALL(RectOffset, Cleanup)
GUI_CALL(RectOffset, get_left)
GUI_CALL(RectOffset, set_left)
GUI_CALL(RectOffset, get_right)
GUI_CALL(RectOffset, set_right)
GUI_CALL(RectOffset, get_top)
GUI_CALL(RectOffset, set_top)
GUI_CALL(RectOffset, get_bottom)
GUI_CALL(RectOffset, set_bottom)
GUI_CALL(RectOffset, get_horizontal)
GUI_CALL(RectOffset, get_vertical)
GUI_CALL(RectOffset, INTERNAL_CALL_Add)
GUI_CALL(RectOffset, INTERNAL_CALL_Remove)
GUI_CALL(GUIStyle, RegisterObjectForAssetGarbageCollection)
GUI_CALL(GUIStyle, Init)
GUI_CALL(GUIStyle, Cleanup)
GUI_CALL(GUIStyle, get_name)
GUI_CALL(GUIStyle, set_name)
GUI_CALL(GUIStyle, GetStyleStatePtr)
GUI_CALL(GUIStyle, GetRectOffsetPtr)
GUI_CALL(GUIStyle, get_imagePosition)
GUI_CALL(GUIStyle, get_alignment)
GUI_CALL(GUIStyle, set_alignment)
GUI_CALL(GUIStyle, get_wordWrap)
GUI_CALL(GUIStyle, INTERNAL_get_contentOffset)
GUI_CALL(GUIStyle, INTERNAL_set_contentOffset)
GUI_CALL(GUIStyle, INTERNAL_set_Internal_clipOffset)
GUI_CALL(GUIStyle, get_fixedWidth)
GUI_CALL(GUIStyle, get_fixedHeight)
GUI_CALL(GUIStyle, get_stretchWidth)
GUI_CALL(GUIStyle, set_stretchWidth)
GUI_CALL(GUIStyle, get_stretchHeight)
GUI_CALL(GUIStyle, set_stretchHeight)
GUI_CALL(GUIStyle, Internal_GetLineHeight)
GUI_CALL(GUIStyle, SetFontInternal)
GUI_CALL(GUIStyle, Internal_Draw)
GUI_CALL(GUIStyle, INTERNAL_CALL_Internal_Draw2)
GUI_CALL(GUIStyle, Internal_GetCursorFlashOffset)
GUI_CALL(GUIStyle, INTERNAL_CALL_Internal_DrawCursor)
GUI_CALL(GUIStyle, Internal_DrawWithTextSelection)
GUI_CALL(GUIStyle, SetDefaultFont)
GUI_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition)
GUI_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex)
GUI_CALL(GUIStyle, Internal_CalcSize)
GUI_CALL(GUIStyle, Internal_CalcHeight)
GUI_CALL(GUIStyle, Internal_CalcMinMaxWidth)
