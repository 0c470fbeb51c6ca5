// The image filter chain of a camera, the full-screen Blit and the copy material.
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Saved and restored around every chain run, so that a filter that renders another camera
// (with its own chain) does not disturb this one.
struct BlitState
{
    // Set just before a filter's callback and cleared right after it. Only while it is set can the
    // final destination borrow the first source's depth surface.
    bool insideChain = false;
    RenderTexture* firstSource = nullptr;
    RenderTexture* finalDestination = nullptr;
    // False until a chain that was given a viewport runs, so a blit to the back buffer outside any
    // run keeps the full window.
    bool hasViewport = false;
    int viewport[4] = {0, 0, 0, 0};
};
BlitState g_Blit;
// An instance ID rather than a pointer, so a material destroyed elsewhere is noticed at the next
// lookup and made again.
int32_t g_BlitCopyMaterial = 0;

// Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
// shader system last shut down would name no property.
FastPropertyName MainTexProperty()
{
    return FastPropertyName("_MainTex");
}

int QualityAntiAliasing()
{
    QualitySettings* quality = GetQualitySettings();
    return quality ? quality->GetCurrent().antiAliasing : 0;
}

bool RenderTexturesUsable()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRenderTextureSupport > 0;
}

// The owner's place among its game object's components, which is the sort key of the filter lists.
// An owner that no longer resolves, is not a component or has no game object gives -1 and so sorts
// ahead of every real component.
int ComponentIndexOf(int32_t ownerID)
{
    Vantu::Component* owner = dynamic_cast<Vantu::Component*>(Object::IDToPointer(ownerID));
    Vantu::GameObject* go = owner ? owner->GetGameObject() : nullptr;
    return go ? go->GetComponentIndex(owner) : -1;
}

// Takes the pointer by reference and nulls it even when there is no pool, so a second call on the
// same variable does nothing. Code that still needs the old address must use it before this call.
void Release(RenderTexture*& texture)
{
    if (texture)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}

bool IsFlipped(const Texture* texture)
{
    // The sign of the vertical texel size carries the orientation; CorrectVerticalTexelSize is
    // called on chain textures to keep it right. Blit turns a negative value into swapped V
    // coordinates.
    return texture && texture->GetTexelSizeY() < 0;
}

// The destination's surfaces: a chain's final destination of the first source's size draws
// with the first source's depth; a null destination is the back buffer.
void ActivateDestination(RenderTexture* destination, unsigned flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // The result replaces the argument, so a texture that cannot be created becomes null and the
    // back buffer is activated instead.
    if (destination)
        destination = destination->EnsureCreated();
    RenderSurfaceHandle color, depth;
    if (destination)
    {
        color = destination->GetColorSurface();
        depth = destination->GetDepthSurface();
        RenderTexture* first = g_Blit.firstSource;
        // All conditions must hold: a filter is running, this is the run's last target, and both
        // sizes agree. A 1920x1080 source lends its depth to a 1920x1080 target, but not to a
        // 960x540 one, since colour and depth surfaces bound together have to match in size.
        if (g_Blit.insideChain && destination == g_Blit.finalDestination && first &&
            first->GetWidth() == destination->GetWidth() && first->GetHeight() == destination->GetHeight())
            depth = first->GetDepthSurface();
    }
    else
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    RenderTexture::SetActiveSurfaces(1, &color, depth, destination, 0, -1, flags);
    // Activating the back buffer covers the window; a chain copies into its camera's part only.
    if (!destination && g_Blit.hasViewport)
        device->SetViewport(g_Blit.viewport[0], g_Blit.viewport[1], g_Blit.viewport[2], g_Blit.viewport[3]);
}

// Tells the device that the old contents of a filter's target are not needed, just before the
// callback writes it. A null destination is left alone, because the back buffer may hold other
// cameras' pictures outside this camera's rectangle.
void DiscardDestination(RenderTexture* destination)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !destination)
        return;
    destination = destination->EnsureCreated();
    if (!destination)
        return;
    RenderSurfaceHandle color = destination->GetColorSurface();
    if (color.IsValid())
        device->DiscardContents(color);
    // The depth shared with the first source is kept: the filter draws against it.
    RenderTexture* first = g_Blit.firstSource;
    // The same test as in ActivateDestination; the two have to change together, or a depth surface
    // that is about to be bound could be treated differently here.
    const bool sharedDepth = g_Blit.insideChain && destination == g_Blit.finalDestination && first &&
                             first->GetWidth() == destination->GetWidth() &&
                             first->GetHeight() == destination->GetHeight();
    RenderSurfaceHandle depth = destination->GetDepthSurface();
    if (!sharedDepth && depth.IsValid())
        device->DiscardContents(depth);
}
} // namespace

