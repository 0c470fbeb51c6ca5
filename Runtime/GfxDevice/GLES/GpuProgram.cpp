/*
 * Keeps what is known about a GPU program besides its GL objects: name IDs, parameter lists and
 * the packing of values. CreateGpuProgramFromText picks the program by the tag in front of the
 * text, and creation fills a GpuProgramCreateOutput. Parameters are appended as they are found and
 * MakeReady sorts the values by ID. PrepareValues then writes records without names, which
 * ApplyParameters must read back in the same order. The shader system plugs in through g_Services.
 */
#include "Runtime/GfxDevice/GLES/GpuProgram.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Callbacks may be unset. The code here then falls back to local IDs, an empty shader name and
// zero values.
GpuProgramServices g_Services;

// Names that no shader system has turned into IDs yet get sequence numbers here.
int32_t LocalPropertyID(const char* name)
{
    // A built-in name becomes its kind's tag joined with its index, and that tag is what
    // IsBuiltinID tests for. Other names fall through to the table below.
    int index = 0;
    if (GetBuiltinVectorParamIndex(name, index))
        return kBuiltinPropertyTagVector | index;
    if (GetBuiltinMatrixParamIndex(name, index))
        return kBuiltinPropertyTagMatrix | index;
    if (GetBuiltinTexEnvParamIndex(name, index))
        return kBuiltinPropertyTagTexEnv | index;
    static std::map<std::string, int32_t> names;
    // The size is read before the insertion, so the first new name gets 0 and the second 1, while
    // a known name keeps its number.
    auto inserted = names.try_emplace(name, int32_t(names.size()));
    return inserted.first->second;
}

bool IsBuiltinID(int32_t id)
{
    return (id & kBuiltinPropertyTagMask) != 0;
}

// Tags are compared as prefixes, so "vs_4_0" also covers "vs_4_0_level_9" and the order within a
// table does not matter.
const char* const kDesktopTags[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"};
const char* const kOtherPlatformTags[] = {
    "vs_1_1",         "vs_2_0",     "vs_3_0",     "ps_2_0",  "ps_3_0",  "vs_4_0_level_9",
    "ps_4_0_level_9", "vs_dx11",    "vs_4_0",     "vs_5_0",  "ps_dx11", "ps_4_0",
    "ps_5_0",         "gs_4_0",     "gs_5_0",     "hs_5_0",  "ds_5_0",  "vs_360",
    "ps_360",         "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2",
    "sce_fp_psp2",    "sce_vs",     "sce_ps",     "sce_hs",  "sce_ds",  "sce_gs"};
const char* const kATIMessage = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

bool StartsWith(const char* text, const char* tag)
{
    return std::strncmp(text, tag, std::strlen(tag)) == 0;
}

// Taking the table by reference lets the compiler deduce its length, so a tag can be added without
// changing a count.
template <size_t N> bool StartsWithAny(const char* text, const char* const (&tags)[N])
{
    for (const char* tag : tags)
        if (StartsWith(text, tag))
            return true;
    return false;
}

int CurrentRenderer()
{
    GfxDevice* device = GetActiveGfxDevice();
    return device ? int(device->GetRenderer()) : 0;
}
} // namespace

void SetGpuProgramServices(const GpuProgramServices& services)
{
    g_Services = services;
}

const GpuProgramServices& GetGpuProgramServices()
{
    return g_Services;
}

// Parameters are matched by number alone, so a name has to get its ID from the same source
// throughout.
int32_t GetShaderPropertyID(const char* name)
{
    return g_Services.propertyID ? g_Services.propertyID(name) : LocalPropertyID(name);
}

// The result is not null, so callers can pass it straight to a %s.
const char* GetLoadingShaderName()
{
    const char* name = g_Services.loadingShaderName ? g_Services.loadingShaderName() : nullptr;
    return name ? name : "";
}

// ---- parameters

