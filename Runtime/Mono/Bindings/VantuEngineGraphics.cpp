// Internal calls that reach global rendering state rather than one object: immediate drawing
// with GL and Graphics.DrawTexture, the editor gizmos (nothing in the player), the scene's fog, the quality level's
// texture limit and the colour space, and colour gradients owned by their managed objects.
#include <algorithm>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Player/Assets/Gradient.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// GL: the managed modes are the primitive numbers scripts know; the device has its own.
bool ImmediateShape(int32_t mode, GfxPrimitiveType& shape)
{
    // Only 1, 4, 5 and 7 have a device shape, so 7 gives kPrimitiveQuads while 2, 3 or 6 return
    // false. On false the output is left unwritten, so a caller has to test the result before it
    // reads shape.
    switch (mode)
    {
    case 1:
        shape = kPrimitiveLines;
        return true;
    case 4:
        shape = kPrimitiveTriangles;
        return true;
    case 5:
        shape = kPrimitiveTriangleStripDeprecated;
        return true;
    case 7:
        shape = kPrimitiveQuads;
        return true;
    default:
        return false;
    }
}

// The thread check comes first, so a call from another thread is caught even when there is no
// device. Without a device the vertex is dropped silently.
VANTU_BINDING void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    ThrowIfNotMainThread("Vertex3");
    if (GfxDevice* device = GetGfxDevice())
        device->ImmediateVertex(x, y, z);
}

// The colour arrives by address and is read only when a device exists; it must point to a valid
// colour then.
VANTU_BINDING void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf* color)
{
    ThrowIfNotMainThread("Color");
    if (GfxDevice* device = GetGfxDevice())
        device->ImmediateColor(color->r, color->g, color->b, color->a);
}

// Any other mode raises before the device is touched.
VANTU_BINDING void GL_CUSTOM_Begin(int32_t mode)
{
    ThrowIfNotMainThread("Begin");
    // Holds no value until ImmediateShape returns true. The raise below has to leave the function,
    // because ImmediateBegin would otherwise receive an unset shape.
    GfxPrimitiveType shape;
    if (!ImmediateShape(mode, shape))
        RaiseVantuException("Invalid mode for GL.Begin");
    if (GfxDevice* device = GetGfxDevice())
        device->ImmediateBegin(shape);
}

// Draws what was collected since Begin with the pass set before.
VANTU_BINDING void GL_CUSTOM_End()
{
    ThrowIfNotMainThread("End");
    if (GfxDevice* device = GetGfxDevice())
        device->ImmediateEnd();
}

// The three gizmo calls have empty bodies but are still registered at the end of the file, so
// scripts that draw gizmos find their internal calls and nothing happens. They skip the thread
// check, since they touch no state.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f*, MonoString*, MonoBoolean) {}
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*) {}

// The native mirror of the managed InternalDrawTextureArguments (sequential layout).
struct InternalDrawTextureArguments
{
    // The managed struct is read in place through a pointer, so the order, type and size of these
    // fields must match the managed side. A field added or moved on one side alone would shift the
    // ones after it. The two MonoObject pointers are script wrappers, not native objects, and need
    // resolving before use.
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int32_t leftBorder, rightBorder, topBorder, bottomBorder;
    ColorRGBA color;
    MonoObject* material;
};

// A null or destroyed texture is DrawGUITexture's to report; a null material is the default.
void Graphics_CUSTOM_DrawTexture(const InternalDrawTextureArguments* arguments)
{
    ThrowIfNotMainThread("DrawTexture");
    // The lookup that does not raise is used for both wrappers, so a null result travels on to
    // DrawGUITexture instead of ending the call here.
    Texture* texture =
        static_cast<Texture*>(TryGetNativeObjectFromScriptingWrapper(arguments->texture, ClassID_Texture));
    Vantu::Material* material = static_cast<Vantu::Material*>(
        TryGetNativeObjectFromScriptingWrapper(arguments->material, ClassID_Material));
    // The four borders are passed as left, right, top, bottom, the order of the struct. They are
    // all int32_t, so the compiler would not notice two of them swapped.
    DrawGUITexture(arguments->screenRect, texture, arguments->sourceRect, arguments->leftBorder,
                   arguments->rightBorder, arguments->topBorder, arguments->bottomBorder, arguments->color,
                   material);
}

// The active scene's render settings; each setter applies the fog to the device at once.
RenderSettings* SceneRenderSettings(const char* name)
{
    // Each caller hands over its script-side member name for the thread check. The result can be
    // null, which is why each caller tests it before use.
    ThrowIfNotMainThread(name);
    return GetRenderSettings();
}