void ImageFilterChain::AttachImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_Final;
    const int index = ComponentIndexOf(filter.owner);
    size_t position = 0;
    // Searches from the back for the last entry whose index is not greater, and inserts behind it.
    // With owners at 1 and 3, a new filter at 2 stops at the entry for 1 and lands at position 1;
    // a new one at 3 goes to the end. If no entry qualifies, position stays 0 and the filter goes
    // first.
    for (size_t i = list.size(); i > 0; --i)
        if (ComponentIndexOf(list[i - 1].owner) <= index)
        {
            position = i;
            break;
        }
    list.insert(list.begin() + std::ptrdiff_t(position), filter);
}

void ImageFilterChain::DetachImageFilter(const ImageFilter& filter)
{
    auto same = [&](const ImageFilter& f) { return f.owner == filter.owner && f.callback == filter.callback; };
    m_AfterOpaque.erase(std::remove_if(m_AfterOpaque.begin(), m_AfterOpaque.end(), same), m_AfterOpaque.end());
    m_Final.erase(std::remove_if(m_Final.begin(), m_Final.end(), same), m_Final.end());
}

RenderTexture* GetFilterTexture(bool withDepth, bool hdr, bool linearColorSpace, int antiAliasing)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    GfxDevice* device = GetGfxDevice();
    if (!pool || !device)
        return nullptr;
    const int format = hdr ? device->GetDefaultHDRRTFormat() : device->GetDefaultRTFormat();
    // Only an LDR texture in linear colour space takes mode 2; an HDR one takes 1 in either colour
    // space.
    const int readWrite = linearColorSpace && !hdr ? 2 : 1;
    // The anti-aliasing value is raised to at least 1, because the quality setting can be 0.
    RenderTexture* texture =
        pool->GetTempBuffer(-1, -1, withDepth ? 2 : 0, format, 0, readWrite, std::max(antiAliasing, 1));
    if (texture)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