std::vector<GpuProgramParameters::ValueParameter>* GpuProgramParameters::ListFor(int blockIndex)
{
    // A negative index means a value outside the blocks. An index past the end gives null and the
    // Add calls then drop the parameter, so AddConstantBuffer has to come before the members of
    // its block.
    if (blockIndex < 0)
        return &m_ValueParams;
    if (blockIndex >= int(m_ConstantBuffers.size()))
        return nullptr;
    return &m_ConstantBuffers[size_t(blockIndex)].valueParams;
}

void GpuProgramParameters::NoteName(int32_t id, PropertyNameSet* propertyNames)
{
    if (propertyNames && !IsBuiltinID(id))
        propertyNames->Add(id);
}

// A name that m_BuiltinParams accepts is finished there: it gets no list entry and no room in the
// value buffer.
void GpuProgramParameters::AddVectorParam(int location, ShaderParamType type, int columns, const char* name,
                                          int blockIndex, PropertyNameSet* propertyNames)
{
    if (m_BuiltinParams.SetInstanceVectorParam(name, location, columns, blockIndex))
        return;
    std::vector<ValueParameter>* list = ListFor(blockIndex);
    if (!list)
        return;
    ValueParameter param;
    param.name = GetShaderPropertyID(name);
    param.index = location;
    param.type = type;
    param.rowCount = 1;
    param.colCount = uint8_t(columns);
    list->push_back(param);
    // The record has this fixed size whatever the column count.
    m_ValuesSize += 16;
    m_Status = kStatusChanged;
    NoteName(param.name, propertyNames);
}

void GpuProgramParameters::AddMatrixParam(int location, int rows, int columns, const char* name,
                                          int blockIndex, PropertyNameSet* propertyNames)
{
    if (m_BuiltinParams.SetInstanceMatrixParam(name, location, rows, columns, blockIndex))
        return;
    std::vector<ValueParameter>* list = ListFor(blockIndex);
    if (!list)
        return;
    ValueParameter param;
    param.name = GetShaderPropertyID(name);
    param.index = location;
    param.type = kShaderParamFloat;
    param.rowCount = uint8_t(rows);
    param.colCount = uint8_t(columns);
    list->push_back(param);
    // This is the largest record, a 4-byte count and 16 floats. PrepareValues writes less when
    // fewer values are found, so m_ValuesSize is an upper bound and not the written length.
    m_ValuesSize += 68;
    m_Status = kStatusChanged;
    NoteName(param.name, propertyNames);
}

void GpuProgramParameters::AddTextureParam(int unit, int samplerIndex, const char* name,
                                           TextureDimension dimension, PropertyNameSet* propertyNames)
{
    TextureParameter param;
    param.name = GetShaderPropertyID(name);
    param.index = unit;
    param.samplerIndex = samplerIndex;
    param.dimension = dimension;
    m_TextureParams.push_back(param);
    // This must not be less than sizeof(TexEnvData), which PrepareValues writes whole for each
    // texture. Textures keep the order they were added in; MakeReady does not sort them.
    m_ValuesSize += 80;
    m_Status = kStatusChanged;
    NoteName(param.name, propertyNames);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNameSet* propertyNames)
{
    BufferParameter param;
    param.name = GetShaderPropertyID(name);
    param.index = index;
    m_BufferParams.push_back(param);
    m_ValuesSize += 4;
    m_Status = kStatusChanged;
    NoteName(param.name, propertyNames);
}

// The position in m_ConstantBuffers is the block index the other Add calls take. The block itself
// adds nothing to m_ValuesSize, because room is counted per member.
void GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex)
{
    ConstantBuffer buffer;
    buffer.name = GetShaderPropertyID(name);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_Status = kStatusChanged;
}

// Such a resource gets no room in the value buffer, and PrepareValues writes nothing for it.
void GpuProgramParameters::AddOtherResource(int bindIndex, const char* name)
{
    OtherResource resource;
    resource.name = GetShaderPropertyID(name);
    resource.bindIndex = bindIndex;
    m_OtherResources.push_back(resource);
    m_Status = kStatusChanged;
}

