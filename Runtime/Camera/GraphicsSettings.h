#pragma once
// The global manager that lists the shaders every build must contain whether or not a material
// refers to them. Its class start-up creates the camera manager and its shutdown destroys it.
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
  public:
    explicit GraphicsSettings(MemoryLabel label) : GlobalGameManager(label) {}
    void Reset() override {}

    const std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    void SetAlwaysIncludedShaders(const std::vector<PPtr<Shader>>& shaders)
    {
        m_AlwaysIncludedShaders = shaders;
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    }

  private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};

void RegisterClass_GraphicsSettings();