VANTU_BINDING MonoBoolean RenderSettings_Get_Custom_PropFog()
{
    RenderSettings* settings = SceneRenderSettings("get_fog");
    // Without render settings the answer is false, the same as with fog switched off.
    return ToBindingBool(settings && settings->GetUseFog());
}

VANTU_BINDING void RenderSettings_Set_Custom_PropFog(MonoBoolean value)
{
    if (RenderSettings* settings = SceneRenderSettings("set_fog"))
        settings->SetUseFog(BindingBool(value));
}

// The colour is copied out of the caller's memory only when settings exist; otherwise the pointer
// is never read.
VANTU_BINDING void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf* value)
{
    if (RenderSettings* settings = SceneRenderSettings("INTERNAL_set_fogColor"))
        settings->SetFogColor(*value);
}

// Start and end distance are set by separate calls. A script that changes both therefore passes
// through a state with one new and one old value, and that state has already been applied to the
// device.
VANTU_BINDING void RenderSettings_Set_Custom_PropFogStartDistance(float value)
{
    if (RenderSettings* settings = SceneRenderSettings("set_fogStartDistance"))
        settings->SetLinearFogStart(value);
}

VANTU_BINDING void RenderSettings_Set_Custom_PropFogEndDistance(float value)
{
    if (RenderSettings* settings = SceneRenderSettings("set_fogEndDistance"))
        settings->SetLinearFogEnd(value);
}

VANTU_BINDING int32_t QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    ThrowIfNotMainThread("get_masterTextureLimit");
    QualitySettings* settings = GetQualitySettings();
    // Reads the limit of the current quality level, so the answer can differ after a level change.
    // It is 0 when there are no quality settings.
    return settings ? settings->GetCurrent().textureQuality : 0;
}

// The same value again changes nothing; another re-limits every texture.
VANTU_BINDING void QualitySettings_Set_Custom_PropMasterTextureLimit(int32_t limit)
{
    ThrowIfNotMainThread("set_masterTextureLimit");
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetMasterTextureLimit(limit);
}

// -1 while there are no player settings; 0 (gamma) on a device without linear rendering.
VANTU_BINDING int32_t QualitySettings_Get_Custom_PropActiveColorSpace()
{
    ThrowIfNotMainThread("get_activeColorSpace");
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->GetColorSpace() : -1;
}

// Gradients: the managed object's first field holds its native gradient.
GradientNEW* GradientOrRaise(MonoObject* self)
{
    // Callers dereference the result at once, so a missing gradient has to end in a raise here and
    // not in a null return.
    return static_cast<GradientNEW*>(GetHandleRecordOrRaise(self, "GetRef"));
}

void Gradient_CUSTOM_Init(MonoObject* self)
{
    // From here the managed object owns the gradient through its handle field, until Cleanup
    // deletes it. The other gradient calls depend on this one having run first.
    SetHandleRecord(self, new GradientNEW());
}

// Called once, by the finalizer; the field keeps its value.
void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    // Uses the lookup that does not raise: an object without a gradient gives null, and deleting
    // null does nothing. As the field is not cleared, a second call or any later use would work on
    // freed memory.
    delete static_cast<GradientNEW*>(GetHandleRecord(self));
}

// Times outside 0 to 1 take the value at the nearer end: 1.5 evaluates as 1.0 and -0.2 as 0.0.
VANTU_BINDING ColorRGBAf Gradient_CUSTOM_Evaluate(MonoObject* self, float time)
{
    const ColorRGBA c = GradientOrRaise(self)->Evaluate(std::clamp(time, 0.0f, 1.0f));
    // The float divisor matters: a channel of 51 becomes 0.2, where an integer division would give
    // 0 for everything below 255.
    return ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Takes the class name without its namespace. Nothing is cached here, so each read of a key array
// repeats the lookup.
MonoClass* EngineClass(const char* name)
{
    return GetScriptingClassByName(name);
}

// Key times read back as fractions of 65535, channels as fractions of 255. The colour keys carry
// no alpha of their own (the alpha keys do): their alpha reads back as 255.
VANTU_BINDING MonoArray* Gradient_Get_Custom_PropColorKeys(MonoObject* self)
{
    // The receiver is resolved before the array is allocated, so a missing gradient raises without
    // creating one. The reference points at the live native gradient, not at a copy.
    const GradientNEW& gradient = *GradientOrRaise(self);
    // The length is the native key count, so a gradient without colour keys gives an empty array,
    // not null.
    MonoArray* keys =
        mono_array_new(mono_domain_get(), EngineClass("GradientColorKey"), gradient.m_NumColorKeys);
    for (uint32_t i = 0; i < gradient.m_NumColorKeys; ++i)
    {
        // The native size is used as the element stride. It must equal the size of the managed key
        // struct, or every element after the first would be written to the wrong place.
        GradientColorKey* key = static_cast<GradientColorKey*>(
            GetScriptingArrayElementAddress(keys, i, sizeof(GradientColorKey)));
        // Colour key i and alpha key i share the entry m_Keys[i]: red, green and blue belong to
        // the first, alpha to the second. The two can lie at different times, so the alpha in this
        // entry says nothing about the colour key.
        const ColorRGBA& c = gradient.m_Keys[i];
        key->color = ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 255.0f};
        // Times are stored as whole numbers up to 65535: 65535 reads back as 1.0 and 13107 as 0.2.
        // A time set by a script can therefore come back slightly rounded.
        key->time = gradient.m_ColorTimes[i] / 65535.0f;
    }
    return keys;
}