// Sorting moves the records, so pointers obtained from FindValueParam earlier must not be used
// afterwards. An Add call that stores an entry sets kStatusChanged and so makes the next call sort
// again.
void GpuProgramParameters::MakeReady()
{
    if (m_Status != kStatusChanged)
        return;
    m_NameMap.clear();
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), byName);
    // The locator packs the position into the high 16 bits and the block into the low 16. The
    // third value of block 1 gives 0x00020001, the third loose value 0x0002FFFF. 0xFFFF is thus
    // reserved and cannot be a block index.
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_NameMap.push_back({m_ValueParams[i].name, uint32_t(i) << 16 | 0xFFFFu});
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        std::vector<ValueParameter>& list = m_ConstantBuffers[b].valueParams;
        std::sort(list.begin(), list.end(), byName);
        for (size_t i = 0; i < list.size(); ++i)
            m_NameMap.push_back({list[i].name, uint32_t(i) << 16 | uint32_t(b)});
    }
    // The map spans the loose values and the blocks, and the binary search needs one order across
    // them. For a name present in two lists, which entry is found is not defined.
    std::sort(m_NameMap.begin(), m_NameMap.end(),
              [](const NameMapEntry& a, const NameMapEntry& b) { return a.name < b.name; });
    m_Status = kStatusSorted;
}

// Searches the map left by the last MakeReady, so parameters added since are not found reliably
// until it runs again. `outBuffer` stays untouched when the name is unknown.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int32_t name,
                                                                                 int* outBuffer) const
{
    auto found = std::lower_bound(m_NameMap.begin(), m_NameMap.end(), name,
                                  [](const NameMapEntry& e, int32_t id) { return e.name < id; });
    if (found == m_NameMap.end() || found->name != name)
        return nullptr;
    const uint32_t buffer = found->locator & 0xFFFFu;
    const size_t position = found->locator >> 16;
    if (outBuffer)
        *outBuffer = buffer == 0xFFFFu ? -1 : int(buffer);
    if (buffer == 0xFFFFu)
        return position < m_ValueParams.size() ? &m_ValueParams[position] : nullptr;
    if (buffer >= m_ConstantBuffers.size() || position >= m_ConstantBuffers[buffer].valueParams.size())
        return nullptr;
    return &m_ConstantBuffers[buffer].valueParams[position];
}

// Name and dimension must both match, so one name may stand for textures of different dimensions.
// The first match in the order of adding wins.
const GpuProgramParameters::TextureParameter*
GpuProgramParameters::FindTextureParam(int32_t name, TextureDimension dimension) const
{
    for (const TextureParameter& param : m_TextureParams)
        if (param.name == name && param.dimension == dimension)
            return &param;
    return nullptr;
}

