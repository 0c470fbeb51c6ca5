#pragma once
// Image filters: methods that take a camera's rendered picture as a source texture and write a
// processed picture into a destination. Each camera's render loop keeps a chain of them: those
// that run after the opaque geometry and those that run at the end of the camera's render, in
// the order of their components on the game object. The chain borrows its textures from the
// temporary render texture pool for the length of one camera render. Blit is the full-screen
// copy that filters and the platform's screen copy use. Main thread.
#include <cstdint>
#include <vector>

class Camera;
class GfxDevice;
class Object;
class RenderTexture;
class Texture;
struct RenderLoop;
namespace Vantu
{
class Material;
}

// Calls the owner's filter method with the source and destination (null: the back buffer).
typedef void (*ImageFilterCallback)(Object& owner, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    int32_t owner = 0; // instance ID of the behaviour whose method is called
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false; // the owner's class asks for an LDR destination
    bool afterOpaque = false;     // the owner's class runs after the opaque geometry
};

class ImageFilterChain
{
  public:
    ImageFilterChain() = default;
    ~ImageFilterChain() { ReleaseTextures(); }
    ImageFilterChain(const ImageFilterChain&) = delete;
    ImageFilterChain& operator=(const ImageFilterChain&) = delete;

    // In component order of the owners; a later filter of the same component after the others.
    void AttachImageFilter(const ImageFilter& filter);
    // Removes every record of that owner and callback.
    void DetachImageFilter(const ImageFilter& filter);
    void PrepareImageFilters(bool needsFilters, bool hdr, int antiAliasing);
    // ownerCamera: the instance ID of the camera that owns the chain (0: none). A filter that
    // destroys it ends the run at once; the answer is then false and the chain is gone.
    bool RunImageFilters(RenderTexture* finalTarget, bool needsFilters, bool afterOpaque,
                         bool straightToBackBuffer, bool hdr, int32_t ownerCamera = 0);
    RenderTexture* GetFilterSourceTexture(bool needsFilters, bool straightToBackBuffer) const;

    bool IsEmpty() const { return m_AfterOpaque.empty() && m_Final.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_Final; }
    RenderTexture* GetSceneTexture() const { return m_SceneTexture; }
    RenderTexture* GetCurrentOutput() const { return m_CurrentOutput; }
    // Gives the chain's textures back to the pool (a render that ended early).
    void ReleaseTextures();
    // Where a filter's copy into the back buffer lands: the camera's rectangle, not the window.
    void SetBackBufferViewport(const int rect[4]);

  private:
    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    RenderTexture* m_SceneTexture = nullptr;  // with depth
    RenderTexture* m_SecondTexture = nullptr; // without depth
    RenderTexture* m_CurrentOutput = nullptr;
    int m_BackBufferViewport[4] = {0, 0, 0, 0};
    bool m_HasBackBufferViewport = false;
};

// The camera's filter chain (its render loop's).
ImageFilterChain& GetCameraImageFilters(Camera& camera);
// Whether the camera renders through the chain's textures: the deferred path always; otherwise
// not when multisampled render textures do the anti-aliasing, else when after-opaque filters exist.
bool CameraNeedsImageFilters(Camera& camera);
// Whether the camera draws straight into the back buffer and its filters grab from there.
bool RendersStraightToBackBuffer(Camera& camera, bool needsFilters);
// The render loop's filter stage of its camera on `target` (null: the back buffer).
void RenderImageFilters(RenderLoop& loop, RenderTexture* target, bool opaqueOnly);

// Draws every pass of the material (pass -1) or one pass as a full-screen quad into the
// destination, with the source as "_MainTex". setTarget activates the destination.
void Blit(Texture* source, RenderTexture* destination, Vantu::Material* material, int pass, bool setTarget);
// Blit with the "Hidden/BlitCopy" material, every pass, the destination activated.
void BlitCopy(Texture* source, RenderTexture* destination);
// The screen's copy: the texture over the whole back buffer with the copy material; false
// (nothing drawn) without the material.
bool BlitToBackBuffer(Texture* source);
// The material of "Hidden/BlitCopy", made on first use; null without the shader.
Vantu::Material* GetBlitCopyMaterial();
// Forgets the copy material (tests that replace the shaders).
void ResetBlitCopyMaterial();
// The unit quad at z = 0.1 with texture coordinates (0..u, 0..v), flipped vertically on request.
void DrawFullScreenQuad(GfxDevice& device, bool flipV, float u, float v);
// A temporary texture of the camera's size for the chain; null when the pool has none.
RenderTexture* GetFilterTexture(bool withDepth, bool hdr, bool linearColorSpace, int antiAliasing);