// Takes the chain's two textures at the start of a camera render. When it returns early, no scene
// texture is taken, and RunImageFilters treats an empty chain without one as nothing to do.
void ImageFilterChain::PrepareImageFilters(bool needsFilters, bool hdr, int antiAliasing)
{
    if (IsEmpty() && !needsFilters)
        return;
    // Without the copy material a chain of no filters could not hand its picture on: the
    // camera then renders straight to its target.
    if (IsEmpty() && !GetBlitCopyMaterial())
        return;
    if (!RenderTexturesUsable())
    {
        // Static, so the message appears once per process and not for every camera in every frame.
        static bool reported = false;
        if (!reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        reported = true;
        return;
    }
    // A previous render that ended early may still hold textures; overwriting the members without
    // this would lose them to the pool.
    ReleaseTextures();
    const bool linear = GetActiveColorSpace() == 1;
    m_SceneTexture = GetFilterTexture(true, hdr, linear, antiAliasing);
    // A single after-opaque filter that converts to LDR makes the second texture LDR, since that
    // texture receives the after-opaque result. The scene texture keeps the camera's own format.
    bool secondHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        secondHDR = secondHDR && !filter.transformsToLDR;
    m_SecondTexture = GetFilterTexture(false, secondHDR, linear, antiAliasing);
}

void ImageFilterChain::ReleaseTextures()
{
    // Has to come before the releases: they null both members, after which a stale m_CurrentOutput
    // could no longer be recognised.
    if (m_CurrentOutput == m_SceneTexture || m_CurrentOutput == m_SecondTexture)
        m_CurrentOutput = nullptr;
    Release(m_SceneTexture);
    Release(m_SecondTexture);
}

void ImageFilterChain::SetBackBufferViewport(const int rect[4])
{
    std::copy(rect, rect + 4, m_BackBufferViewport);
    m_HasBackBufferViewport = true;
}

RenderTexture* ImageFilterChain::GetFilterSourceTexture(bool needsFilters, bool straightToBackBuffer) const
{
    // The second texture holds the picture only if after-opaque filters wrote it there, which
    // RunImageFilters does when filters are needed, or when final filters follow and the camera is
    // not drawing straight to the back buffer. This condition must agree with the destination
    // chosen there, or the final stage would read the wrong texture.
    if (!m_AfterOpaque.empty() && (!m_Final.empty() || needsFilters) && (needsFilters || !straightToBackBuffer))
        return m_SecondTexture;
    return m_SceneTexture;
}

// Runs one of the two lists, each filter reading what the one before it wrote. Three filters
// without an LDR step go from source S to a pooled T, from T back into S, and from S to the
// destination, so the source's contents do not survive a longer chain. True also means that there
// was nothing to do.
bool ImageFilterChain::RunImageFilters(RenderTexture* finalTarget, bool needsFilters, bool afterOpaque,
                                       bool straightToBackBuffer, bool hdr, int32_t ownerCamera)
{
    if (!RenderTexturesUsable() || (IsEmpty() && !m_SceneTexture))
        return true;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return true;
    const BlitState saved = g_Blit;
    // The answer if no filter runs and nothing is copied; otherwise it is replaced below.
    m_CurrentOutput = device->GetActiveRenderTexture();

    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaque)
    {
        source = m_SceneTexture;
        destination = (m_Final.empty() || straightToBackBuffer) && !needsFilters ? finalTarget : m_SecondTexture;
    }
    else
    {
        source = GetFilterSourceTexture(needsFilters, straightToBackBuffer);
        destination = finalTarget;
    }
    g_Blit.firstSource = source;
    g_Blit.finalDestination = destination;
    g_Blit.hasViewport = m_HasBackBufferViewport;
    std::copy(m_BackBufferViewport, m_BackBufferViewport + 4, g_Blit.viewport);
    RenderTexture* chosenSource = source;
    // A filter may attach or detach filters: the run goes over the list as it was.
    const std::vector<ImageFilter> filters = afterOpaque ? m_AfterOpaque : m_Final;
    const bool linear = GetActiveColorSpace() == 1;
    const bool hdrAtStart = hdr;
    RenderTexture* freeIntermediate = nullptr;
    // Every intermediate texture this run took and gave no role to: a chain of three or more
    // filters takes more than one, and only one of them is free at the end.
    std::vector<RenderTexture*> taken;
    RenderTexture* current = source;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* target;
        if (i + 1 == filters.size())
            target = destination;
        else
        {
            // From the first LDR filter that is not last, intermediates must be LDR too. The
            // parameter hdr is switched off here, so this swap happens at most once per run, while
            // hdrAtStart remembers how the run began.
            if (filter.transformsToLDR && hdr)
            {
                RenderTexture* ldr = GetFilterTexture(false, false, linear, 1);
                // The new texture takes the old one's role; the old one goes back to the pool.
                RenderTexture* old = freeIntermediate;
                if (old && old == m_SceneTexture)
                    m_SceneTexture = ldr;
                else if (old && old == m_SecondTexture)
                    m_SecondTexture = ldr;
                else
                    taken.push_back(ldr);
                // Erased before the release, because Release nulls the variable and the entry
                // could then no longer be found; left in the list, the texture would be given back
                // twice.
                std::erase(taken, old);
                Release(old);
                freeIntermediate = ldr;
                hdr = false;
            }
            if (!freeIntermediate)
            {
                freeIntermediate = GetFilterTexture(false, hdr, linear, 1);
                taken.push_back(freeIntermediate);
            }
            // The free texture becomes the target and is no longer free; the filter's source takes
            // that place once the callback has returned.
            target = freeIntermediate;
            freeIntermediate = nullptr;
        }
        g_Blit.insideChain = true;
        if (target)
            DiscardDestination(target);
        // The owner is looked up for each filter, since an earlier one may have destroyed it.
        // Without an owner or a callback the step is skipped, but the roles of the textures still
        // move on.
        if (Object* owner = Object::IDToPointer(filter.owner); owner && filter.callback)
            filter.callback(*owner, current, target);
        g_Blit.insideChain = false;
        // Once the camera is destroyed this chain is destroyed as well, so from here to the return
        // only locals and globals may be used, no members.
        if (ownerCamera && !Object::IDToPointer(ownerCamera))
        {
            // The chain went with its camera and gave back its own two textures.
            for (RenderTexture* texture : taken)
                Release(texture);
            device->SetSRGBWrite(false);
            g_Blit = saved;
            return false;
        }
        // After a conversion the source is not reused as an intermediate but goes back to the
        // pool. The member that pointed to it is cleared first, so that ReleaseTextures does not
        // return it a second time.
        if (hdrAtStart && filter.transformsToLDR && !hdr)
        {
            if (current == m_SceneTexture)
                m_SceneTexture = nullptr;
            else if (current == m_SecondTexture)
                m_SecondTexture = nullptr;
            std::erase(taken, current);
            Release(current);
            freeIntermediate = nullptr;
        }
        else
        {
            // The filter may have changed the orientation mark of its source, so it is set again
            // before the texture serves as a target.
            if (current)
                current->CorrectVerticalTexelSize(true);
            freeIntermediate = current;
        }
        current = target;
    }

    if (afterOpaque || !needsFilters || !filters.empty())
    {
        if (!filters.empty())
            m_CurrentOutput = destination;
    }
    else
    {
        // Reached when the camera rendered into the chain's texture but has no final filters:
        // without this copy the picture would never get to the target.
        BlitCopy(chosenSource, finalTarget);
        m_CurrentOutput = finalTarget;
    }
    // Textures that now fill a member's role are left to ReleaseTextures, and the one holding the
    // result is kept.
    for (RenderTexture* texture : taken)
        if (texture && texture != m_SceneTexture && texture != m_SecondTexture && texture != current)
            Release(texture);
    // After the opaque stage both textures stay, because the transparent queues and the final
    // stage still use them.
    if (!afterOpaque)
        ReleaseTextures();
    device->SetSRGBWrite(false);
    g_Blit = saved;
    return true;
}

