/*
 * Links procedural materials with the substance kit and renders their textures on a worker thread.
 * Input values reach ApplyInputValue through the queue, or directly when there is none. The worker
 * first hands waiting materials to PackSubstances, which joins them into one linked record with a
 * kit handle, then queues them for regeneration. Generate sends changed inputs to that handle,
 * renders each texture and leaves the pixels in the queue entry, from which the queue uploads them
 * through ProceduralMaterialInterface. A recursive mutex guards inputs and linking, and the record
 * is reference counted. StartProceduralGeneration installs the queue and StopProceduralGeneration
 * joins the worker before removing it.
 */
#include "Runtime/Shaders/ProceduralMaterial.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace Kit = Platform::ProceduralKit;

namespace
{
// Guards input values, input lookup and linking.
std::recursive_mutex g_ProceduralMutex;

// Materials store width and height as powers of two, so 12 caps a side at 4096 pixels.
constexpr int kMaxLog2Size = 12;

// The integer types with 1, 2, 3 and 4 components, in that order, as the table in
// GetSubstanceComponentCount shows.
bool IsIntegerType(int internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

// Adds kBroken to the existing flags. PackSubstances skips a material that carries it.
void ReportBroken(const char* message, ProceduralMaterial& material)
{
    ErrorStringObject(message, material.GetInstanceID());
    material.SetFlags(material.GetFlags() | ProceduralMaterial::kBroken);
}
} // namespace

// Linking shares the material being linked with the kit's identifier-collision callback.
struct ProceduralLinking
{
    // PackSubstances sets this before it pushes a material's package and clears it after the last
    // one. It is a plain static, so it relies on the procedural mutex being held for the whole of
    // linking.
    static ProceduralMaterial* s_Current;

    static void OnCollision(void*, int kind, uint32_t oldIdentifier, uint32_t newIdentifier)
    {
        ProceduralMaterial* material = s_Current;
        if (!material)
            return;
        if (kind == Kit::kCollisionOutput)
        {
            // The package identifier is what the collision is matched against and does not change;
            // the current identifier is the one that follows the renaming.
            for (ProceduralTexture* texture : material->m_ResolvedTextures)
            {
                if (!texture)
                    continue;
                if (texture->GetPackageOutputIdentifier() == oldIdentifier)
                    texture->SetCurrentOutputIdentifier(newIdentifier);
                // An alpha source UID holds the package identifier in its high 32 bits and the
                // current one in its low 32. If output 0x12 is renamed to 0x99, 0x12_00000012
                // becomes 0x12_00000099, and the high half still matches later.
                if (uint32_t(texture->GetAlphaSourceUID() >> 32) == oldIdentifier)
                    texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) |
                                               newIdentifier);
            }
        }
        else if (kind == Kit::kCollisionInput)
        {
            for (SubstanceInput& input : material->m_Inputs)
                if (input.internalIdentifier == oldIdentifier)
                {
                    // internalIdentifier stays as the package has it, so a later link can start
                    // again from the same value.
                    input.linkedIdentifier = newIdentifier;
                    break;
                }
        }
    }

    // The record was built with placement new in memory from MemoryAllocate, so its destructor is
    // called by hand and the memory goes back under the same label; a plain delete would not
    // match. The handle goes first, as it was initialised from the data in the record.
    static void ReleaseRecord(SubstanceLinkedData* record)
    {
        delete record->handle;
        record->~SubstanceLinkedData();
        MemoryFree(record, kMemSubstance);
    }
};
ProceduralMaterial* ProceduralLinking::s_Current = nullptr;