// Returns the position behind the last byte written, so several lists can be written one after
// another; passing the common `bufferStart` keeps the recorded offsets relative to the whole
// buffer. `write` needs room for m_ValuesSize bytes.
uint8_t* GpuProgramParameters::PrepareValues(const ShaderPropertySheet* sheet, uint8_t* write,
                                             const uint8_t* bufferStart, GpuProgramDependencies* dependencies,
                                             bool* outMissingTexture) const
{
    const_cast<GpuProgramParameters*>(this)->EnsureReady();
    if (outMissingTexture)
        *outMissingTexture = false;
    // With no target nothing is written or recorded, but the lists are sorted and the missing flag
    // is reset by now.
    if (!write)
        return write;
    if (!bufferStart)
        bufferStart = write;
    // A value found nowhere is entered with no source; the material's own values are not.
    auto note = [&](std::vector<GpuProgramDependencies::Entry>& list, int32_t name, bool found,
                    const ShaderSheetSource& source)
    {
        const bool nowhere = !found || source.code == kSheetSourceNotFound;
        if (!dependencies || (!nowhere && !source.IsShared()))
            return;
        // The offset comes from the current `write`, so `note` has to run before the record is
        // written and the pointer moves on.
        list.push_back({name, nowhere ? nullptr : source.value, int32_t(write - bufferStart)});
    };
    auto writeValue = [&](const ValueParameter& param)
    {
        ShaderSheetValue value;
        std::memset(value.values, 0, sizeof(value.values));
        const bool found =
            g_Services.getSheetValue && g_Services.getSheetValue(sheet, param.name, param.rowCount, value);
        if (param.rowCount == 1 && param.arraySize == 1)
        {
            float vector[4] = {0, 0, 0, 0};
            if (found)
            {
                // For a single float the other three slots stay 0, whatever value.values holds
                // behind the first.
                if (param.colCount == 1)
                    vector[0] = value.values[0];
                else
                    std::memcpy(vector, value.values, sizeof(vector));
            }
            if (dependencies)
                note(param.colCount == 1 ? dependencies->floats : dependencies->vectors, param.name, found,
                     value.source);
            std::memcpy(write, vector, 16);
            write += 16;
            return;
        }
        // A missing value becomes a bare count of 0, a record of 4 bytes, where a full 4x4 matrix
        // takes 68. Readers must go by the count and not by the declared shape. A count of 20 is
        // held to 16 and a negative one to 0.
        const int32_t count = found ? std::clamp(value.count, 0, 16) : 0;
        if (dependencies)
            note(dependencies->matricesAndArrays, param.name, found, value.source);
        std::memcpy(write, &count, 4);
        std::memcpy(write + 4, value.values, size_t(count) * 4);
        write += 4 + size_t(count) * 4;
    };
    // Loose values come first and block members after them, each list in its sorted order.
    for (const ValueParameter& param : m_ValueParams)
        writeValue(param);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        for (const ValueParameter& param : buffer.valueParams)
            writeValue(param);
    for (const TextureParameter& param : m_TextureParams)
    {
        TexEnvData data;
        // Defaults are set before the callback runs, so a texture the sheet lacks still yields a
        // record of full size with its dimension. Bit 8 is set beside the dimension: a dimension
        // value of 2 gives 0x0102.
        data.flags = uint16_t(param.dimension) | (1u << 8);
        ShaderSheetTextureSource source;
        const bool found = g_Services.getSheetTexture &&
                           g_Services.getSheetTexture(sheet, param.name, param.dimension, data, source);
        // The missing flag covers textures alone; values and buffers that are not found do not
        // raise it.
        if ((!found || source.texture.code == kSheetSourceNotFound) && outMissingTexture)
            *outMissingTexture = true;
        // Bit 0 marks a shared texture and bit 1 a shared scale and offset, so both together give
        // 3. With 0 no dependency is entered, which means a texture that was not found is not
        // listed, unlike a missing value.
        const uint32_t flags =
            found ? (source.texture.IsShared() ? 1u : 0u) | (source.scaleOffsetShared ? 2u : 0u) : 0u;
        if (dependencies && flags)
            dependencies->textures.push_back({param.name, param.samplerIndex, source.property,
                                              param.dimension, int32_t(write - bufferStart), flags});
        std::memcpy(write, &data, sizeof(data));
        write += sizeof(data);
    }
    // Buffer words come last, so ApplyParameters can stop reading after the textures. The word
    // starts as 0 for a buffer that is not found.
    for (const BufferParameter& param : m_BufferParams)
    {
        uint32_t word = 0;
        ShaderSheetSource source;
        const bool found =
            g_Services.getSheetBuffer && g_Services.getSheetBuffer(sheet, param.name, word, source);
        if (dependencies)
            note(dependencies->buffers, param.name, found, source);
        std::memcpy(write, &word, 4);
        write += 4;
    }
    return write;
}

// PrepareValues appends to these lists and never empties them. Offsets from an earlier buffer
// would stay among the new ones without this call.
void GpuProgramDependencies::Clear()
{
    floats.clear();
    vectors.clear();
    matricesAndArrays.clear();
    buffers.clear();
    textures.clear();
}

