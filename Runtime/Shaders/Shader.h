#pragma once
// The shader asset (class 48): the text of one shader in the Prismel language, built into a
// runtime shader when it is loaded or its text is replaced. A text that cannot be used renders
// with the built-in error shader. Also the minor text asset CGProgram (class 109). Main thread.
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Assets/TextAsset.h"

class ChannelAssigns;
struct ShaderKeywordSet;

namespace Prismel
{
class Pass;
class PropertySheet;
class RuntimeShader;
} // namespace Prismel

class Shader : public TextAsset
{
    VANTU_OBJECT_CLASS(Shader, TextAsset)
  public:
    // Made by the loader (creation mode 1) it waits for its text to look up its shadow passes.
    explicit Shader(MemoryLabel label, int32_t creationMode = kCreateObjectDefault);
    ~Shader() override;

    bool ReleaseDeviceResources() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Holding the default runtime shader, it forgets it and parses again before use.
    void AwakeAfterThreadedLoad() override;
    const char* GetName() const override { return m_ShaderName.c_str(); }

    // The error shader from the built-in resources, looked up once; null when there is none.
    static Shader* GetDefault();
    // Stores the text, parses and builds it; true when the shader has a runtime shader of its own.
    bool SetScript(const std::string& text);
    // The text asset's setter: stores the text and parses it (SetScript).
    bool SetScriptText(const std::string& text, bool keepRaw = false) override;
    // False while the shader draws with the default runtime shader (the error shader included).
    bool IsSupported() const;
    const std::string& GetShaderName() const { return m_ShaderName; }
    // Never null: the shader's own, else the error shader's, else an empty one that draws nothing.
    Prismel::RuntimeShader* GetRuntimeShader() const;
    Prismel::Pass* GetShadowCasterPassToUse(int subShaderIndex) const;
    Prismel::Pass* GetShadowCollectorPassToUse(int subShaderIndex) const;
    int GetActiveSubShaderIndex() const;
    int GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const;
    // The shader of a named dependency (null when the text names none or it is not found; the
    // build of the runtime shader reports one that is missing).
    Shader* GetDependency(const std::string& name);
    // A copy of the default properties; the caller owns it.
    Prismel::PropertySheet* MakeProperties() const;
    // Applies one pass; the channel bindings to draw with, or null when there is no such pass.
    const ChannelAssigns* ApplyPass(int subShaderIndex, int passIndex, const ShaderKeywordSet& keywords,
                                    const Prismel::PropertySheet* sheet);
    // ApplyPass with the state entry kept for a material's state hash.
    const ChannelAssigns* SetPass(int subShaderIndex, int passIndex, uint32_t stateHash,
                                  const Prismel::PropertySheet* sheet);
    // Makes every pass keep state objects for the values the hash stands for.
    void UpdatePassStates(uint32_t stateHash, const Prismel::PropertySheet* sheet);
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool NeedsParsing() const { return m_NeedsParsing; }
    // Parses again when the shader gave its runtime shader back, keeping the current shader name.
    void EnsureParsed();

    static void QueueBrokenShader(Shader* shader);
    // Once per frame: every shader whose programs failed at draw time falls back to the error shader.
    static void ResetBrokenShaders();
    static void DeleteAllRuntimeShaders(std::vector<int32_t>& shaders);
    static void RecreateAllRuntimeShaders(const std::vector<int32_t>& shaders);
    static void ReloadAllShaders();
    // Engine shutdown: the error shader's runtime shader, then the shader system's globals.
    static void CleanupShaderSystem();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void Parse(const std::string& text);
    void FindShadowPasses();
    bool HoldsDefault() const;
    // A runtime shader of its own, neither the default one nor the empty stand-in.
    bool OwnsRuntimeShader() const;
    void DropRuntimeShader();

    Prismel::RuntimeShader* m_RuntimeShader = nullptr;
    Prismel::Pass* m_ShadowCasterPass = nullptr;
    Prismel::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
};

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Dependencies);
    // What the engine writes is baked: its dependency list is complete.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked", kAlignBytesFlag);
    transfer.Align();
    if (transfer.IsReading())
        m_ShaderIsBaked = baked;
}

class CGProgram : public TextAsset
{
    VANTU_OBJECT_CLASS(CGProgram, TextAsset)
  public:
    explicit CGProgram(MemoryLabel label) : TextAsset(label) {}
    const char* GetName() const override { return m_ProgramName.c_str(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    std::string m_Source;
    std::string m_ProgramName;
};

// What materials rebuild when shaders lose or rebuild their runtime shaders; installed by the
// material code.
struct MaterialShaderHooks
{
    void (*clearBuiltProperties)() = nullptr;
    void (*updateHashes)() = nullptr;
};
void SetMaterialShaderHooks(const MaterialShaderHooks& hooks);

void RegisterClass_Shader();
void RegisterClass_CGProgram();