// Returns a pointer to the stored string, not a copy, or null when nothing was saved for the
// prototype.
const std::string* SubstanceArchive::GetLinkedData(const std::string& prototype) const
{
    auto found = m_LinkedData.find(prototype);
    return found != m_LinkedData.end() ? &found->second : nullptr;
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototype, const std::string& data)
{
    // The first saved data wins. A second save under the same prototype is refused, and the caller
    // decides what that means.
    if (m_LinkedData.count(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    m_LinkedData[prototype] = data;
    return true;
}

int GetSubstanceComponentCount(int internalType)
{
    // Types 5 to 7 and numbers outside the table give -1. A loop that counts up to the result then
    // runs zero times, which ApplyInputValue depends on.
    static const int kCounts[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
    return internalType >= 0 && internalType <= 10 ? kCounts[internalType] : -1;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label) : Vantu::Material(label)
{
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        m_LoadEpoch = queue->GetLoadEpoch();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // A material the queue has already marked kForgotten must not be unregistered again.
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        if (!(m_Flags & kForgotten))
        {
            // The generator may need the registry to finish with this material, which the
            // queue waits for.
            ObjectRegistryReleased released;
            queue->UnregisterMaterial(this);
        }
    m_Flags |= kForgotten;
    // Comes after unregistering, so that the queue is done with the material before its share of
    // the linked record is dropped.
    ReleaseLinkedHandle();
}

// Creates, resets and wakes the object in that order. Returns null when it cannot be produced.
ProceduralMaterial* ProceduralMaterial::NewProceduralMaterial(int32_t awakeMode, MemoryLabel label)
{
    Object* object = Object::Produce(ClassID_ProceduralMaterial, 0, label, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(awakeMode);
    return static_cast<ProceduralMaterial*>(object);
}

// The pointer goes into m_Inputs, so callers hold the procedural mutex while they use it. Names
// are compared exactly, and the first match is returned.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Turns the stored references into pointers that the other methods use without resolving them
// again. With loadedOnly set, only objects already in memory are looked up, as the threaded load
// needs. A missing texture marks the material broken, and so does a missing package unless the
// loading behaviour is 3.
void ProceduralMaterial::AwakeDependencies(bool loadedOnly)
{
    if (m_Textures.empty())
    {
        m_Flags |= kBroken;
        return;
    }
    auto resolve = [loadedOnly](int32_t instanceID, int32_t classID) -> Object*
    {
        Object* object = loadedOnly ? Object::IDToPointer(instanceID) : ResolveInstanceID(instanceID);
        // The class check makes the static_casts below valid; an ID that names an object of
        // another class counts as missing.
        return object && Object::IsDerivedFrom(object->GetClassID(), classID) ? object : nullptr;
    };
    m_Package =
        static_cast<SubstanceArchive*>(resolve(m_SubstancePackage.GetInstanceID(), ClassID_SubstanceArchive));
    if (!m_Package && m_LoadingBehavior != 3)
    {
        m_Flags |= kBroken;
        return;
    }
    m_ImageInputs.clear();
    // Every input of type 5 adds an element, even a null one, so the list keeps the order of the
    // image inputs.
    for (const SubstanceInput& input : m_Inputs)
        if (input.internalType == 5)
            m_ImageInputs.push_back(
                static_cast<Texture2D*>(resolve(input.value.texture.GetInstanceID(), ClassID_Texture2D)));
    // Filled with null first. When a missing texture ends the loop early, the remaining elements
    // stay null, which is why loops over this list test each pointer.
    m_ResolvedTextures.assign(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = static_cast<ProceduralTexture*>(
            resolve(m_Textures[i].GetInstanceID(), ClassID_ProceduralTexture));
        if (!texture)
        {
            m_Flags |= kBroken;
            return;
        }
        texture->SetMaterialIfUnset(*this);
        m_ResolvedTextures[i] = texture;
    }
}

// Fills in alpha source UIDs whose high half is empty by finding the texture whose type equals the
// alpha source. With a source UID of 0x2A_00000000 and an own UID of 0x00_00000007, the result is
// 0x2A_00000007. PackSubstances later copies the high half into the low one, and an empty low half
// makes DescribeChannels fall back to the texture's own alpha.
void ProceduralMaterial::FixAlphaSourceUIDs()
{
    for (ProceduralTexture* texture : m_ResolvedTextures)
    {
        if (!texture || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_ResolvedTextures)
            if (source && source->GetType() == texture->GetAlphaSource())
            {
                texture->SetAlphaSourceUID((source->GetSubstanceTextureUID() & 0xFFFFFFFF00000000ull) |
                                           (texture->GetAlphaSourceUID() & 0xFFFFFFFFull));
                break;
            }
    }
}

void ProceduralMaterial::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ProceduralMaterialQueue* queue = GetProceduralMaterialQueue();
    // With bit 0x2 set, dependencies are not resolved in this method; AwakeAfterThreadedLoad does
    // the same two steps for itself.
    if (!(awakeMode & 0x2))
    {
        AwakeDependencies(false);
        FixAlphaSourceUIDs();
        // Behaviours 0 and 5 are not generated on load; they wait until something calls
        // Regenerate.
        if (queue && m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
            queue->QueueRegeneration(this);
    }
    if (queue && (m_Flags & kAnimated))
        queue->RegisterAnimated(this);
}

// Queues linking instead of regeneration, since the worker queues the material for regeneration
// itself once it has a handle. Behaviours other than 1 and 4 are not linked at this point.
void ProceduralMaterial::AwakeAfterThreadedLoad()
{
    AwakeDependencies(true);
    FixAlphaSourceUIDs();
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
            queue->QueueLink(this);
}

// Makes a material that still refers to the source's textures. The copies are put off until the
// first Regenerate, which sees kNeedsTextureCopies and calls CloneTextures.
ProceduralMaterial* ProceduralMaterial::Clone(ProceduralMaterial& source)
{
    ProceduralMaterial* clone = NewProceduralMaterial(4, kMemShader);
    if (!clone)
        return nullptr;
    clone->m_SubstancePackage = source.m_SubstancePackage;
    clone->m_PrototypeName = source.m_PrototypeName;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_Textures = source.m_Textures;
    clone->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    clone->m_Inputs = source.m_Inputs;
    clone->m_LoadingBehavior = source.m_LoadingBehavior;
    // Assigned and not or-ed, because waking the new object while its texture list was still empty
    // had set kBroken. Dropping kConstantSizeAndSeed leaves size and seed as ordinary inputs of
    // the clone, and kLinkedDataInPackage lets PackSubstances reuse or save linked data in the
    // package.
    clone->m_Flags =
        (source.m_Flags & ~uint32_t(kConstantSizeAndSeed)) | kNeedsTextureCopies | kLinkedDataInPackage;
    clone->AwakeDependencies(false);
    return clone;
}

void ProceduralMaterial::CloneTextures()
{
    // Cleared before anything else, so a later Regenerate goes on to the queue and does not copy
    // the textures again.
    m_Flags &= ~uint32_t(kNeedsTextureCopies);
    // With behaviour 3 in a running simulation, the clone goes on sharing the source's textures.
    if (IsSimulationRunning() && m_LoadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference;
        ProceduralTexture* clone = source ? ProceduralTexture::Clone(*source, *this) : nullptr;
        // A null source or a failed copy leaves a null reference, and AwakeDependencies below then
        // marks the material broken.
        reference = clone;
    }
    // The clone will get a handle that knows none of its values, so all of them have to be sent.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kSendToKit;
    AwakeDependencies(false);
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kGenerateWhileUnlinked;
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        queue->QueueLink(this);
}

// A material still waiting for its texture copies goes through CloneTextures, which queues
// linking; the worker then queues the regeneration, so nothing more is needed.
void ProceduralMaterial::Regenerate()
{
    if (m_Flags & kNeedsTextureCopies)
    {
        CloneTextures();
        return;
    }
    if (IsSimulationRunning() && m_LoadingBehavior == 3)
        return;
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
    {
        // Behaviours 0 and 5 may not be linked yet when the first request arrives; the flag tells
        // the queue that generation is wanted all the same.
        if (!m_LinkedData && IsSimulationRunning() && (m_LoadingBehavior == 0 || m_LoadingBehavior == 5))
            m_Flags |= kGenerateWhileUnlinked;
        queue->QueueRegeneration(this);
    }
}

// Waits on the queue at both ends, first so that textures are not changed under work in progress,
// then for the regenerations queued by the loop.
void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    ProceduralMaterialQueue* queue = GetProceduralMaterialQueue();
    if (queue)
        queue->WaitForEpoch(nullptr);
    dynamic_array<Object*> materials;
    Object::CollectObjectsOfClass(ClassID_ProceduralMaterial, &materials, false);
    for (Object* object : materials)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool reset = false;
        for (ProceduralTexture* texture : material.m_ResolvedTextures)
            if (texture && (texture->GetUploadState() == kProceduralBakedUploaded ||
                            texture->GetUploadState() == kProceduralGeneratedUploaded))
            {
                texture->ResetUploadSize();
                reset = true;
            }
        // These materials move their textures off and onto the device directly. Others regenerate
        // instead: with unload and reload both set and behaviour 1, uploaded textures have their
        // size reset and the material is queued, with no direct unload or upload.
        if (material.m_LoadingBehavior == 3 || (unload && !reload))
        {
            for (ProceduralTexture* texture : material.m_ResolvedTextures)
                if (texture)
                {
                    if (unload)
                        texture->UnloadFromGfxDevice(false);
                    if (reload)
                        texture->UploadToGfxDevice();
                }
        }
        else if (reset)
            material.Regenerate();
    }
    if (queue)
        queue->WaitForEpoch(nullptr);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds: at 40, an update at 2.00 s blocks further ones through 2.04 s.
    // A time before the last update falls outside the window and updates at once, so a restarted
    // clock does not stall the animation.
    if (time >= m_LastAnimationTime && time <= m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
        return;
    m_LastAnimationTime = time;
    const float values[4] = {time, 0.0f, 0.0f, 0.0f};
    QueueInputValue("$time", values);
    Regenerate();
}

void ProceduralMaterial::QueueInputValue(const std::string& name, const float values[4])
{
    {
        // The lock covers the name check and is released before the queue is entered, so the two
        // locks are not nested on this path.
        std::lock_guard<std::recursive_mutex> hold(g_ProceduralMutex);
        if (!FindInput(name))
            return;
    }
    // Only the four scalars are filled from the caller; the texture part stays as constructed.
    // Without a queue the value is applied at once on the calling thread.
    SubstanceValue value;
    std::copy(values, values + 4, value.scalar);
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        queue->QueueInputValue(this, name, value);
    else
        ApplyInputValue(name, value);
}

// Brings a value into the form the input accepts, stores it if it differs, and marks the input for
// Generate to send. An unknown name is ignored.
void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& value)
{
    std::lock_guard<std::recursive_mutex> hold(g_ProceduralMutex);
    SubstanceInput* input = FindInput(name);
    if (!input)
        return;
    float conditioned[4];
    std::copy(value.scalar, value.scalar + 4, conditioned);
    // An enumerated input takes listed values alone. With 1, 2 and 4 listed, a request for 3
    // becomes 1, the first item.
    if (input->type == 7 && !input->enumValues.empty())
    {
        bool listed = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            listed = listed || float(item.value) == conditioned[0];
        if (!listed)
            conditioned[0] = float(input->enumValues[0].value);
    }
    else
    {
        const bool integer = IsIntegerType(input->internalType);
        for (float& component : conditioned)
        {
            // For positive values this rounds to the nearest whole number, so 2.4 gives 2 and 2.5
            // gives 3.
            if (integer)
                component = std::trunc(component + 0.5f);
            if (input->flags & SubstanceInput::kClamp)
            {
                // The limits of an integer input are truncated too, or clamping could bring a
                // fraction back: a maximum of 7.9 acts as 7. The minimum must not exceed the
                // maximum, as std::clamp requires.
                const float low = integer ? std::trunc(input->minimum) : input->minimum;
                const float high = integer ? std::trunc(input->maximum) : input->maximum;
                component = std::clamp(component, low, high);
            }
        }
    }
    bool changed = false;
    // Inputs of type 8 are compared by texture ID. Others compare just the components their type
    // has, so a difference in an unused component does not trigger work.
    if (input->type == 8)
        changed = input->value.texture.GetInstanceID() != value.texture;
    else
        for (int i = 0; i < GetSubstanceComponentCount(input->internalType); ++i)
            changed = changed || input->value.scalar[i] != conditioned[i];
    if (changed)
    {
        std::copy(conditioned, conditioned + 4, input->value.scalar);
        input->value.texture.SetInstanceID(value.texture);
        input->flags |= SubstanceInput::kChanged;
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            m_Flags |= kValueChanged;
    }
    // Constant size and seed were fixed into the linked data, so setting the input on the handle
    // cannot change them. The flag is dropped, the handle released, and the material linked again
    // at once with both as live inputs. PackSubstances takes the mutex this method already holds,
    // which is why the mutex is recursive.
    if ((m_Flags & kConstantSizeAndSeed) && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~uint32_t(kConstantSizeAndSeed);
        ReleaseLinkedHandle();
        PackSubstances({this});
    }
}

Kit::Handle* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_LinkedData ? m_LinkedData->handle : nullptr;
}

// Materials packed together share one record, and the last to let go frees it: with two users the
// count falls from 2 to 1, and the second release deletes the record. Inputs are all marked for
// sending, because the next handle starts without this material's values.
void ProceduralMaterial::ReleaseLinkedHandle()
{
    if (SubstanceLinkedData* record = m_LinkedData)
    {
        if (record->references <= 1)
            ProceduralLinking::ReleaseRecord(record);
        else
            --record->references;
    }
    m_LinkedData = nullptr;
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kSendToKit;
}

namespace
{
// The channel description of a texture's shuffled output.
void DescribeChannels(ProceduralTexture& texture, Kit::ChannelSource channels[4], bool& levels)
{
    // Describes what fills each of the four channels. The identifier has to be the current one,
    // since collisions may have renamed the output after its package was pushed.
    const uint32_t own = texture.GetCurrentOutputIdentifier();
    levels = false;
    const int lightmapFormat = texture.GetLightmapFormat();
    if (lightmapFormat == 3)
    {
        // Lightmap formats 3 and 4 are the cases that set levels and reverse the trailing pair to
        // 1, 0. Format 3 does so for the first three channels, all read from channel 1, and takes
        // the fourth from channel 0; format 4 reverses channel 1 alone.
        levels = true;
        for (int c = 0; c < 3; ++c)
            channels[c] = {own, 1, 1.0f, 0.0f};
        channels[3] = {own, 0, 0.0f, 1.0f};
    }
    else if (lightmapFormat == 4)
    {
        levels = true;
        for (int c = 0; c < 4; ++c)
            channels[c] = {own, c, c == 1 ? 1.0f : 0.0f, c == 1 ? 0.0f : 1.0f};
    }
    else
    {
        for (int c = 0; c < 3; ++c)
            channels[c] = {own, c, 0.0f, 1.0f};
        // The low half of the UID is the source's linked identifier. A grayscale source supplies
        // alpha from its channel 0, others from channel 3. With no source, the texture's own
        // fourth channel is used.
        const uint32_t alphaSource = uint32_t(texture.GetAlphaSourceUID());
        if (texture.GetAlphaSource() != 0 && alphaSource != 0)
            channels[3] = {alphaSource, texture.GetAlphaSourceIsGrayscale() ? 0 : 3, 0.0f, 1.0f};
        else
            channels[3] = {own, 3, 0.0f, 1.0f};
    }
    // Moves the last element to the front, turning the order R, G, B, A into A, R, G, B.
    if (texture.GetUploadFormat() == kTexFormatARGB32)
        std::rotate(channels, channels + 3, channels + 4);
}

int KitFormatFor(int textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatDXT1:
        return 1;
    case kTexFormatDXT5:
        return 17;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        return 7;
    case 34:
        return 11;
    // Formats without a case of their own are requested as 0; the upload format of the texture
    // itself is not changed.
    default:
        return 0;
    }
}

// Input identifiers straight from the package, for inputs saved without them.
bool TakeInputIdentifiers(ProceduralMaterial& material)
{
    // Reads the package's model, finds the graph named after the prototype and matches inputs by
    // position. internalIndex must still be the package's index, which holds before linking, since
    // PackSubstances later overwrites it with the handle's index. An index past the end leaves its
    // identifier unchanged.
    SubstanceArchive* package = material.GetPackage();
    if (!package)
        return false;
    Kit::Model model;
    std::string error;
    const std::vector<uint8_t>& data = package->GetPackageData();
    if (!Kit::ParseModel(reinterpret_cast<const char*>(data.data()), data.size(), model, error))
        return false;
    for (const Kit::Graph& graph : model.graphs)
        if (graph.name == material.GetPrototypeName())
        {
            for (SubstanceInput& input : material.GetInputs())
                if (input.internalIndex < graph.inputs.size())
                    input.internalIdentifier = graph.inputs[input.internalIndex].identifier;
            return true;
        }
    return false;
}
} // namespace

