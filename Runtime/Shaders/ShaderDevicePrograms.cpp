/*
 * Connects the GLES device code to shader data through tables of plain functions that the device
 * calls back. Install fills and registers the tables, and Remove puts default ones back. The
 * callbacks cast the device's opaque handles to Prismel types, resolve a property by ID and report
 * where the value was found along with the value itself. In the other direction,
 * CreateDeviceProgram hands a parsed variant's text to the device and collects the resulting
 * program, channels and parameters. Start-up must install the services and the factory before the
 * error shader is requested, because shaders are built through them.
 */
#include "Runtime/Shaders/ShaderDevicePrograms.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GLSLUtilities.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TexEnvRecord.h"

// An unchecked downcast: the handle must really point to a Prismel::PropertySheet. Null stays null
// and is passed on to the resolvers.
const Prismel::PropertySheet* AsPropertySheet(const ShaderPropertySheet* sheet)
{
    return static_cast<const Prismel::PropertySheet*>(sheet);
}

Prismel::SubProgram* AsSubProgram(ShaderLabSubProgram* program)
{
    return static_cast<Prismel::SubProgram*>(program);
}

namespace
{
int32_t PropertyID(const char* name)
{
    // A null name is looked up as the empty name, so the lookup is never given a null pointer.
    return FastPropertyName(name ? name : "").index;
}

bool PatchFog(std::string& vertex, std::string& fragment, int fogMode, bool perVertexFog)
{
    return PatchGLSLFog(vertex, fragment, fogMode, perVertexFog);
}

bool FogVaryingsFit(const std::string& vertex)
{
    return CanAddFogVaryings(vertex);
}

const char* LoadingShaderName()
{
    // The device keeps the pointer for one report; the name outlives it here.
    static std::string name;
    // Each call overwrites the one static string, so a pointer from an earlier call must not be
    // used after the next one.
    name = Prismel::GetCurrentShaderName();
    return name.c_str();
}

// Any other code, kPropertySourceNone included, counts as not set.
bool Found(int source)
{
    return source == Prismel::kPropertySourceSheet || source == Prismel::kPropertySourceGlobal ||
           source == Prismel::kPropertySourceBuiltin;
}

// Where the device's value buffer says a value came from: shared values are refreshed per draw.
ShaderSheetSource SourceOf(int source, const void* value)
{
    ShaderSheetSource out;
    switch (source)
    {
    case Prismel::kPropertySourceSheet: out.code = kSheetSourceOwn; break;
    case Prismel::kPropertySourceGlobal: out.code = kSheetSourceGlobal; break;
    case Prismel::kPropertySourceBuiltin: out.code = kSheetSourceBuiltin; break;
    default: out.code = kSheetSourceNotFound; break;
    }
    // The address is kept only for a value that was found; a caller with no address to offer
    // passes null and still gets the right code.
    out.value = out.code == kSheetSourceNotFound ? nullptr : value;
    return out;
}

// Resolves one uniform value by its row count: up to one row is read as a vector and then as a
// float, more rows as a matrix. On success count is the number of floats written, 4 or 16. On
// false the values are untouched, but out.source has still been set.
bool SheetValue(const ShaderPropertySheet* handle, int32_t name, int rows, ShaderSheetValue& out)
{
    const Prismel::PropertySheet* sheet = AsPropertySheet(handle);
    int source = Prismel::kPropertySourceNone;
    if (rows <= 1)
    {
        // The vector is tried first, so it wins when the same name is also set as a float.
        const float* vector = Prismel::ResolveVectorProperty(sheet, name, source);
        if (Found(source))
        {
            std::memcpy(out.values, vector, 4 * sizeof(float));
            out.count = 4;
            out.source = SourceOf(source, vector);
            return true;
        }
        // A float property read by a vector or scalar uniform.
        const float value = Prismel::ResolveFloatProperty(sheet, name, source);
        out.source = SourceOf(source, nullptr);
        if (!Found(source))
            return false;
        // The float fills all four components, so a uniform of any width up to four can read it:
        // 0.5 becomes (0.5, 0.5, 0.5, 0.5) with count 4.
        out.values[0] = out.values[1] = out.values[2] = out.values[3] = value;
        out.count = 4;
        return true;
    }
    int count = 0;
    // Asks for a single matrix; count receives how many there are, and fewer than one is treated
    // as a failure below.
    const Matrix4x4f* matrix = Prismel::ResolveMatrixProperty(sheet, name, 1, count, source);
    out.source = SourceOf(source, matrix);
    if (!Found(source) || count < 1)
        return false;
    std::memcpy(out.values, matrix->GetPtr(), 16 * sizeof(float));
    out.count = 16;
    return true;
}

// The binding of a texture property found in the sheet, the globals or the built-ins; false
// (with the built-in default of the dimension) when it is set nowhere.
bool ResolveTexEnvData(const Prismel::PropertySheet* sheet, int32_t name, int32_t matrixProperty, int unit,
                       int32_t dimension, TexEnvData& out, ShaderSheetTextureSource* where = nullptr)
{
    int source = Prismel::kPropertySourceNone;
    const Prismel::TexEnv* env = Prismel::FindTexEnv(sheet, name, Prismel::kTexEnvDimAny, source);
    // Filled before the early return, so the caller learns the source even when nothing was found;
    // property is then null.
    if (where)
    {
        where->texture = SourceOf(env ? source : Prismel::kPropertySourceNone, env);
        where->property = env;
        where->scaleOffsetShared = where->texture.IsShared();
    }
    if (!env)
    {
        // Unset: the built-in default of the dimension, so that the sampler reads something.
        out.texture = TextureID(Prismel::GetDefaultTextureForDimension(dimension));
        // Only out.texture has been written here; mip bias, flags and matrix keep what the caller
        // put in them.
        return false;
    }
    Prismel::TexEnvBinding binding;
    env->PrepareBinding(unit, matrixProperty, sheet, binding);
    // A texture object's environment holds its instance ID; defaults and built-ins hold the
    // device's texture.
    out.texture = TextureID(env->m_Texture ? binding.deviceTexture : uint32_t(binding.textureID));
    out.mipBias = binding.mipBias;
    out.flags = binding.flags;
    out.matrix = binding.matrix;
    // An environment that was found can still give false, when its texture resolves to 0.
    return out.texture != 0;
}

bool SheetTexture(const ShaderPropertySheet* handle, int32_t name, TextureDimension dimension,
                  TexEnvData& out, ShaderSheetTextureSource& where)
{
    // The -1 stands for no matrix property, and unit 0 is passed because this query is not tied to
    // a combiner stage.
    return ResolveTexEnvData(AsPropertySheet(handle), name, -1, 0, int32_t(dimension), out, &where);
}

// Fills the texture and constant colour of one fixed-function stage. A missing list or a stage
// outside 0 to count - 1 leaves both outputs as they were. The result of the texture lookup is
// ignored on purpose of the fallback: an unset texture has already been replaced by the default.
void ResolveCombinerStage(const TextureCombinersHandle& handle, int stage,
                          const ShaderPropertySheet* properties, TexEnvData& outData, float outColor[4])
{
    if (!handle.texEnvs || stage < 0 || stage >= handle.count)
        return;
    const TexEnvRecord& record = handle.texEnvs[stage];
    const Prismel::PropertySheet* sheet = AsPropertySheet(properties);
    ResolveTexEnvData(sheet, record.textureProperty, record.matrixProperty, stage, Prismel::kTexEnvDimAny,
                      outData);
    // Without a constant colour, outColor is not written, so the caller's value stands.
    if (!record.hasConstantColor)
        return;
    int source = 0;
    // A property for the whole colour takes precedence; the per-component entries are then not
    // read.
    if (record.constantColorProperty != -1)
    {
        const float* color = Prismel::ResolveVectorProperty(sheet, record.constantColorProperty, source);
        for (int i = 0; i < 4; ++i)
            outColor[i] = color[i];
        return;
    }
    // Each component is chosen separately, with -1 meaning a literal. With constantProperties {-1,
    // -1, -1, 7} and constantValues {1, 0.5, 0, 0}, red, green and blue are 1, 0.5 and 0, and
    // alpha is the float property with ID 7.
    for (int i = 0; i < 4; ++i)
        outColor[i] = record.constantProperties[i] == -1
                          ? record.constantValues[i]
                          : Prismel::ResolveFloatProperty(sheet, record.constantProperties[i], source);
}

bool SubProgramParts(ShaderLabSubProgram* subProgram, int fogMode, GpuProgram*& program,
                     GpuProgramParameters*& params, ChannelAssigns*& channels)
{
    Prismel::SubProgram* variant = AsSubProgram(subProgram);
    // A null variant gives false before any of the three output references is touched.
    return variant && variant->GetFogVariantParts(fogMode, program, params, channels);
}

// The device frees a variant it is handed through this: the object is the shader system's.
void DestroySubProgram(ShaderLabSubProgram* subProgram)
{
    delete AsSubProgram(subProgram);
}

bool SheetBuffer(const ShaderPropertySheet* handle, int32_t name, uint32_t& out, ShaderSheetSource& where)
{
    int source = Prismel::kPropertySourceNone;
    // out is assigned whether or not the buffer was found, so callers must go by the return value.
    out = Prismel::ResolveBufferProperty(AsPropertySheet(handle), name, source);
    where = SourceOf(source, nullptr);
    return Found(source);
}
} // namespace

