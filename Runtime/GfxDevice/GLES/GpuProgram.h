#pragma once
// GPU program objects and what program creation fills: which program texts of a compiled
// shader the running device can use, the per-program list of uniforms, textures, buffers and
// uniform blocks (GpuProgramParameters), and the value buffer a material's property sheet is
// turned into before a program is applied.
//
// The shader system above this subsystem owns property names, property sheets, the fog patcher
// and the name of the shader being loaded; it installs them as GpuProgramServices. Until it
// does, names become IDs through a small table of this file (built-in names tagged as the
// shader system tags them) and fog variants cannot be built.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

// Property IDs of 0x40000000 and above carry a built-in tag.
constexpr int32_t kBuiltinPropertyTagVector = 0x40000000;
constexpr int32_t kBuiltinPropertyTagMatrix = int32_t(0x80000000u);
constexpr int32_t kBuiltinPropertyTagTexEnv = int32_t(0xC0000000u);
constexpr int32_t kBuiltinPropertyTagMask = int32_t(0xC0000000u);

enum GpuProgramImplType
{
    kGpuProgramImplNone = -1,
    kGpuProgramImplGLSLES = 6,
};

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
};

class GpuProgram
{
  public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    virtual void Apply() = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int GetImplType() const { return m_ImplType; }
    const std::string& GetSourceText() const { return m_SourceText; }

  protected:
    int m_ImplType = kGpuProgramImplNone;
    bool m_NotSupported = false;
    std::string m_SourceText;
};

// The GL-family programs: one linked GL program per fog mode.
class GpuProgramGL : public GpuProgram
{
  public:
    GLuint GetGLProgram(int fogMode) const { return m_GLPrograms[fogMode]; }

  protected:
    GLuint m_GLPrograms[4] = {0, 0, 0, 0};
};

struct GpuProgramDependencies;

// The property IDs a program's parameters read (built-in-tagged IDs are never entered), with
// the bytes their values take: 16 for each ID entered.
struct PropertyNameSet
{
    std::set<int32_t> names;
    int byteCount = 0;

    void Add(int32_t name)
    {
        if (names.insert(name).second)
            byteCount += 16;
    }
};

class GpuProgramParameters
{
  public:
    virtual ~GpuProgramParameters() = default;
    struct ValueParameter
    {
        int32_t name = -1;  // property ID
        int32_t index = -1; // GL location, or byte offset inside a uniform block
        int32_t arraySize = 1;
        int32_t type = kShaderParamFloat;
        uint8_t rowCount = 1;
        uint8_t colCount = 1;
    };
    struct TextureParameter
    {
        int32_t name = -1;
        int32_t index = 0; // texture unit
        int32_t samplerIndex = -1;
        TextureDimension dimension = kTexDim2D;
    };
    struct BufferParameter
    {
        int32_t name = -1;
        int32_t index = 0;
    };
    // A resource the program binds by name at a bind index that is neither a value, a texture,
    // a buffer parameter nor a constant buffer. It takes no room in the value buffer.
    struct OtherResource
    {
        int32_t name = -1;
        int32_t bindIndex = 0;
    };
    struct ConstantBuffer
    {
        int32_t name = -1;
        std::vector<ValueParameter> valueParams;
        int32_t size = 0;
        int32_t bindIndex = 0;
    };
    // Constant-buffer index in the low 16 bits (0xFFFF: the plain list), position in the high.
    struct NameMapEntry
    {
        int32_t name;
        uint32_t locator;
    };
    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1,
        kStatusSorted = 2,
    };

    void AddVectorParam(int location, ShaderParamType type, int columns, const char* name, int blockIndex,
                        PropertyNameSet* propertyNames);
    void AddMatrixParam(int location, int rows, int columns, const char* name, int blockIndex,
                        PropertyNameSet* propertyNames);
    void AddTextureParam(int unit, int samplerIndex, const char* name, TextureDimension dimension,
                         PropertyNameSet* propertyNames);
    void AddBufferParam(int index, const char* name, PropertyNameSet* propertyNames);
    void AddConstantBuffer(const char* name, int size, int bindIndex);
    void AddOtherResource(int bindIndex, const char* name);

    void MakeReady();
    void EnsureReady()
    {
        if (m_Status == kStatusChanged)
            MakeReady();
    }
    // The parameter of that property and its constant-buffer index (-1: the plain list).
    const ValueParameter* FindValueParam(int32_t name, int* outBuffer = nullptr) const;
    const TextureParameter* FindTextureParam(int32_t name, TextureDimension dimension) const;

    // Writes the value buffer from a property sheet through the installed sheet services;
    // answers the end of what was written, and sets `outMissingTexture` (when given) when a
    // texture was found nowhere. `write` has room for GetValuesSize() bytes, which bounds what
    // is written. With a dependency record, the values that do not come from the material's own
    // sheet are entered in it with their byte offset from `bufferStart` (the first write
    // position when null).
    uint8_t* PrepareValues(const ShaderPropertySheet* sheet, uint8_t* write, const uint8_t* bufferStart,
                           GpuProgramDependencies* dependencies, bool* outMissingTexture = nullptr) const;

    const std::vector<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const std::vector<OtherResource>& GetOtherResources() const { return m_OtherResources; }
    std::vector<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::vector<NameMapEntry>& GetNameMap() const { return m_NameMap; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    int GetStatus() const { return m_Status; }

  private:
    std::vector<ValueParameter>* ListFor(int blockIndex);
    void NoteName(int32_t id, PropertyNameSet* propertyNames);

    std::vector<ValueParameter> m_ValueParams;
    std::vector<NameMapEntry> m_NameMap;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<OtherResource> m_OtherResources;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize = 0;
    int m_Status = kStatusNew;
};