// ---- creation output

void GpuProgramCreateOutput::Init()
{
    // The pointers are overwritten without being freed, so an output already in use has to go
    // through Destroy first.
    perFogModeParams = false;
    params = nullptr;
    errors = nullptr;
    channels = nullptr;
    propertyNames = nullptr;
}

// The name set is not owned here and is left alone. Clearing the three owned pointers makes a
// second call harmless.
void GpuProgramCreateOutput::Destroy()
{
    delete params;
    delete errors;
    delete channels;
    params = nullptr;
    errors = nullptr;
    channels = nullptr;
}

// The output owns the list. An earlier one is deleted, so references from a previous call must not
// be used any more.
GpuProgramParameters& GpuProgramCreateOutput::CreateParams()
{
    delete params;
    params = new GpuProgramParameters();
    return *params;
}

// Replaces and deletes an earlier object just as CreateParams does.
ChannelAssigns& GpuProgramCreateOutput::CreateChannels()
{
    delete channels;
    channels = new ChannelAssigns();
    return *channels;
}

// The list is made with the first error, so a null `errors` means none was added.
void GpuProgramCreateOutput::AddError(const std::string& message)
{
    if (!errors)
        errors = new std::vector<std::string>();
    errors->push_back(message);
}

// ---- program kinds

bool IsGpuProgramTextSupported(const char* text)
{
    const int renderer = CurrentRenderer();
    // Tested before the null check, so this renderer accepts a null text as well.
    if (renderer == 4)
        return true;
    if (!text)
        return false;
    if (StartsWithAny(text, kDesktopTags))
        return false;
    // This has to come before the "!!GLES" test, because that shorter tag is a prefix of this one
    // and would catch these texts.
    if (StartsWith(text, "!!GLES3"))
        return renderer == kGfxRendererOpenGLES30;
    if (StartsWith(text, "!!GLES"))
        return renderer == kGfxRendererOpenGLES20 || renderer == 10;
    if (StartsWith(text, "!!ATIfs1.0"))
    {
        PrintConsole("%s", kATIMessage);
        return false;
    }
    if (StartsWithAny(text, kOtherPlatformTags))
        return false;
    // A text with no known tag passes here, even an empty one; CreateGpuProgramFromText is where
    // it is turned down with an error.
    return true;
}

// The caller owns the returned program, which may still be marked as unsupported after a failed
// compile. A null result does not imply an entry in the errors: texts meant for another platform
// or renderer add none, while empty and unknown texts do.
GpuProgram* CreateGpuProgramFromText(const char* text, GpuProgramCreateOutput& output)
{
    if (!text)
        text = "";
    const int renderer = CurrentRenderer();
    if (StartsWithAny(text, kDesktopTags))
        return nullptr;
    // The offsets 7 and 6 skip the tag, since the constructor expects the text without it.
    if (StartsWith(text, "!!GLES3"))
        return renderer == kGfxRendererOpenGLES30 ? new GlslGpuProgramGLES(text + 7, output) : nullptr;
    if (StartsWith(text, "!!GLES"))
        return renderer == kGfxRendererOpenGLES20 || renderer == 10 ? new GlslGpuProgramGLES(text + 6, output)
                                                                    : nullptr;
    if (StartsWith(text, "!!ATIfs1.0"))
    {
        PrintConsole("%s", kATIMessage);
        return nullptr;
    }
    if (StartsWithAny(text, kOtherPlatformTags))
        return nullptr;
    // Compared as a whole and not as a prefix. The notice goes to the console and not into the
    // output's errors.
    if (std::strcmp(text, "!!error") == 0)
    {
        PrintConsole("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (*text == '\0')
    {
        output.AddError("Empty program string");
        return nullptr;
    }
    // At most ten characters of the text are quoted, so the message has no more than 43 characters
    // and fits the buffer.
    char message[64];
    snprintf(message, sizeof(message), "Unrecognized program string: %.10s ...", text);
    output.AddError(message);
    return nullptr;
}