// Builds the device's program for one variant and moves the results out of the device's output
// record. The slot is not used. Compile messages go to errors, and a failure shows as supported
// being false.
Prismel::DeviceProgram CreateDeviceProgram(const Prismel::ParserSubProgram& variant, int /*slot*/,
                                           Prismel::ShaderErrors& errors)
{
    Prismel::DeviceProgram made;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return made;
    // One text holds both stages; the tag says which API's device it is for. Under the 3.0
    // device the 2.0 subprograms are kept too, and GLSL ES 1.00 compiles there as it is.
    const bool es3 = device->GetRenderer() == kGfxRendererOpenGLES30;
    // The tag is joined directly to the source, with no separator: the device receives "!!GLES3"
    // or "!!GLES" followed at once by the variant's text.
    const std::string text = std::string(es3 ? "!!GLES3" : "!!GLES") + variant.m_Source;
    GpuProgramCreateOutput output;
    output.Init();
    made.program = device->CreateGpuProgram(text.c_str(), output);
    // Messages are passed on whether or not a program came back, so a program that was created can
    // still report some.
    if (output.errors)
        for (const std::string& message : *output.errors)
            errors.Add(message.c_str(), 0, false, true);
    if (output.channels)
    {
        // Copied by value, so the channels do not depend on the output record, which is destroyed
        // below.
        made.channels = *output.channels;
        made.hasChannels = true;
    }
    // The parameter list changes hands: clearing the pointer before output.Destroy() leaves made
    // as its only holder.
    made.params = output.params;
    output.params = nullptr;
    made.separateLists = output.perFogModeParams;
    // A GLSL program reports its own uniforms, samplers and blocks when it links.
    made.listsFromProgram = made.program && made.program->GetImplType() == kGpuProgramImplGLSLES;
    output.Destroy();
    // A program object may exist and still be unusable on this device, so both conditions are
    // needed.
    made.supported = made.program && made.program->IsSupported();
    return made;
}