// Filled by program creation, owned by the caller (one per program text).
struct GpuProgramCreateOutput
{
    bool perFogModeParams = false;
    GpuProgramParameters* params = nullptr;
    std::vector<std::string>* errors = nullptr;
    ChannelAssigns* channels = nullptr;
    PropertyNameSet* propertyNames = nullptr; // not owned

    void Init();
    void Destroy();
    GpuProgramParameters& CreateParams();
    ChannelAssigns& CreateChannels();
    void AddError(const std::string& message);
};

// Whether the running device can use a program text (by its tag and the device's renderer).
bool IsGpuProgramTextSupported(const char* text);
// The device's program creation: a GLSL program for a usable text, null otherwise (with the
// reason in the output's errors or on the console).
GpuProgram* CreateGpuProgramFromText(const char* text, GpuProgramCreateOutput& output);

// Where a property sheet found a value: its own entries, the global property sheet, the
// device's built-in values (tagged IDs), the unnamed ID -1, or nowhere (a default).
enum ShaderSheetSourceCode
{
    kSheetSourceOwn = 0,
    kSheetSourceGlobal = 1,
    kSheetSourceBuiltin = 2,
    kSheetSourceUnnamed = 3,
    kSheetSourceNotFound = 4,
};

struct ShaderSheetSource
{
    int code = kSheetSourceOwn;
    const void* value = nullptr; // the value the sheet read, where it lives
    bool IsShared() const { return code == kSheetSourceGlobal || code == kSheetSourceBuiltin; }
};

// One value as a property sheet holds it: a vector (4 floats) or a matrix or array (up to 16).
struct ShaderSheetValue
{
    float values[16];
    int count = 0;
    ShaderSheetSource source;
};

// Where a texture property's texture and scale-and-offset came from.
struct ShaderSheetTextureSource
{
    ShaderSheetSource texture;
    const void* property = nullptr; // the sheet's texture property
    bool scaleOffsetShared = false; // from the global sheet or the built-ins
};

// The values of a value buffer that do not come from the material's own sheet, so that the
// caller can refresh them per draw and hash pass state. An entry with a null source was found
// nowhere. Offsets are in bytes from the start of the value buffer.
struct GpuProgramDependencies
{
    struct Entry
    {
        int32_t name;
        const void* source;
        int32_t offset;
    };
    struct TextureEntry
    {
        int32_t name;
        int32_t samplerIndex;
        const void* property;
        TextureDimension dimension;
        int32_t offset;
        uint32_t flags; // bit 0 the texture, bit 1 the scale-and-offset are shared
    };
    std::vector<Entry> floats;
    std::vector<Entry> vectors;
    std::vector<Entry> matricesAndArrays;
    std::vector<Entry> buffers;
    std::vector<TextureEntry> textures;

    void Clear();
};

struct GpuProgramServices
{
    // A property name as an ID (the shader system's property names); null: the local table.
    int32_t (*propertyID)(const char* name) = nullptr;
    // Patches fog mode 1-3 into both texts; false when the texts do not allow it.
    bool (*patchFog)(std::string& vertex, std::string& fragment, int fogMode, bool perVertexFog) = nullptr;
    // Whether two more varyings fit beside the vertex text's own.
    bool (*canAddFogVaryings)(const std::string& vertex) = nullptr;
    // The name of the shader being loaded, for reports.
    const char* (*loadingShaderName)() = nullptr;
    // Sheet look-ups for the value buffer; false when the sheet and the globals have no value.
    bool (*getSheetValue)(const ShaderPropertySheet* sheet, int32_t name, int rows,
                          ShaderSheetValue& out) = nullptr;
    bool (*getSheetTexture)(const ShaderPropertySheet* sheet, int32_t name, TextureDimension dimension,
                            TexEnvData& out, ShaderSheetTextureSource& source) = nullptr;
    bool (*getSheetBuffer)(const ShaderPropertySheet* sheet, int32_t name, uint32_t& out,
                           ShaderSheetSource& source) = nullptr;
    // The device's program of a variant and that variant's parameters and channel assignments
    // for a fog mode (the shader system keeps one parameter set per fog mode); false when the
    // variant has none.
    bool (*subProgramParts)(ShaderLabSubProgram* subProgram, int fogMode, GpuProgram*& program,
                            GpuProgramParameters*& params, ChannelAssigns*& channels) = nullptr;
    // Destroys a variant (its GPU program and parameters) and frees it: only the shader system
    // knows the object behind the handle. Null: variants cannot be freed (none were made).
    void (*destroySubProgram)(ShaderLabSubProgram* subProgram) = nullptr;
};
// Null members restore the defaults of those members.
void SetGpuProgramServices(const GpuProgramServices& services);
const GpuProgramServices& GetGpuProgramServices();

int32_t GetShaderPropertyID(const char* name);
const char* GetLoadingShaderName();
