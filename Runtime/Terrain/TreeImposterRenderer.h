#pragma once
// TreeImposterRenderer: the pictures far trees are drawn with. One render texture holds a
// horizontal strip of one image per prepared tree prototype, drawn by a hidden orthographic
// camera looking the way the main camera looks (without roll). The strip is drawn again only
// when the main camera turned by a tenth of a degree or more, or the texture was lost or made
// anew. Without render-texture support the renderer stays disabled and does nothing.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Camera;
class RenderTexture;
class TreeInstanceStore;
struct PreparedTreePrototype;

// The strip for prototypes of these aspects (width / height): its width in texels (a power of
// two, at most `largestWidth`) and each prototype's rectangle in normalised strip coordinates,
// a share proportional to its aspect (at most square), inset by a texel on each side.
struct TreeImposterLayout
{
    int32_t width = 0;
    float sum = 0;
    std::vector<Rectf> rectangles;
};
TreeImposterLayout ComputeTreeImposterLayout(const std::vector<float>& aspects, int32_t imageHeight,
                                             int32_t largestWidth);

class TreeImposterRenderer
{
  public:
    explicit TreeImposterRenderer(TreeInstanceStore* store);
    ~TreeImposterRenderer();
    TreeImposterRenderer(const TreeImposterRenderer&) = delete;
    TreeImposterRenderer& operator=(const TreeImposterRenderer&) = delete;

    // Brings the strip up to date with the main camera's rotation; true when the texture was
    // made anew (its users must take the new one).
    bool UpdateImposters(Camera& mainCamera);
    // From the pitch of the last render: 1 - cos(pitch), and how steeply the camera looks down
    // (0.1 up to 40 degrees, smoothly up to 1 at 90).
    std::pair<float, float> GetBillboardFade() const;

    bool IsEnabled() const { return m_Enabled; }
    const std::vector<Rectf>& GetRectangles() const { return m_Rectangles; }
    RenderTexture* GetTexture() const;
    Camera* GetCamera() const;
    const Matrix4x4f& GetViewMatrix() const { return m_ViewMatrix; }

    RenderTexture* CreateImposterTexture(int32_t width, int32_t height);
    void RenderPrototype(const Rectf& rectangle, const PreparedTreePrototype& prototype);

    TreeInstanceStore* m_Store = nullptr;
    std::vector<Rectf> m_Rectangles;
    // Held by ID: at shutdown the objects may be destroyed before the renderer. Read them
    // through GetCamera and GetTexture, which give none once the object is gone.
    int32_t m_Camera = 0;
    int32_t m_Texture = 0;
    bool m_Enabled = false;
    float m_LastPitch, m_LastYaw;
    int32_t m_ImageHeight = 256;
    int32_t m_LargestWidth = 2048;
    Matrix4x4f m_ViewMatrix;
};