// Links several materials into one record in stages: identifiers are reset, packages pushed,
// outputs shuffled and selected, then the data is linked, a handle made, and the record given to
// each material. A material that fails on its own is marked broken and dropped while the rest
// continue; a failure of the shared steps breaks all that remain.
void ProceduralMaterial::PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    std::lock_guard<std::recursive_mutex> hold(g_ProceduralMutex);
    Kit::Linker linker(65537, 19);
    linker.SetCollisionCallback(&ProceduralLinking::OnCollision, nullptr);
    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        if (!material || (material->m_Flags & kBroken))
            continue;
        // Set before the push, because the collision callback has no other way to know whose
        // identifiers to change.
        ProceduralLinking::s_Current = material;
        // An earlier link may have left the identifier of a shuffled output here. Textures, inputs
        // and alpha sources all go back to package identifiers before the push, so that renaming
        // by the callback is not overwritten afterwards.
        for (ProceduralTexture* texture : material->m_ResolvedTextures)
            if (texture)
                texture->SetCurrentOutputIdentifier(texture->GetPackageOutputIdentifier());
        // The first input stands for all of them. Reading identifiers parses the whole package, so
        // it is done only when that one is zero.
        if (!material->m_Inputs.empty() && material->m_Inputs[0].internalIdentifier == 0 &&
            !TakeInputIdentifiers(*material))
        {
            ReportBroken("Failed to initialize substance linker", *material);
            continue;
        }
        for (SubstanceInput& input : material->m_Inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->m_ResolvedTextures)
            if (texture)
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) |
                                           (texture->GetAlphaSourceUID() >> 32));
        SubstanceArchive* package = material->m_Package;
        if (!package)
        {
            ReportBroken("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", *material);
            continue;
        }
        // A package is pushed once per prototype, and a second material with the same package and
        // prototype uses what is already in the linker. The marks live on the package but describe
        // this linker, so clearPushed has to remove them on every way out.
        if (!package->m_Pushed || !package->m_PushedPrototypes.count(material->m_PrototypeName))
        {
            const std::vector<uint8_t>& data = package->GetPackageData();
            if (linker.PushAssemblyMemory(reinterpret_cast<const char*>(data.data()), data.size()) !=
                Kit::kOK)
            {
                ReportBroken("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", *material);
                continue;
            }
            package->m_Pushed = true;
            package->m_PushedPrototypes.insert(material->m_PrototypeName);
        }
        // The break below leaves just the texture loop; this flag carries the failure out to the
        // material loop.
        bool shuffled = true;
        for (ProceduralTexture* texture : material->m_ResolvedTextures)
        {
            if (!texture)
                continue;
            Kit::ChannelSource channels[4];
            bool levels = false;
            DescribeChannels(*texture, channels, levels);
            texture->SetSelectionIdentifier(texture->GetCurrentOutputIdentifier());
            uint32_t created = 0;
            const int result = linker.CreateShuffledOutput(
                channels, levels, KitFormatFor(texture->GetUploadFormat()), texture->GetMipmaps(), created);
            if (result != Kit::kOK)
            {
                ReportBroken(FormatString("Failed to pack substance (ShuffleOutputs, %d)", result).c_str(),
                             *material);
                shuffled = false;
                break;
            }
            // Generate later renders by the current identifier, so it must name the shuffled
            // output and not the one it was built from.
            texture->SetSelectionIdentifier(created);
            texture->SetCurrentOutputIdentifier(created);
            // The texture's alpha comes from its alpha source: an input that changes the
            // source changes this texture too.
            if (texture->GetAlphaSource() != 0)
            {
                const uint32_t alphaSource = uint32_t(texture->GetAlphaSourceUID() >> 32);
                for (SubstanceInput& input : material->m_Inputs)
                    if (input.alteredTexturesUID.count(alphaSource))
                        input.alteredTexturesUID.insert(texture->GetPackageOutputIdentifier());
            }
        }
        if (!shuffled)
            continue;
        // Has to happen before Link, which fixes these inputs into the data. The handle may then
        // no longer list them, and the lookup after linking allows for that.
        if (material->m_Flags & kConstantSizeAndSeed)
            for (const SubstanceInput& input : material->m_Inputs)
                if (input.name == "$outputsize" || input.name == "$randomseed")
                {
                    const int values[4] = {int(input.value.scalar[0]), int(input.value.scalar[1]),
                                           int(input.value.scalar[2]), int(input.value.scalar[3])};
                    if (linker.SetConstantInput(input.linkedIdentifier, values) != Kit::kOK)
                        break;
                }
        packed.push_back(material);
    }
    ProceduralLinking::s_Current = nullptr;

    // Walks the full argument list and not packed, because a material may have pushed its package
    // and then failed.
    auto clearPushed = [&materials]()
    {
        for (ProceduralMaterial* material : materials)
            if (material && material->m_Package)
            {
                material->m_Package->m_Pushed = false;
                material->m_Package->m_PushedPrototypes.clear();
            }
    };
    // Emptying the list is what stops the function after a shared failure at selection, through
    // the packed.empty() test.
    auto breakAll = [&packed](const char* message)
    {
        for (ProceduralMaterial* material : packed)
            ReportBroken(message, *material);
        packed.clear();
    };

    if (linker.SelectOutputs(2, 0) != Kit::kOK)
        breakAll("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
    // Runs backwards so that erasing an element does not move one still to be visited: with three
    // materials, removing index 1 leaves index 0 in place. The break is needed since packed[i] no
    // longer refers to the same material.
    for (size_t i = packed.size(); i-- > 0;)
        for (ProceduralTexture* texture : packed[i]->m_ResolvedTextures)
            if (texture)
            {
                const int result = linker.SelectOutputs(1, texture->GetSelectionIdentifier());
                if (result != Kit::kOK)
                {
                    ReportBroken(
                        FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", result)
                            .c_str(),
                        *packed[i]);
                    packed.erase(packed.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
    if (packed.empty())
    {
        clearPushed();
        return;
    }

    void* memory = MemoryAllocate(sizeof(SubstanceLinkedData), 32, kMemSubstance, 0, __FILE__, __LINE__);
    if (!memory)
    {
        breakAll("Could not allocate memory for Substance data (PackSubstances)");
        clearPushed();
        return;
    }
    SubstanceLinkedData* record = new (memory) SubstanceLinkedData();
    ProceduralMaterial& first = *packed[0];
    // Saved data is used for one material linked alone, because data linked for several would
    // contain the others as well. When it is found, Link is skipped.
    const std::string* kept = packed.size() == 1 && (first.m_Flags & kLinkedDataInPackage) && first.m_Package
                                  ? first.m_Package->GetLinkedData(first.m_PrototypeName)
                                  : nullptr;
    if (kept)
        record->data = *kept;
    else if (linker.Link(record->data) != Kit::kOK)
    {
        breakAll("Failed to pack substances (substanceLinkerHandleLink)");
        clearPushed();
        ProceduralLinking::ReleaseRecord(record);
        return;
    }
    else if (packed.size() == 1 && (first.m_Flags & kLinkedDataInPackage) && first.m_Package &&
             !first.m_Package->SaveLinkedData(first.m_PrototypeName, record->data))
        WarningString(FormatString("Failed to save SBSBIN data for material %s", first.GetName()).c_str());
    // The linker's part is over, so the marks go before the handle is made, and the failure paths
    // below need not clear them.
    clearPushed();

    record->handle = new Kit::Handle();
    void* context =
        GetProceduralMaterialQueue() ? GetProceduralMaterialQueue()->GetSubstanceContext() : nullptr;
    if (record->handle->Init(context, record->data.data(), record->data.size()) != Kit::kOK)
    {
        // Logged once against the first material, while every packed material is flagged.
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first.GetInstanceID());
        for (ProceduralMaterial* material : packed)
            material->m_Flags |= kBroken;
        ProceduralLinking::ReleaseRecord(record);
        return;
    }
    for (ProceduralMaterial* material : packed)
    {
        bool failed = false;
        for (SubstanceInput& input : material->m_Inputs)
        {
            // All bits set means not found. Generate skips such an input and leaves its pending
            // flags as they are.
            input.internalIndex = 0xFFFFFFFFu;
            for (int i = 0; i < record->handle->GetInputCount(); ++i)
                if (record->handle->GetInputDescription(i)->identifier == input.linkedIdentifier)
                    input.internalIndex = uint32_t(i);
            // A constant size or seed may be absent from the handle without being an error; any
            // other missing input breaks the material.
            const bool constant = (material->m_Flags & kConstantSizeAndSeed) &&
                                  (input.name == "$outputsize" || input.name == "$randomseed");
            if (input.internalIndex == 0xFFFFFFFFu && !constant)
                failed = true;
        }
        if (failed)
        {
            ReportBroken("Failed to pack substances (SubstanceInputDesc)", *material);
            continue;
        }
        material->m_LinkedData = record;
        // One reference for each material that takes the record, matched by ReleaseLinkedHandle.
        ++record->references;
    }
    // If every material failed its inputs, nobody holds the record, so it is freed here.
    if (record->references == 0)
        ProceduralLinking::ReleaseRecord(record);
}

namespace
{
// What the queue asks of the materials and textures.
class ProceduralMaterials : public ProceduralMaterialInterface
{
  public:
    uint32_t GetFlags(ProceduralMaterial& material) override { return material.GetFlags(); }
    // With kForgotten set, the material's destructor will not call back into the queue to
    // unregister.
    void MarkUnregistered(ProceduralMaterial& material) override
    {
        material.SetFlags(material.GetFlags() | ProceduralMaterial::kForgotten);
    }
    SubstanceLinkedData* GetSubstanceLinkedData(ProceduralMaterial& material) override
    {
        return material.GetLinkedData();
    }
    void* GetSubstanceHandle(ProceduralMaterial& material) override { return material.GetSubstanceHandle(); }
    int32_t GetLoadEpoch(ProceduralMaterial& material) override { return material.GetLoadEpoch(); }
    void ApplyInputValue(ProceduralMaterial& material, const std::string& name,
                         const SubstanceValue& value) override
    {
        material.ApplyInputValue(name, value);
    }
    void UpdateAnimation(ProceduralMaterial& material, float time) override
    {
        material.UpdateAnimation(time);
    }
    ProceduralMaterial* GetOwningMaterial(ProceduralTexture& texture) override
    {
        return texture.GetMaterial();
    }
    void UploadGeneratedImage(ProceduralTexture& texture, const GeneratedImage& image) override
    {
        texture.UploadGenerated(image);
    }
};

// The box-filtered chain below the top level, in place after it.
void BuildMipChain(uint8_t* pixels, int width, int height)
{
    // The buffer must have room for the whole chain. A 4 by 2 image at four bytes a pixel takes 32
    // bytes, then 8 for 2 by 1 and 4 for 1 by 1, 44 in all.
    uint8_t* source = pixels;
    while (width > 1 || height > 1)
    {
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        uint8_t* destination = source + size_t(width) * size_t(height) * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                        {
                            // When a side is already 1, the clamp reads the same pixel twice, so
                            // the sum still has four samples and the division by 4 holds.
                            const int sx = std::min(width - 1, x * 2 + dx),
                                      sy = std::min(height - 1, y * 2 + dy);
                            sum += source[(size_t(sy) * size_t(width) + size_t(sx)) * 4 + size_t(c)];
                        }
                    // Adding 2 rounds to nearest: samples of 10, 11, 11 and 11 sum to 43 and give
                    // 11, where plain division would give 10.
                    destination[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                }
        source = destination;
        width = w;
        height = h;
    }
}

// Sends the changed inputs to the kit, then renders every texture of the entry's material.
void Generate(ProceduralQueueEntry& entry)
{
    ProceduralMaterial& material = *entry.material;
    // Applied before the handle is fetched, because a change of constant size or seed releases the
    // old handle and links a new one.
    for (const auto& input : entry.queuedInputs)
        material.ApplyInputValue(input.first, input.second);
    // Held through rendering, so inputs and the linked handle do not change under this pass from
    // other code that takes the mutex.
    std::lock_guard<std::recursive_mutex> hold(g_ProceduralMutex);
    Kit::Handle* handle = material.GetSubstanceHandle();
    if (!handle)
        return;
    for (SubstanceInput& input : material.GetInputs())
        if ((input.flags & (SubstanceInput::kSendToKit | SubstanceInput::kChanged)) &&
            input.internalIndex != 0xFFFFFFFFu)
        {
            handle->SetInput(input.linkedIdentifier, input.value.scalar);
            // Cleared once sent. Inputs without an index in the handle keep their flags.
            input.flags &= ~(SubstanceInput::kSendToKit | SubstanceInput::kChanged);
        }
    // A stored 9 gives 512; values outside 0 to 12 are clamped, so 14 gives 4096.
    const int width = 1 << std::clamp(material.GetWidth(), 0, kMaxLog2Size);
    const int height = 1 << std::clamp(material.GetHeight(), 0, kMaxLog2Size);
    const bool mips = material.GetGenerateMipmaps();
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (!texture)
            continue;
        std::vector<uint8_t> pixels;
        const int result = handle->Render(texture->GetCurrentOutputIdentifier(), width, height, pixels);
        // One texture that fails is logged and skipped, and the others are still rendered.
        if (result != Kit::kOK)
        {
            ErrorStringObject(
                FormatString("Failed to generate procedural texture '%s' (%d)", texture->GetName(), result)
                    .c_str(),
                material.GetInstanceID());
            continue;
        }
        // With mipmaps the block covers the whole chain; the rendered pixels fill its start and
        // BuildMipChain writes the rest behind them.
        const size_t size = size_t(mips ? CalculateMipMapOffset(width, height, kTexFormatRGBA32,
                                                                CalculateMipMapCount3D(width, height, 1))
                                        : int64_t(pixels.size()));
        void* block = MemoryAllocate(size, 16, kMemSubstance, 0, __FILE__, __LINE__);
        if (!block)
            continue;
        std::memcpy(block, pixels.data(), pixels.size());
        if (mips)
            BuildMipChain(static_cast<uint8_t*>(block), width, height);
        GeneratedImage image;
        image.pixelData = block;
        image.width = uint16_t(width);
        image.height = uint16_t(height);
        image.mipmapCount = mips ? 0 : 1;
        // The entry owns the pixel blocks. If this texture already has an image waiting, its block
        // is freed before the new one replaces it.
        auto previous = entry.outputs.find(texture);
        if (previous != entry.outputs.end() && previous->second.pixelData)
            MemoryFree(previous->second.pixelData, kMemSubstance);
        entry.outputs[texture] = image;
    }
}

struct ProceduralGeneration
{
    ProceduralMaterialQueue queue;
    ProceduralMaterials materials;
    // Atomic because StopProceduralGeneration writes it while the worker reads it.
    std::atomic<bool> stopping{false};
    std::thread thread;

    void Run()
    {
        for (;;)
        {
            queue.WaitForWake();
            // Tested right after waking, so a stop request ends the loop before new work begins.
            // Once regeneration has started, the inner loop runs until the queue has no entry
            // ready.
            if (stopping.load())
                return;
            {
                // Covers linking alone; the block ends and frees the lock before any texture is
                // rendered.
                MutexLock hold(queue.GetProcessingLock());
                dynamic_array<ProceduralMaterial*> waiting;
                queue.GetMaterialsToLink(waiting);
                if (!waiting.empty())
                {
                    ProceduralMaterial::PackSubstances(
                        std::vector<ProceduralMaterial*>(waiting.begin(), waiting.end()));
                    // Queued before they leave the link queue, so that a wait for their epoch
                    // sees them throughout.
                    for (ProceduralMaterial* material : waiting)
                        if (material->GetSubstanceHandle())
                            queue.QueueRegeneration(material);
                    queue.FinishLinking(waiting);
                }
            }
            while (ProceduralQueueEntry* entry = queue.BeginNextRegeneration())
            {
                Generate(*entry);
                queue.FinishCurrentEntry();
            }
        }
    }
};

// Null while generation is not running, which both functions below use to ignore a repeated call.
ProceduralGeneration* g_Generation = nullptr;
} // namespace

void StartProceduralGeneration()
{
    if (g_Generation)
        return;
    g_Generation = new ProceduralGeneration();
    SetProceduralMaterialInterface(&g_Generation->materials);
    SetProceduralMaterialQueue(&g_Generation->queue);
    // Started last, since the worker reads g_Generation and uses the queue and the interface from
    // its first step.
    g_Generation->thread = std::thread([] { g_Generation->Run(); });
}

void StopProceduralGeneration()
{
    if (!g_Generation)
        return;
    // The flag is stored before the wake; in the other order the worker could wake, see no stop
    // and go back to waiting while join blocks.
    g_Generation->stopping.store(true);
    g_Generation->queue.Wake();
    g_Generation->thread.join();
    // Runs after the join, with no worker left to compete, and before the queue and interface are
    // removed, so that finished work can still reach its textures.
    g_Generation->queue.Update(true);
    SetProceduralMaterialQueue(nullptr);
    SetProceduralMaterialInterface(nullptr);
    // The thread has been joined by now, as destroying a std::thread that is still joinable would
    // end the process.
    delete g_Generation;
    g_Generation = nullptr;
}

namespace
{
void RegisterProceduralMaterialClass()
{
    RegisterObjectClass<ProceduralMaterial>();
    RegisterObjectTransfers<ProceduralMaterial>();
}
void RegisterSubstanceArchiveClass()
{
    RegisterObjectClass<SubstanceArchive>();
    RegisterObjectTransfers<SubstanceArchive>();
}
} // namespace

void RegisterClass_ProceduralMaterial()
{
    // Hands over a callback; the class and its transfers are registered when that callback runs.
    RegisterClassCallbacks(ClassID_ProceduralMaterial, &RegisterProceduralMaterialClass, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_SubstanceArchive()
{
    RegisterClassCallbacks(ClassID_SubstanceArchive, &RegisterSubstanceArchiveClass, nullptr, nullptr,
                           nullptr);
}