VANTU_BINDING MonoArray* Gradient_Get_Custom_PropAlphaKeys(MonoObject* self)
{
    // Mirrors the colour getter, but with its own count and its own times. With two colour keys
    // and three alpha keys, m_Keys[2] is read here for its alpha and never by the colour getter.
    const GradientNEW& gradient = *GradientOrRaise(self);
    MonoArray* keys =
        mono_array_new(mono_domain_get(), EngineClass("GradientAlphaKey"), gradient.m_NumAlphaKeys);
    for (uint32_t i = 0; i < gradient.m_NumAlphaKeys; ++i)
    {
        GradientAlphaKey* key = static_cast<GradientAlphaKey*>(
            GetScriptingArrayElementAddress(keys, i, sizeof(GradientAlphaKey)));
        key->alpha = gradient.m_Keys[i].a / 255.0f;
        key->time = gradient.m_AlphaTimes[i] / 65535.0f;
    }
    return keys;
}

// At most eight keys: a null or longer array is logged and refused.
template <class Key>
bool ConvertKeys(MonoArray* array, const char* invalid, const char* tooMany, Key* out, int& count)
{
    // Null is refused, but an empty array is not: it passes with a count of 0.
    if (!array)
    {
        ErrorString(invalid);
        return false;
    }
    const uint32_t length = GetScriptingArrayLength(array);
    // The length has to be tested before the copy, because the callers' buffers hold exactly
    // kMaxKeys elements. Eight keys pass; nine are refused with out and count untouched.
    if (length > uint32_t(GradientNEW::kMaxKeys))
    {
        char message[128];
        // tooMany is a format string that must hold two %d, the limit first and the given length
        // second. Nine colour keys log "Max number of color keys is 8 (given 9)". The length is
        // cast because %d expects an int.
        std::snprintf(message, sizeof(message), tooMany, GradientNEW::kMaxKeys, int(length));
        ErrorString(message);
        return false;
    }
    // Keys are copied by value, so the managed array is not needed after this loop.
    for (uint32_t i = 0; i < length; ++i)
        out[i] = *static_cast<const Key*>(GetScriptingArrayElementAddress(array, i, sizeof(Key)));
    count = int(length);
    return true;
}

// The type of out selects the Key of the template, and with it the element stride, so the buffer
// type must match the managed array's element type.
bool ConvertColorKeys(MonoArray* array, GradientColorKey* out, int& count)
{
    return ConvertKeys(array, "SetKeys: Invalid input ColorKey array",
                       "Max number of color keys is %d (given %d)", out, count);
}

bool ConvertAlphaKeys(MonoArray* array, GradientAlphaKey* out, int& count)
{
    return ConvertKeys(array, "SetKeys: Invalid input AlphaKey array",
                       "Max number of alpha keys is %d (given %d)", out, count);
}

VANTU_BINDING void Gradient_Set_Custom_PropColorKeys(MonoObject* self, MonoArray* value)
{
    // A fixed buffer on the stack is enough because ConvertKeys refuses anything longer. When it
    // does, the gradient keeps its old keys and self is not looked up at all.
    GradientColorKey keys[GradientNEW::kMaxKeys];
    int count = 0;
    if (ConvertColorKeys(value, keys, count))
        GradientOrRaise(self)->SetColorKeys(keys, count);
}

VANTU_BINDING void Gradient_Set_Custom_PropAlphaKeys(MonoObject* self, MonoArray* value)
{
    GradientAlphaKey keys[GradientNEW::kMaxKeys];
    int count = 0;
    if (ConvertAlphaKeys(value, keys, count))
        GradientOrRaise(self)->SetAlphaKeys(keys, count);
}

