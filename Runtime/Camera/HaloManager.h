#pragma once
// Halos: soft glowing discs around lights that ask for one. The scene's halo manager keeps one
// entry per halo, in creation order, and draws them all facing the camera in one strip with
// one pass of "Hidden/Internal-Halo" when the render loops reach queue 3000. Lights add,
// update and delete their entries. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameManager.h"

class HaloManager : public LevelGameManager, public Renderable
{
    VANTU_OBJECT_CLASS(HaloManager, LevelGameManager)
  public:
    struct Halo
    {
        Vector3f position;
        ColorRGBA color{0, 0, 0, 255};
        float size = 1;
        int32_t handle = 0;
        uint32_t layers = 1;
    };
    // At most this many halos are drawn per camera.
    static constexpr int kMaxDrawnHalos = 3120;

    explicit HaloManager(MemoryLabel label) : LevelGameManager(label) {}
    ~HaloManager() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // A new entry; its handle is the last entry's plus one (1 for the first).
    int32_t AddHalo();
    // An unknown handle changes nothing.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA color, float size, uint32_t layers);
    void DeleteHalo(int32_t handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    void RenderRenderable(const CullOutput& output) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    std::vector<Halo> m_Halos;
    bool m_Registered = false;
};

// The scene's manager in its global manager slot, or null.
HaloManager* GetHaloManager();
// The colour of a halo p.z in front of the camera: faded out closer than two radii.
ColorRGBA FadeHaloColor(ColorRGBA color, float viewZ, float size);

void RegisterClass_HaloManager();
