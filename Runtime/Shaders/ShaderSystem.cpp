/*
 * Owns the global property sheet, the maximum LOD and the default texture environments, and
 * resolves property IDs to current values. The tag bits of an ID choose the route: built-in IDs go
 * to the device's parameter block, plain IDs go to the given sheet and then the global one, and -1
 * means no property. Each resolver also reports where its value came from and falls back to a
 * zero, identity or default object. Start-up creates the global sheet; shutdown releases it and
 * clears the name registries, after which start-up may run again.
 */
#include "Runtime/Shaders/ShaderSystem.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
struct ShaderSystemGlobals
{
    bool initialised = false;
    int32_t maximumLOD = INT32_MAX;
    // Null outside the span between start-up and shutdown, so every lookup tests it before use.
    Prismel::PropertySheet* globalSheet = nullptr;
    Prismel::TexEnv* defaultTexEnvs[6] = {};
};

ShaderSystemGlobals& Globals()
{
    // Built on first call, which lets the static registration below take its address during
    // program start.
    static ShaderSystemGlobals globals;
    return globals;
}

bool IsBuiltinID(int32_t id)
{
    // -1 has all bits set and would pass the tag test, so it is excluded first.
    return id != -1 && (id & kPropertyTagMask) != 0;
}

// The registries every shader names things with: property names, tags and keywords.
void ClearShaderNameRegistries()
{
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeyword::Cleanup();
}

// At program start the global maximum LOD is the largest and the tag registry empty; at exit
// the registries are cleared, whether or not the shader system was shut down.
void* const g_ShaderSystemStatic = RegisterRuntimeStaticObject(
    &Globals(),
    []
    {
        Globals().maximumLOD = INT32_MAX;
        ClearShaderTags();
    },
    &ClearShaderNameRegistries, 0);
} // namespace

