/*
 * Binds a shader to saved property values and derives from them what a draw needs: a property
 * sheet, a keyword mask and three hashes. The saved values are the lasting copy and the sheet can
 * be dropped at will, because BuildProperties makes it again from the shader's defaults with the
 * saved values written over them. Setters write both copies, mark the pass caches stale and then
 * refresh the hashes that depend on the property. The pass methods merge the material's keywords
 * into the process-wide set for one call and put the old set back. The keyword mask has to be
 * current before hashes are computed, as the shadow hashes are taken under it.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TexEnvTexture.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Colour space 1 is the one in which colours are converted for the sheet; in any other they are
// passed through as they are.
bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// Scale and offset companions of the sheet's textures are not colours of their own.
bool IsTextureCompanion(const Prismel::PropertySheet& sheet, const float* value)
{
    // Addresses are compared, not contents, so a real colour that happens to hold the same four
    // numbers is not mistaken for a companion. The caller must pass the pointer stored in the
    // sheet itself; a copied vector would match nothing.
    for (const auto& [id, entry] : sheet.GetTextures())
        if (entry.scaleOffsetValue == value || entry.texelSizeValue == value)
            return true;
    return false;
}

// Builds the key straight from a numeric ID, with no text lookup. The deduced return type lets it
// serve const maps and writable ones alike.
template <class Map> auto FindSaved(Map& map, int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return map.find(name);
}

// Materials the engine makes for itself: hidden and not saved.
constexpr uint32_t kEngineMaterialHideFlags = 13;

// Instance IDs of the two shared materials; 0 until they are first made.
int32_t g_DefaultMaterial = 0;
int32_t g_DefaultDiffuseMaterial = 0;

Vantu::Material* ResolveMaterial(int32_t instanceID)
{
    // Zero, an ID that no longer resolves and an object of another class all come back as null.
    return instanceID ? dynamic_cast<Vantu::Material*>(ResolveInstanceID(instanceID)) : nullptr;
}

// The properties a pass reads: its fixed-function values and its render state, sorted.
std::vector<int32_t> PassPropertyIDs(const Prismel::Pass& pass)
{
    std::vector<int32_t> ids(pass.m_ReferencedProperties.begin(), pass.m_ReferencedProperties.end());
    const std::vector<int32_t>& state = pass.m_State.GetPropertyIDs();
    ids.insert(ids.end(), state.begin(), state.end());
    // std::unique only removes neighbours, and PassUsesProperty does a binary search, so both
    // depend on this sort. For example {7, 3} and {3, 9} become {3, 7, 9}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool PassUsesProperty(const Prismel::Pass& pass, int32_t id)
{
    const std::vector<int32_t> ids = PassPropertyIDs(pass);
    return std::binary_search(ids.begin(), ids.end(), id);
}

// A shadow pass's state for one material: the pass itself, the material's keywords (the extra
// words) and the sheet's values that the pass's programs read. The variants are chosen by the
// material's keywords alone, so the hash does not depend on what a draw left in the global set.
uint32_t PassStateHash(const Prismel::Pass& pass, uint64_t keywordMask, const Prismel::PropertySheet* sheet,
                       Shader* shader)
{
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const ShaderKeywordSet saved = keywords;
    // The set is replaced here, not merged as in SetPass.
    keywords = ShaderKeywordSet::FromMask(keywordMask);
    // The 64-bit mask goes in as its low word, then its high word: 0x100000002 gives {2, 1}.
    const uint32_t extra[2] = {uint32_t(keywordMask), uint32_t(keywordMask >> 32)};
    const uint32_t hash = pass.ComputeStateHash(extra, sheet, shader);
    // The set is shared by the whole process, so it has to be put back before returning or later
    // draws would pick variants by this material's keywords.
    keywords = saved;
    return hash;
}

void ForEachMaterial(void (*visit)(Vantu::Material&))
{
    // The list is complete before the first visit. The static_cast below relies on the collection
    // being made by the material class ID.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_Material, &objects, false);
    for (Object* object : objects)
        visit(static_cast<Vantu::Material&>(*object));
}

// Runs as the callback given in RegisterClass_Material. Besides the class it installs function
// pointers, through which the shader and player code reach all materials without calling this
// class directly.
void RegisterMaterialClass()
{
    RegisterObjectClass<Vantu::Material>();
    RegisterObjectTransfers<Vantu::Material>();
    MaterialShaderHooks hooks;
    hooks.clearBuiltProperties = &ClearAllMaterialBuiltProperties;
    hooks.updateHashes = &UpdateAllMaterialHashes;
    SetMaterialShaderHooks(hooks);
    GetPlayerModuleHooks().releaseMaterialPropertySheets = &ClearAllMaterialBuiltProperties;
    // Scripts name shader properties by text (Shader.PropertyToID, the texture offset and scale).
    SetShaderPropertyNameToID([](const char* name) { return FastPropertyName(name).index; });
}
} // namespace

TexEnvTexture* TextureReference::Resolve() const
{
    // Any texture class: the object only has to offer what a texture environment needs.
    return m_InstanceID ? dynamic_cast<TexEnvTexture*>(ResolveInstanceID(m_InstanceID)) : nullptr;
}

// Only fills gaps: emplace leaves an existing key alone and reports through its second member
// whether it inserted. Values saved under an earlier shader therefore survive a change of shader.
bool VantuPropertySheet::AddNewProperties(const Prismel::PropertySheet& defaults)
{
    bool added = false;
    for (const auto& [id, value] : defaults.GetFloats())
    {
        FastPropertyName name;
        name.index = id;
        added |= m_Floats.emplace(name, value).second;
    }
    for (const auto& [id, value] : defaults.GetVectors())
    {
        // Scale and offset are saved inside the texture's own entry below; saving the companion
        // vector as a colour too would keep the same data twice.
        if (IsTextureCompanion(defaults, value.v))
            continue;
        FastPropertyName name;
        name.index = id;
        added |= m_Colors.emplace(name, MaterialColor{value.v[0], value.v[1], value.v[2], value.v[3]}).second;
    }
    for (const auto& [id, entry] : defaults.GetTextures())
    {
        FastPropertyName name;
        name.index = id;
        VantuTexEnv env;
        // The texture matrix holds the scale on its diagonal and the offset in its fourth column.
        // With scale 2 and offset 0.5, u = 0.25 maps to 0.25 * 2 + 0.5 = 1. The saved texture ID
        // stays 0, so the new entry records a placement but names no texture.
        const Matrix4x4f& m = entry.texEnv->m_Matrix;
        env.m_Scale = Vector2f{m.Get(0, 0), m.Get(1, 1)};
        env.m_Offset = Vector2f{m.Get(0, 3), m.Get(1, 3)};
        added |= m_TexEnvs.emplace(name, env).second;
    }
    return added;
}

// Writes only properties that both the sheet and the saved set have. Saved entries unknown to this
// shader are skipped but stay saved, ready for a shader that does have them.
void VantuPropertySheet::AssignDefinedPropertiesTo(Prismel::PropertySheet& sheet) const
{
    // Matches are gathered first and written afterwards, so that the sheet is not modified while
    // its own container is being iterated. Colours and textures follow the same two steps.
    std::vector<std::pair<int32_t, float>> floats;
    for (const auto& [id, value] : sheet.GetFloats())
        if (auto saved = FindSaved(m_Floats, id); saved != m_Floats.end())
            floats.emplace_back(id, saved->second);
    for (const auto& [id, value] : floats)
        sheet.SetFloat(id, value);
    std::vector<std::pair<int32_t, MaterialColor>> colors;
    for (const auto& [id, value] : sheet.GetVectors())
        if (auto saved = FindSaved(m_Colors, id); saved != m_Colors.end())
            colors.emplace_back(id, saved->second);
    for (auto [id, c] : colors)
    {
        // Only the sheet's copy is converted. The saved value stays as it was set, so each rebuild
        // converts it exactly once. Plain vectors are not converted, and alpha is carried over
        // unchanged.
        if (sheet.IsColorProperty(id) && IsLinear())
            c = MaterialColor{GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a};
        sheet.SetVector(id, c.r, c.g, c.b, c.a);
    }
    std::vector<int32_t> textures;
    for (const auto& [id, entry] : sheet.GetTextures())
        if (FindSaved(m_TexEnvs, id) != m_TexEnvs.end())
            textures.push_back(id);
    for (int32_t id : textures)
    {
        const VantuTexEnv& env = FindSaved(m_TexEnvs, id)->second;
        sheet.SetTextureWithPlacement(id, env.m_Texture.Resolve(), env.m_Scale.x, env.m_Scale.y,
                                      env.m_Offset.x, env.m_Offset.y);
    }
}

namespace Vantu
{
Material::Material(MemoryLabel label) : NamedObject(label) {}

// The sheet and the entries in the pass caches are counted references held by the material, so
// both have to be given back here.
Material::~Material()
{
    ReleasePropertySheet();
    ClearPassCaches();
}

// Produces, resets and awakens a material, in that order, because AwakeAfterLoad builds the sheet
// from the members Reset has set. No shader is assigned yet, so this first sheet comes from the
// default shader and callers that assign one must build again.
Material* Material::NewMaterial(int32_t awakeMode, MemoryLabel label)
{
    Material* material =
        static_cast<Material*>(Object::Produce(ClassID_Material, 0, label, kCreateObjectDefault));
    if (!material)
        return nullptr;
    material->Reset();
    material->AwakeAfterLoad(awakeMode);
    return material;
}

Material* Material::CreateMaterial(Shader& shader, uint32_t hideFlags)
{
    Material* material = NewMaterial(4, kMemShader);
    if (!material)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    // Replaces the sheet NewMaterial built for the default shader with one for the shader just
    // assigned.
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
{
    Material* material = NewMaterial(4, kMemShader);
    if (!material)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    VantuPropertySheet& saved = material->m_SavedProperties;
    saved.m_TexEnvs.insert(source.m_SavedProperties.m_TexEnvs.begin(),
                           source.m_SavedProperties.m_TexEnvs.end());
    saved.m_Floats.insert(source.m_SavedProperties.m_Floats.begin(), source.m_SavedProperties.m_Floats.end());
    saved.m_Colors.insert(source.m_SavedProperties.m_Colors.begin(), source.m_SavedProperties.m_Colors.end());
    // The saved values have to be in place by now, since the build reads them into the new sheet.
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialFromSource(const std::string& text, uint32_t hideFlags)
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemShader, kCreateObjectDefault));
    if (!shader)
        return nullptr;
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    // The shader goes through the same steps as a new material, with its text set between Reset
    // and AwakeAfterLoad.
    shader->SetScript(text);
    shader->AwakeAfterLoad(4);
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::GetDefaultMaterial()
{
    // Kept by instance ID: a material destroyed behind our back is made again, never used stale.
    if (Material* material = ResolveMaterial(g_DefaultMaterial))
        return material;
    Material* material = NewMaterial(4, kMemShader);
    if (!material)
        return nullptr;
    material->SetHideFlags(kEngineMaterialHideFlags);
    g_DefaultMaterial = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (Material* material = ResolveMaterial(g_DefaultDiffuseMaterial))
        return material;
    // A missing mapper and a mapper without the shader are handled alike: both fall back to the
    // default shader, and null is returned only when that is missing too.
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Diffuse") : nullptr;
    if (!shader)
        shader = Shader::GetDefault();
    if (!shader)
        return nullptr;
    Material* material = CreateMaterial(*shader, kEngineMaterialHideFlags);
    // A failed creation stores 0, so the next call tries again.
    g_DefaultDiffuseMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, int32_t rendererID, bool allowInEditMode)
{
    if (!material)
        material = GetDefaultDiffuseMaterial();
    if (!material)
        return nullptr;
    // The owner mark is what makes the copy happen once. A shared material asked for by renderer
    // 42 yields a copy owned by 42; passing that copy in again for 42 returns it, while passing it
    // in for 43 makes another copy.
    if (material->m_Owner == rendererID)
        return material;
    // This only logs; the copy is still made.
    if (!allowInEditMode && !IsSimulationRunning())
        ErrorStringObject(
            "Instantiating material due to calling renderer.material during edit mode. This will "
            "leak materials into the scene. You most likely want to use renderer.sharedMaterial "
            "instead.",
            rendererID);
    // A procedural material's instance is procedural too: it makes its own textures.
    Material* copy = material->GetClassID() == ClassID_ProceduralMaterial
                         ? ProceduralMaterial::Clone(*static_cast<ProceduralMaterial*>(material))
                         : NewMaterial(4, kMemShader);
    if (!copy)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = rendererID;
    if (material->m_Properties)
    {
        // The new material already has a sheet of its own, which must be released before the
        // pointer is overwritten. Copying the source's sheet instead of rebuilding keeps values
        // that exist only there, such as matrices. The owner is then changed from the source to
        // the copy.
        copy->ReleasePropertySheet();
        copy->m_Properties = new Prismel::PropertySheet(*material->m_Properties);
        copy->m_Properties->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_KeywordMask = material->m_KeywordMask;
    // The hashes are taken over without computing them, as they follow from the shader, the
    // keyword mask and the sheet values copied above.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateHash = material->m_StateHash;
    return copy;
}

void Material::Reset()
{
    NamedObject::Reset();
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties = VantuPropertySheet();
    if (m_Shader.operator Shader*() || Shader::GetDefault())
    {
        // The mask comes first because BuildProperties ends by computing hashes under it.
        UpdateKeywordBits();
        BuildProperties();
    }
}

void Material::AwakeAfterLoad(int32_t awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // Loading transfers the keyword names but not the mask, so the mask is derived from them here,
    // before the build that hashes with it.
    UpdateKeywordBits();
    ReleasePropertySheet();
    BuildProperties();
}

size_t Material::GetMemoryUsage() const
{
    // Counts the object and its built sheet; the saved maps, the keyword strings and the cached
    // pass sheets are not included.
    return sizeof(Material) + (m_Properties ? size_t(m_Properties->GetMemoryUsage()) : 0);
}

// Null only when the default shader is missing as well. Code that must not act on the fallback,
// such as UpdateHashes and GetTag, reads m_Shader directly.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    if (!shader)
        return;
    // Values saved for properties that both shaders have carry over, and those only the old shader
    // had stay saved, so switching back restores them.
    BuildProperties();
    // The cached sheets belong to the old shader's passes, so they are released at once instead of
    // waiting for the next SetPass.
    ClearPassCaches();
}

int Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    if (!shader)
        return 0;
    const Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
    const int active = runtime->m_ActiveSubShader;
    // The active index can be negative or past the end of the list; either counts as having no
    // passes.
    if (active < 0 || size_t(active) >= runtime->m_SubShaders.size())
        return 0;
    return int(runtime->m_SubShaders[size_t(active)]->GetPassCount());
}

int Material::GetRenderQueue() const
{
    // Zero is a valid custom queue. Any negative value, such as the initial -1, defers to the
    // shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    return shader ? shader->GetRuntimeShader()->m_RenderQueue : 2000;
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly,
                             const std::string& defaultValue) const
{
    // The fallback shader is not consulted, so a material without a shader of its own gets the
    // caller's default and not the error shader's tags.
    const Shader* shader = m_Shader;
    if (!shader)
        return defaultValue;
    const int32_t value =
        shader->GetRuntimeShader()->GetTag(GetShaderTagID(tag.c_str()), currentSubShaderOnly);
    // A negative ID means the tag was not found; otherwise the ID is turned back into its text.
    return value < 0 ? defaultValue : std::string(GetShaderTagName(value));
}

void Material::ClearPassCaches()
{
    // Slots may be null. Each filled one holds a counted reference that must be released before
    // the vector forgets the pointer.
    for (PassCache& cache : m_PassCaches)
        for (Prismel::PropertySheet* sheet : cache.sheets)
            if (sheet)
                sheet->Release();
    m_PassCaches.clear();
    m_PassCachesStale = false;
}

void Material::ReleasePropertySheet()
{
    // Sheets are reference counted, so this gives up the material's share and does not delete
    // directly.
    if (m_Properties)
        m_Properties->Release();
    m_Properties = nullptr;
    // The caches are only marked here; their references are dropped at the next SetPass or by
    // ClearPassCaches.
    m_PassCachesStale = true;
}

// Rebuilds everything derived from the shader and the saved values. The order matters: the
// defaults fill gaps in the saved set, the saved values are then written over the sheet, and the
// hashes come last because they read the finished sheet.
void Material::BuildProperties()
{
    ReleasePropertySheet();
    Shader* shader = GetShader();
    if (!shader)
        return;
    m_Properties = shader->MakeProperties();
    if (m_Properties)
        m_Properties->SetOwner(this);
    // After this step each property of the shader has a saved entry, which the setters need: they
    // update existing entries and do not add any.
    if (const Prismel::PropertySheet* defaults = shader->GetRuntimeShader()->GetDefaultProperties())
        m_SavedProperties.AddNewProperties(*defaults);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    UpdateHashes();
}

// Builds on first use after a release. The sheet can still be null afterwards when there is no
// shader, which is why callers test the pointer again.
void Material::EnsureProperties()
{
    if (!m_Properties)
        BuildProperties();
}

Prismel::PropertySheet* Material::GetProperties()
{
    EnsureProperties();
    return m_Properties;
}

void Material::UpdateHashes()
{
    // Cleared first, so that a hash whose shader, sheet or pass is missing stays 0 and does not
    // keep an outdated value.
    m_ShadowCasterHash = m_ShadowCollectorHash = m_StateHash = 0;
    Shader* shader = m_Shader;
    if (!shader || !m_Properties)
        return;
    const Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
    const int active = shader->GetActiveSubShaderIndex();
    if (const Prismel::Pass* caster = shader->GetShadowCasterPassToUse(active))
        m_ShadowCasterHash = PassStateHash(*caster, m_KeywordMask, m_Properties, shader);
    if (const Prismel::Pass* collector = shader->GetShadowCollectorPassToUse(active))
        m_ShadowCollectorHash = PassStateHash(*collector, m_KeywordMask, m_Properties, shader);
    // Covers only the properties listed by the shader as referenced, so a change to any other
    // property leaves this hash alone.
    m_StateHash = Prismel::Pass::ComputePropertyHash(runtime->m_ReferencedPropertyIDs, m_Properties);
    // The shader receives the new hash together with the sheet it was computed from; SetPass later
    // hands it the same hash.
    shader->UpdatePassStates(m_StateHash, m_Properties);
}

// The cheaper form of UpdateHashes for a single changed property. Each hash is recomputed only if
// its pass or the shader lists that property; the others keep their values. The sheet must already
// hold the new value.
void Material::UpdateHashesForProperty(int32_t id)
{
    Shader* shader = m_Shader;
    if (!shader || !m_Properties)
        return;
    const int active = shader->GetActiveSubShaderIndex();
    if (const Prismel::Pass* caster = shader->GetShadowCasterPassToUse(active);
        caster && PassUsesProperty(*caster, id))
        m_ShadowCasterHash = PassStateHash(*caster, m_KeywordMask, m_Properties, shader);
    if (const Prismel::Pass* collector = shader->GetShadowCollectorPassToUse(active);
        collector && PassUsesProperty(*collector, id))
        m_ShadowCollectorHash = PassStateHash(*collector, m_KeywordMask, m_Properties, shader);
    const std::vector<int32_t>& ids = shader->GetRuntimeShader()->m_ReferencedPropertyIDs;
    // With referenced IDs {4, 9}, a change to 7 ends here, while a change to 9 goes on to a new
    // hash and new pass states.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        return;
    m_StateHash = Prismel::Pass::ComputePropertyHash(ids, m_Properties);
    shader->UpdatePassStates(m_StateHash, m_Properties);
}

// Rebuilds the mask from an empty set, so keywords taken off the list lose their bits. Callers
// must refresh the hashes afterwards, as the shadow hashes depend on the mask.
void Material::UpdateKeywordBits()
{
    ShaderKeywordSet set;
    for (const std::string& name : m_ShaderKeywords)
        set.Enable(ShaderKeyword::Create(name.c_str()));
    m_KeywordMask = set.GetMask();
}

void Material::EnableKeyword(const std::string& name)
{
    // A repeated keyword would change neither the mask nor the hashes, so the work is skipped.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(name);
    UpdateKeywordBits();
    UpdateHashes();
}

void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    // The whole list is replaced. Repeated names stay in the list but set the same bit.
    m_ShaderKeywords = keywords;
    UpdateKeywordBits();
    UpdateHashes();
}

const ChannelAssigns* Material::SetPass(int pass, int subShader)
{
    Shader* shader = GetShader();
    if (!shader)
        return nullptr;
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const ShaderKeywordSet saved = keywords;
    // The material's keywords are added to those already enabled globally: 0101 globally and 0010
    // on the material give 0111 for this pass.
    keywords = ShaderKeywordSet::FromMask(saved.GetMask() | m_KeywordMask);
    // Has to precede the use of m_StateHash below, because a build also recomputes that hash.
    EnsureProperties();
    // Sheets cached before a value changed are released before the pass is made current.
    if (m_PassCachesStale)
        ClearPassCaches();
    const ChannelAssigns* channels = shader->SetPass(subShader, pass, m_StateHash, m_Properties);
    // Without this the material's keywords would stay enabled for whatever is drawn next.
    keywords = saved;
    return channels;
}

const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    // No replacement, or a replacement equal to the material's own shader, is an ordinary SetPass.
    // Any other shader is drawn with this material's sheet, keywords and state hash.
    if (!shader || shader == m_Shader.operator Shader*())
        return SetPass(pass, subShader);
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const ShaderKeywordSet saved = keywords;
    keywords = ShaderKeywordSet::FromMask(saved.GetMask() | m_KeywordMask);
    EnsureProperties();
    const ChannelAssigns* channels = shader->SetPass(subShader, pass, m_StateHash, m_Properties);
    keywords = saved;
    return channels;
}

const ChannelAssigns* Material::ApplyShadowPass(Shader* shader, int subShader, bool caster)
{
    if (!shader)
        return nullptr;
    Prismel::Pass* pass =
        caster ? shader->GetShadowCasterPassToUse(subShader) : shader->GetShadowCollectorPassToUse(subShader);
    // Returns before the keyword set is touched, so there is nothing to restore on this path.
    if (!pass)
        return nullptr;
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const ShaderKeywordSet saved = keywords;
    keywords = ShaderKeywordSet::FromMask(saved.GetMask() | m_KeywordMask);
    EnsureProperties();
    // The pass is applied directly, without Shader::SetPass. The keywords argument refers to the
    // process-wide set, which at this point holds the merged keywords.
    const ChannelAssigns* channels = pass->Apply(keywords, m_Properties, shader, int32_t(m_StateHash));
    keywords = saved;
    return channels;
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShader)
{
    return ApplyShadowPass(GetShader(), subShader, true);
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, int subShader)
{
    // As in SetPassWithShader, null or the material's own shader leads back to the plain version.
    if (!shader || shader == m_Shader.operator Shader*())
        return SetShadowCasterPass(subShader);
    return ApplyShadowPass(shader, subShader, true);
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShader)
{
    return ApplyShadowPass(GetShader(), subShader, false);
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShader)
{
    if (!shader || shader == m_Shader.operator Shader*())
        return SetShadowCollectorPass(subShader);
    return ApplyShadowPass(shader, subShader, false);
}

void Material::SetFloat(int32_t id, float value)
{
    EnsureProperties();
    // Only an existing saved entry is updated. A property the saved set does not know reaches the
    // sheet alone and is lost when the sheet is next rebuilt.
    if (auto saved = FindSaved(m_SavedProperties.m_Floats, id); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (m_Properties)
        m_Properties->SetFloat(id, value);
    m_PassCachesStale = true;
    // Must follow the write to the sheet, since the hashes are computed from the sheet's values.
    // The other setters keep the same order.
    UpdateHashesForProperty(id);
}

float Material::GetFloat(int32_t id)
{
    // Reading may build the sheet, so this getter is not const. A property the sheet lacks reads
    // as 0.
    EnsureProperties();
    const float* value = m_Properties ? m_Properties->GetFloat(id) : nullptr;
    return value ? *value : 0.0f;
}

void Material::SetColor(int32_t id, const MaterialColor& color)
{
    EnsureProperties();
    // The colour is saved unconverted and goes into the sheet converted, matching what
    // AssignDefinedPropertiesTo does on a rebuild. Saving the converted value would convert it a
    // second time then.
    if (auto saved = FindSaved(m_SavedProperties.m_Colors, id); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (m_Properties)
    {
        MaterialColor c = color;
        if (m_Properties->IsColorProperty(id) && IsLinear())
            c = MaterialColor{GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a};
        m_Properties->SetVector(id, c.r, c.g, c.b, c.a);
    }
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

void Material::SetColorComponent(int32_t id, int component, float value)
{
    // Checked before anything is built or written, so a bad index changes nothing.
    if (component < 0 || component > 3)
    {
        ErrorString("Material: colour component out of range");
        return;
    }
    EnsureProperties();
    if (auto saved = FindSaved(m_SavedProperties.m_Colors, id); saved != m_SavedProperties.m_Colors.end())
    {
        MaterialColor& c = saved->second;
        // Maps the index to a member, so component 2 writes b and leaves the other three as they
        // were.
        float* channels[4] = {&c.r, &c.g, &c.b, &c.a};
        *channels[component] = value;
    }
    if (m_Properties)
        m_Properties->SetVectorComponent(
            id, component, m_Properties->IsColorProperty(id) && IsLinear() ? GammaToLinear(value) : value);
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

MaterialColor Material::GetColor(int32_t id)
{
    EnsureProperties();
    const float* v = m_Properties ? m_Properties->GetVector(id) : nullptr;
    if (!v)
        return MaterialColor{};
    MaterialColor c{v[0], v[1], v[2], v[3]};
    // Undoes the conversion made on the way into the sheet, so callers get back the colour they
    // set, apart from rounding. A missing property gives all zeros, alpha included.
    if (m_Properties->IsColorProperty(id) && IsLinear())
        c = MaterialColor{LinearToGamma(c.r), LinearToGamma(c.g), LinearToGamma(c.b), c.a};
    return c;
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    // A null texture is stored as ID 0, the empty reference.
    SetTexture(id, texture ? texture->GetInstanceID() : 0);
}

void Material::SetTexture(int32_t id, int32_t textureInstanceID)
{
    EnsureProperties();
    auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.m_InstanceID = textureInstanceID;
    // A material without a shader of its own only saves the ID; the sheet is left alone.
    Shader* shader = m_Shader;
    if (!shader || !m_Properties)
        return;
    TextureReference reference;
    reference.m_InstanceID = textureInstanceID;
    m_Properties->SetTexture(id, reference.Resolve());
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

int32_t Material::GetTextureInstanceID(int32_t id) const
{
    // Reads the saved set without building anything, hence const. A property that has no saved
    // entry gives 0.
    auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id);
    return saved == m_SavedProperties.m_TexEnvs.end() ? 0 : saved->second.m_Texture.m_InstanceID;
}

TexEnvTexture* Material::GetTexture(int32_t id)
{
    EnsureProperties();
    // Looks at the saved reference, not the sheet, so a property with no texture assigned gives
    // null.
    auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id);
    return saved == m_SavedProperties.m_TexEnvs.end() ? nullptr : saved->second.m_Texture.Resolve();
}

void Material::SetTextureOffset(int32_t id, const Vector2f& offset)
{
    EnsureProperties();
    // The saved texture and scale are left as they are; only the offset changes.
    if (auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (m_Properties)
        m_Properties->SetTextureOffset(id, offset.x, offset.y);
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

void Material::SetTextureScale(int32_t id, const Vector2f& scale)
{
    EnsureProperties();
    if (auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (m_Properties)
        m_Properties->SetTextureScale(id, scale.x, scale.y);
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

void Material::SetTextureScaleOffsetComponent(int32_t id, int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString("Material: texture scale/offset component out of range");
        return;
    }
    EnsureProperties();
    if (auto saved = FindSaved(m_SavedProperties.m_TexEnvs, id); saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Components 0 and 1 pick the scale, 2 and 3 the offset, and even ones are x. Component 3
        // is not below 2 and is odd, so it writes the offset's y.
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    if (m_Properties)
        m_Properties->SetTextureScaleOffsetComponent(id, component, value);
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

void Material::SetMatrix(int32_t id, const float values[16])
{
    EnsureProperties();
    if (m_Properties)
        m_Properties->SetFloatArray(id, 16, values);
    m_PassCachesStale = true;
    UpdateHashesForProperty(id);
}

bool Material::HasProperty(int32_t id)
{
    EnsureProperties();
    return m_Properties && m_Properties->HasProperty(id);
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Replaces the saved values instead of merging them. The shader, keywords and render queue of
    // this material stay its own.
    m_SavedProperties = other.m_SavedProperties;
    // The source's sheet is what gets copied below, so it is built first if it had been released.
    other.EnsureProperties();
    ReleasePropertySheet();
    if (other.m_Properties)
    {
        m_Properties = new Prismel::PropertySheet(*other.m_Properties);
        m_Properties->SetOwner(this);
    }
    m_PassCachesStale = true;
    if (!m_Shader.operator Shader*())
        Shader::GetDefault();
    // Computed with this material's own shader and keywords over the copied values, so the
    // source's hashes cannot simply be taken over.
    UpdateHashes();
}
} // namespace Vantu

// Nothing is rebuilt here. Each material makes its sheet again from its saved values when it is
// next used, and values that were only in the sheet are gone.
void ClearAllMaterialBuiltProperties()
{
    ForEachMaterial([](Vantu::Material& material) { material.ReleasePropertySheet(); });
}

// Materials that have no built sheet at this moment get hashes of 0, which the next
// BuildProperties fills in.
void UpdateAllMaterialHashes()
{
    ForEachMaterial([](Vantu::Material& material) { material.UpdateHashes(); });
}

// Only hands over the callback; the class, its transfers and the hooks are registered when
// RegisterMaterialClass is run.
void RegisterClass_Material()
{
    RegisterClassCallbacks(ClassID_Material, &RegisterMaterialClass, nullptr, nullptr, nullptr);
}