ImageFilterChain& GetCameraImageFilters(Camera& camera)
{
    return camera.GetRenderLoop().imageFilters;
}

bool CameraNeedsImageFilters(Camera& camera)
{
    if (camera.CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    if (GetGraphicsCaps().hasMultisample && QualityAntiAliasing() > 1)
        return false;
    return !GetCameraImageFilters(camera).GetAfterOpaqueFilters().empty();
}

// The tests run in order, and multisampling outranks the clear flags: quality 4 on a multisampling
// device gives true even with a skybox, while quality 0 with a skybox gives false.
bool RendersStraightToBackBuffer(Camera& camera, bool needsFilters)
{
    if (needsFilters || camera.GetTargetTexture())
        return false;
    const RenderSurfaceHandle color = camera.GetTargetColorSurfaces()[0];
    if (!color.object || !color.object->isBackBuffer)
        return false;
    if (QualityAntiAliasing() > 1 && GetGraphicsCaps().hasMultisample)
        return true;
    return camera.GetClearFlags() != kCameraClearSkybox && camera.GetClearFlags() != kCameraClearSolidColor;
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* target, bool opaqueOnly)
{
    Camera& camera = loop.camera;
    ImageFilterChain& chain = loop.imageFilters;
    const bool needsFilters = CameraNeedsImageFilters(camera);
    const bool straight = chain.IsEmpty() ? false : RendersStraightToBackBuffer(camera, needsFilters);
    if (straight)
    {
        // Picks the same texture that RunImageFilters will read as its source, so the pixels
        // grabbed here are what the first filter sees.
        RenderTexture* source =
            opaqueOnly ? chain.GetSceneTexture() : chain.GetFilterSourceTexture(needsFilters, true);
        if (source && source->EnsureCreated())
        {
            int rect[4];
            RectToIntRect(camera.GetScreenViewportRect(false), rect);
            // The size is clipped to the texture, so a camera rectangle larger than it does not
            // grab past its edge.
            source->GrabPixels(rect[0], rect[1], std::min(rect[2], source->GetWidth()),
                               std::min(rect[3], source->GetHeight()));
            source->CorrectVerticalTexelSize(false);
        }
    }
    int viewport[4];
    // Computed afresh, as this copy is flipped to the device's convention for SetViewport, while
    // the grab above takes the unflipped rectangle.
    RectToIntRect(camera.GetScreenViewportRect(false), viewport);
    if (GfxDevice* device = GetGfxDevice())
        FlipRectForDevice(*device, viewport);
    chain.SetBackBufferViewport(viewport);
    // Read before the run, since a filter may detach itself or destroy the chain.
    const bool hadFilters = !(opaqueOnly ? chain.GetAfterOpaqueFilters() : chain.GetFinalFilters()).empty();
    // On false the camera, its loop and the chain no longer exist, so nothing may touch those
    // references afterwards.
    if (!chain.RunImageFilters(target, needsFilters, opaqueOnly, straight, camera.GetUsingHDR(),
                               camera.GetInstanceID()))
        return;
    if (opaqueOnly && !straight)
    {
        RenderTexture* next = chain.GetFilterSourceTexture(needsFilters, false);
        if (next)
        {
            camera.SetCurrentTarget(next);
            // The transparent queues draw on into the filtered picture, against the scene's depth.
            if (hadFilters)
            {
                RenderSurfaceHandle color = next->GetColorSurface();
                RenderTexture* scene = chain.GetSceneTexture();
                // The second texture was made without depth, so the scene texture's depth is bound
                // with it; otherwise transparent objects would not be hidden by opaque ones.
                RenderTexture::SetActiveSurfaces(1, &color, scene ? scene->GetDepthSurface() : next->GetDepthSurface(),
                                                 next, 0, -1, 0);
            }
        }
    }
}

Vantu::Material* GetBlitCopyMaterial()
{
    // A failed lookup or creation is not remembered: the next call tries again.
    if (Object* existing = g_BlitCopyMaterial ? Object::IDToPointer(g_BlitCopyMaterial) : nullptr)
        return static_cast<Vantu::Material*>(existing);
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 13);
    g_BlitCopyMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

void ResetBlitCopyMaterial()
{
    // Drops only the ID; the material object itself is not destroyed here.
    g_BlitCopyMaterial = 0;
}

// The caller sets the pass and the orthographic matrices first. With v = 1, the corner at (0, 0)
// gets V 0 normally and V 1 when flipped, and the top corners get the opposite.
void DrawFullScreenQuad(GfxDevice& device, bool flipV, float u, float v)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, flipV ? v : 0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(0, flipV ? 0 : v, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flipV ? 0 : v, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flipV ? v : 0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}

void Blit(Texture* source, RenderTexture* destination, Vantu::Material* material, int pass, bool setTarget)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !material)
        return;
    // A blit may come from outside a frame; it then opens one and closes only the one it opened.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    RenderTexture* active = device->GetActiveRenderTexture();
    const bool multisampled = active && active->GetAntiAliasing() > 1;
    // With a multisampled active target the destination is activated even if setTarget is false.
    if (multisampled || setTarget)
    {
        ActivateDestination(destination, multisampled ? 2 : 0);
        RenderTexture::SetSRGBWriteForActive(destination);
    }
    bool flipV = false;
    const int32_t mainTex = MainTexProperty().index;
    // A material without "_MainTex" simply ignores the source, and the quad is then not flipped.
    // The assignment stays on the material after the draw.
    if (source && material->HasProperty(mainTex))
    {
        material->SetTexture(mainTex, source->GetInstanceID());
        flipV = IsFlipped(source);
    }
    {
        DeviceMatricesState matrices(*device);
        LoadOrtho(-1, 100, false, *device);
        const int passes = material->GetPassCount();
        // With three passes, -1 draws all of them and 0 to 2 draw one; 3 or -2 only logs, though
        // the destination has already been activated by then.
        if (pass == -1)
        {
            for (int i = 0; i < passes; ++i)
                if (material->SetPass(i))
                    DrawFullScreenQuad(*device, flipV, 1, 1);
        }
        else if (pass >= 0 && pass < passes)
        {
            if (material->SetPass(pass))
                DrawFullScreenQuad(*device, flipV, 1, 1);
        }
        else
            ErrorString("Invalid pass number for Graphics.Blit");
    }
    if (beganFrame)
        device->EndFrame();
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    Blit(source, destination, GetBlitCopyMaterial(), -1, true);
}

bool BlitToBackBuffer(Texture* source)
{
    Vantu::Material* material = GetBlitCopyMaterial();
    if (!material)
        return false;
    Blit(source, nullptr, material, -1, true);
    return true;
}