namespace Prismel
{
// Declared with the parser, whose header brings the parse tree.
void SetCurrentShaderName(const std::string& name);

int32_t GetBuiltinTexEnvTexture(int index)
{
    if (index < 0 || index >= kBuiltinTexEnvParamCount)
        return 0;
    return int32_t(GetBuiltinParamValues().GetTexEnvParam(index).texture);
}

void SetBuiltinVector(int index, const float value[4])
{
    if (index >= 0 && index < kBuiltinVectorParamCount)
        GetBuiltinParamValues().SetVectorParam(index, value[0], value[1], value[2], value[3]);
}

BuiltinShaderParamValues& GetBuiltinParamValues()
{
    // Looked up on every call because a device may be installed or removed between calls. Values
    // stored in the fallback block are not carried over to a device.
    if (GfxDevice* device = GetGfxDevice())
        return device->GetBuiltinParamValues();
    static BuiltinShaderParamValues* own = new BuiltinShaderParamValues;
    return *own;
}

PropertySheet* GetGlobalProperties()
{
    return Globals().globalSheet;
}

int32_t GetGlobalMaximumLOD()
{
    return Globals().maximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    Globals().maximumLOD = lod;
}

TexEnv* GetDefaultTexEnv(int32_t dimension)
{
    // An out-of-range dimension becomes "any", which also keeps the array index within 0-5.
    if (dimension < 0 || dimension > 5)
        dimension = kTexEnvDimAny;
    // A reference to the slot, so that the environment created below is stored for later calls.
    TexEnv*& env = Globals().defaultTexEnvs[dimension];
    // Lookups may run before start-up (tests, tools): the default is made on demand then.
    if (!env)
    {
        env = new TexEnv;
        env->m_TextureDimension = env->m_RequiredDimension = dimension;
    }
    return env;
}

float ResolveFloatProperty(const PropertySheet* sheet, int32_t id, int& source)
{
    int vectorSource = 0;
    // A built-in float is the first component of the built-in vector with that ID. The ID -1 takes
    // the same path and yields 0 with source "none".
    if (IsBuiltinID(id) || id == -1)
    {
        const float* v = ResolveVectorProperty(sheet, id, vectorSource);
        source = vectorSource;
        return v[0];
    }
    const PropertySheet* global = GetGlobalProperties();
    // A null from the sheet means it holds no such float; a stored 0.0 is a found value and stops
    // the search.
    if (const float* f = sheet ? sheet->GetFloat(id) : nullptr)
    {
        source = kPropertySourceSheet;
        return *f;
    }
    if (const float* f = global ? global->GetFloat(id) : nullptr)
    {
        source = kPropertySourceGlobal;
        return *f;
    }
    source = kPropertySourceDefault;
    return 0.0f;
}

const float* ResolveVectorProperty(const PropertySheet* sheet, int32_t id, int& source)
{
    // Shared by all failed lookups, so the result is never null and four floats can be read from
    // it.
    static const float zero[4] = {0, 0, 0, 0};
    if (id == -1)
    {
        source = kPropertySourceNone;
        return zero;
    }
    if (IsBuiltinID(id))
    {
        const int index = id & kPropertyIndexMask;
        // Only vector-tagged IDs index the vector table; any other tag names no vector.
        if ((id & kPropertyTagMask) == kPropertyTagVector && index < kBuiltinVectorParamCount)
        {
            source = kPropertySourceBuiltin;
            // The address of x stands for the whole vector: callers read x, y, z and w as four
            // consecutive floats.
            return &GetBuiltinParamValues().GetVectorParam(index).x;
        }
        source = kPropertySourceDefault;
        return zero;
    }
    if (const float* v = sheet ? sheet->GetVector(id) : nullptr)
    {
        source = kPropertySourceSheet;
        return v;
    }
    const PropertySheet* global = GetGlobalProperties();
    if (const float* v = global ? global->GetVector(id) : nullptr)
    {
        source = kPropertySourceGlobal;
        return v;
    }
    source = kPropertySourceDefault;
    return zero;
}

const Matrix4x4f* ResolveMatrixProperty(const PropertySheet* sheet, int32_t id, int wanted, int& count,
                                        int& source)
{
    // Sixteen matrices, matching the cap on the count returned with them, so a caller reading
    // count entries stays inside the array.
    static const Matrix4x4f* identities = new Matrix4x4f[16];
    // A request for 20 gives 16 here and a negative one gives 0.
    const int capped = std::clamp(wanted, 0, 16);
    if (id == -1)
    {
        source = kPropertySourceNone;
        count = capped;
        return identities;
    }
    if (IsBuiltinID(id))
    {
        const int index = id & kPropertyIndexMask;
        count = capped;
        if ((id & kPropertyTagMask) == kPropertyTagMatrix && index < kBuiltinMatrixParamCount)
        {
            source = kPropertySourceBuiltin;
            // One matrix only: a run of built-in matrices is not a thing the device keeps.
            count = std::min(capped, 1);
            return &GetBuiltinParamValues().GetMatrixParam(index);
        }
        source = kPropertySourceDefault;
        return identities;
    }
    // The given sheet comes first, so k == 0 below identifies it as the source.
    const PropertySheet* sheets[2] = {sheet, GetGlobalProperties()};
    for (int k = 0; k < 2; ++k)
    {
        if (!sheets[k])
            continue;
        int32_t floats = 0;
        const float* data = sheets[k]->GetFloatArray(id, floats);
        // Incomplete matrices are dropped: 40 floats make 2 matrices, and fewer than 16 floats
        // make none.
        const int matrices = data ? floats / 16 : 0;
        // A sheet holding fewer matrices than wanted is passed over entirely: with 2 held and 3
        // wanted the search goes on to the global sheet, then to identities. Above 16 wanted,
        // whatever the sheet holds is taken.
        if (matrices > 0 && (matrices >= wanted || wanted > 16))
        {
            source = k == 0 ? kPropertySourceSheet : kPropertySourceGlobal;
            count = std::min(matrices, wanted);
            // The float array is handed out in place as matrices, which works only while a matrix
            // is exactly 16 floats without padding. The result points into the sheet's own
            // storage.
            static_assert(sizeof(Matrix4x4f) == 16 * sizeof(float));
            return reinterpret_cast<const Matrix4x4f*>(data);
        }
    }
    source = kPropertySourceDefault;
    count = capped;
    return identities;
}

uint32_t ResolveBufferProperty(const PropertySheet* sheet, int32_t id, int& source)
{
    if (id == -1)
    {
        source = kPropertySourceNone;
        return 0;
    }
    // Handle 0 counts as unset, so a sheet holding 0 does not hide a buffer set globally.
    if (sheet && *sheet->GetHandle(id) != 0)
    {
        source = kPropertySourceSheet;
        return *sheet->GetHandle(id);
    }
    const PropertySheet* global = GetGlobalProperties();
    if (global && *global->GetHandle(id) != 0)
    {
        source = kPropertySourceGlobal;
        return *global->GetHandle(id);
    }
    source = kPropertySourceDefault;
    return 0;
}

namespace
{
bool Fits(const TexEnv* env, int32_t dimension)
{
    // An environment is usable only if it resolves to a texture and has the wanted dimension.
    // Asking for "any" waives the dimension test but not the texture test.
    return env && env->m_ResolvedTextureID != 0 &&
           (dimension == kTexEnvDimAny || dimension == env->m_TextureDimension);
}

// The device keeps built-in environments as binding data, not as environments: a built-in
// texture property is served from an environment of the shader system's own per index.
const TexEnv* BuiltinTexEnv(int index)
{
    // One environment per index, created on first use and kept. Each lookup refills it from the
    // current parameter values, so an earlier returned pointer shows the new contents.
    static TexEnv* envs[kBuiltinTexEnvParamCount] = {};
    if (index < 0 || index >= kBuiltinTexEnvParamCount)
        return nullptr;
    if (!envs[index])
        envs[index] = new TexEnv;
    const TexEnvData& data = GetBuiltinParamValues().GetTexEnvParam(index);
    envs[index]->m_ResolvedTextureID = envs[index]->m_TextureID = int32_t(data.texture);
    // Bits 0-3 hold the dimension and bits 4-7 the texgen mode, as PrepareBinding packs them: 0x32
    // gives dimension 2 and texgen 3.
    envs[index]->m_TextureDimension = data.flags & 0xF;
    envs[index]->m_TexGen = (data.flags >> 4) & 0xF;
    return envs[index];
}
} // namespace

const TexEnv* FindTexEnv(const PropertySheet* sheet, int32_t id, int32_t dimension, int& source)
{
    const PropertySheet* global = GetGlobalProperties();
    // A built-in ID whose environment does not fit goes straight to the default; neither sheet is
    // asked for it.
    if (IsBuiltinID(id))
    {
        const TexEnv* env = BuiltinTexEnv(id & kPropertyIndexMask);
        if (Fits(env, dimension))
        {
            source = kPropertySourceBuiltin;
            return env;
        }
    }
    else if (id != -1)
    {
        const TexEnv* own = sheet ? sheet->GetTexEnv(id) : nullptr;
        if (Fits(own, dimension))
        {
            source = kPropertySourceSheet;
            return own;
        }
        // The sheet has the property but no fitting texture, so the default texture it names is
        // tried before a global property of the same ID. That default may itself be built in or
        // live on the global sheet.
        if (own && own->m_DefaultTextureID != -1)
        {
            const int32_t def = own->m_DefaultTextureID;
            const TexEnv* env = IsBuiltinID(def) ? BuiltinTexEnv(def & kPropertyIndexMask)
                                                 : (global ? global->GetTexEnv(def) : nullptr);
            if (Fits(env, dimension))
            {
                source = IsBuiltinID(def) ? kPropertySourceBuiltin : kPropertySourceGlobal;
                return env;
            }
        }
        const TexEnv* fromGlobal = global ? global->GetTexEnv(id) : nullptr;
        if (Fits(fromGlobal, dimension))
        {
            source = kPropertySourceGlobal;
            return fromGlobal;
        }
    }
    source = kPropertySourceDefault;
    // Never null, but this environment may resolve to no texture; PrepareBinding then picks the
    // engine's default texture.
    return GetDefaultTexEnv(dimension);
}

void GetTexEnvInfo(const PropertySheet* sheet, int32_t id, int32_t& dimension, int32_t& texGen)
{
    const TexEnv* env = nullptr;
    if (IsBuiltinID(id))
        env = BuiltinTexEnv(id & kPropertyIndexMask);
    else
    {
        const PropertySheet* global = GetGlobalProperties();
        // Unlike FindTexEnv, this accepts an environment without a texture, so the sheet's entry
        // hides the global one even when empty.
        env = sheet ? sheet->GetTexEnv(id) : nullptr;
        if (!env && global)
            env = global->GetTexEnv(id);
    }
    // -1 in both outputs tells the caller that no environment was found.
    dimension = env ? env->m_TextureDimension : -1;
    texGen = env ? env->m_TexGen : -1;
}
} // namespace Prismel