void InstallShaderProgramServices()
{
    GpuProgramServices services;
    services.propertyID = PropertyID;
    services.patchFog = PatchFog;
    services.canAddFogVaryings = FogVaryingsFit;
    services.loadingShaderName = LoadingShaderName;
    services.getSheetValue = SheetValue;
    services.getSheetTexture = SheetTexture;
    services.getSheetBuffer = SheetBuffer;
    services.subProgramParts = SubProgramParts;
    services.destroySubProgram = DestroySubProgram;
    // The table must be complete by this point, and it is registered before the fixed-function
    // property IDs are initialised.
    SetGpuProgramServices(services);
    // The fixed-function uniform blocks are named as every other property from now on.
    InitFixedFunctionPropertyIDsGLES();
    // Starts from the defaults and replaces one entry, so the other GLES services keep their
    // default behaviour.
    GLESProgramServices gles = GetDefaultGLESProgramServices();
    gles.resolveCombinerStage = ResolveCombinerStage;
    SetGLESProgramServices(gles);
    SetShaderTexEnvCombinerReader(true);
    Prismel::SetDeviceProgramFactory(CreateDeviceProgram);
}

// Undoes the four registrations of InstallShaderProgramServices; the device then no longer calls
// into the functions above.
void RemoveShaderProgramServices()
{
    SetGpuProgramServices(GpuProgramServices());
    SetGLESProgramServices(GetDefaultGLESProgramServices());
    SetShaderTexEnvCombinerReader(false);
    Prismel::SetDeviceProgramFactory(nullptr);
}

// The order matters: the shader system comes first, then the services and the factory, and the
// error shader last. GetDefault looks its shader up only once, so its result is dropped here and
// the call is made for the loading alone.
void InitializeShadersForDevice()
{
    InitializeShaderSystem();
    Prismel::ResetGrabTextures();
    InstallShaderProgramServices();
    Shader::GetDefault();
}