VANTU_BINDING void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientColorKey colors[GradientNEW::kMaxKeys];
    GradientAlphaKey alphas[GradientNEW::kMaxKeys];
    int colorCount = 0, alphaCount = 0;
    // Both arrays must convert before the gradient is touched, so a bad alpha array cannot leave
    // new colours with old alphas. If both are bad, only the colour array is logged, as the second
    // conversion is skipped.
    if (ConvertColorKeys(colorKeys, colors, colorCount) && ConvertAlphaKeys(alphaKeys, alphas, alphaCount))
        GradientOrRaise(self)->SetKeys(colors, colorCount, alphas, alphaCount);
}
} // namespace

// GL_CALL(Begin, ...) pastes together the identifier VantuEngine_GL_Begin and the string
// "VantuEngine.GL::Begin". Mono finds internal calls by such a string, so the first argument must
// be spelled exactly like the managed method. The other macros below follow the same pattern for
// their classes.
#define GL_CALL(name, function) VANTU_INTERNAL_CALL(VantuEngine_GL_##name, "VantuEngine.GL::" #name, function)
GL_CALL(Vertex3, GL_CUSTOM_Vertex3)
GL_CALL(INTERNAL_CALL_Color, GL_CUSTOM_INTERNAL_CALL_Color)
GL_CALL(Begin, GL_CUSTOM_Begin)
GL_CALL(End, GL_CUSTOM_End)

#define GIZMOS_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_Gizmos_##name, "VantuEngine.Gizmos::" #name, function)
GIZMOS_CALL(INTERNAL_CALL_DrawLine, Gizmos_CUSTOM_INTERNAL_CALL_DrawLine)
GIZMOS_CALL(INTERNAL_CALL_DrawIcon, Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon)
GIZMOS_CALL(INTERNAL_set_color, Gizmos_CUSTOM_INTERNAL_set_color)

VANTU_INTERNAL_CALL(VantuEngine_Graphics_DrawTexture, "VantuEngine.Graphics::DrawTexture",
                    Graphics_CUSTOM_DrawTexture)

#define RENDER_SETTINGS_CALL(name, function)                                                                 \
    VANTU_INTERNAL_CALL(VantuEngine_RenderSettings_##name, "VantuEngine.RenderSettings::" #name, function)
RENDER_SETTINGS_CALL(get_fog, RenderSettings_Get_Custom_PropFog)
RENDER_SETTINGS_CALL(set_fog, RenderSettings_Set_Custom_PropFog)
RENDER_SETTINGS_CALL(INTERNAL_set_fogColor, RenderSettings_CUSTOM_INTERNAL_set_fogColor)
RENDER_SETTINGS_CALL(set_fogStartDistance, RenderSettings_Set_Custom_PropFogStartDistance)
RENDER_SETTINGS_CALL(set_fogEndDistance, RenderSettings_Set_Custom_PropFogEndDistance)

#define QUALITY_SETTINGS_CALL(name, function)                                                                \
    VANTU_INTERNAL_CALL(VantuEngine_QualitySettings_##name, "VantuEngine.QualitySettings::" #name, function)
QUALITY_SETTINGS_CALL(get_masterTextureLimit, QualitySettings_Get_Custom_PropMasterTextureLimit)
QUALITY_SETTINGS_CALL(set_masterTextureLimit, QualitySettings_Set_Custom_PropMasterTextureLimit)
QUALITY_SETTINGS_CALL(get_activeColorSpace, QualitySettings_Get_Custom_PropActiveColorSpace)

#define GRADIENT_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_Gradient_##name, "VantuEngine.Gradient::" #name, function)
GRADIENT_CALL(Init, Gradient_CUSTOM_Init)
GRADIENT_CALL(Cleanup, Gradient_CUSTOM_Cleanup)
GRADIENT_CALL(Evaluate, Gradient_CUSTOM_Evaluate)
GRADIENT_CALL(get_colorKeys, Gradient_Get_Custom_PropColorKeys)
GRADIENT_CALL(set_colorKeys, Gradient_Set_Custom_PropColorKeys)
GRADIENT_CALL(get_alphaKeys, Gradient_Get_Custom_PropAlphaKeys)
GRADIENT_CALL(set_alphaKeys, Gradient_Set_Custom_PropAlphaKeys)
GRADIENT_CALL(SetKeys, Gradient_CUSTOM_SetKeys)