void InitializeShaderSystem()
{
    ShaderSystemGlobals& globals = Globals();
    // A repeated call must not replace the global sheet, which would lose the properties set on
    // it.
    if (globals.initialised)
        return;
    globals.initialised = true;
    globals.maximumLOD = INT32_MAX;
    globals.globalSheet = new Prismel::PropertySheet;
    // Creates all six up front; any that an earlier lookup made on demand are kept.
    for (int d = 0; d < 6; ++d)
        Prismel::GetDefaultTexEnv(d);
}

void ShutdownShaderSystem()
{
    ShaderSystemGlobals& globals = Globals();
    // Null when start-up never ran, so shutdown may be called without it or twice.
    if (globals.globalSheet)
        globals.globalSheet->Release();
    globals.globalSheet = nullptr;
    for (Prismel::TexEnv*& env : globals.defaultTexEnvs)
    {
        delete env;
        // The slot must be emptied because GetDefaultTexEnv creates an environment only where it
        // finds null.
        env = nullptr;
    }
    // The system may start again after this (a second engine start, each test): the flag goes
    // down with the globals, so that a later start-up makes a global sheet again.
    globals.initialised = false;
    ClearShaderNameRegistries();
    // The parser's state stack is each parse's own and is released when that parse ends.
    Prismel::SetCurrentShaderName("");
}
