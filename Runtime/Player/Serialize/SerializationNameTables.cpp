/*
 * Keeps one heap-allocated pair of lookup tables behind a global pointer, made by the
 * runtime-static callback or by the first register or find call, whichever comes first. The
 * register functions add to the tables; the find functions answer with a pointer or iterators into
 * the containers themselves, which hold until the tables are cleared or destroyed.
 */
#include "Runtime/Player/Serialize/SerializationNameTables.h"

#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
SerializationNameTables* g_NameTables = nullptr;
SerializationNameTables** const g_NameTablesSlot = RegisterRuntimeStaticObject(
    &g_NameTables, &CreateSerializationNameTables, &DestroySerializationNameTables, 0);

// Creating on demand frees callers from any set-up order.
SerializationNameTables& Tables()
{
    if (!g_NameTables)
        CreateSerializationNameTables();
    return *g_NameTables;
}

// Stored type, accepted type; the mesh filter's own alias is registered with its class.
const char* const kBuiltinTypeNameAliases[][2] = {
    {"PPtr<TransformComponent>", "PPtr<Transform>"},
    {"PPtr<FileTexture>", "PPtr<Texture2D>"},
    {"PPtr<FileTexture>", "PPtr<Texture>"},
    {"PPtr<Animation>", "PPtr<AnimationClip>"},
    {"PPtr<GOComponent>", "PPtr<Component>"},
    {"PPtr<Script>", "PPtr<TextAsset>"},
    {"UniqueIdentifier", "GUID"},
    {"Vector3f", "Vector2f"},
    {"Vector3f", "Vector4f"},
    {"vector_set", "set"},
    {"vector_map", "map"},
    {"map", "vector"},
    {"set", "vector"},
    {"list", "vector"},
    {"deque", "vector"},
    {"dynamic_array", "vector"},
    {"TypelessData", "dynamic_array"},
    {"tricky_vector", "vector"},
    {"PPtr<DataTemplate>", "PPtr<Prefab>"},
    {"PPtr<EditorExtension>", "PPtr<Object>"},
    {"GUIStyle", "vector"},
    {"Generic Mono", "GUIStyle"},
    {"Generic Mono", "RectOffset"},
    {"Generic Mono", "GUIStyleState"},
    {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
    {"PPtr<$Font>", "PPtr<Font>"},
    {"PPtr<AvatarBodyMask>", "PPtr<AvatarMask>"},
    {"PPtr<AnimationSet>", "PPtr<AnimatorOverrideController>"},
    {"AvatarSkeletonMaskElement", "TransformMaskElement"},
    {"HumanLayerConstant", "LayerConstant"},
    {"PPtr<AnimatorController>", "PPtr<RuntimeAnimatorController>"},
};
} // namespace

void CreateSerializationNameTables()
{
    // Tables already filled through first use are kept when the start-up callback runs later.
    if (!g_NameTables)
        g_NameTables = new SerializationNameTables();
}

void DestroySerializationNameTables()
{
    delete g_NameTables;
    // Null makes a later Tables() call build new, empty tables instead of using the freed ones.
    g_NameTables = nullptr;
}

void RegisterFieldRename(const char* className, const char* earlierName, const char* currentName)
{
    // The first rename of a field creates its set; a repeated earlier name is dropped by the set.
    Tables().fieldRenames[std::make_pair(className, currentName)].insert(earlierName);
}

void RegisterTypeNameAlias(const char* storedType, const char* acceptedType)
{
    // One stored type may have several entries: "PPtr<FileTexture>" gets both "PPtr<Texture2D>"
    // and "PPtr<Texture>". The same pair registered twice is also stored twice.
    Tables().typeNameAliases.emplace(storedType, acceptedType);
}

void RegisterTypeNameAliases()
{
    for (const auto& alias : kBuiltinTypeNameAliases)
        RegisterTypeNameAlias(alias[0], alias[1]);
}

void ClearTypeNameAliases()
{
    if (!g_NameTables)
        return;
    g_NameTables->typeNameAliases.clear();
    g_NameTables->fieldRenames.clear();
}

const SerializationNameTables::NameSet* FindFieldRenames(const char* className, const char* currentName)
{
    const SerializationNameTables::FieldRenames& renames = Tables().fieldRenames;
    SerializationNameTables::FieldRenames::const_iterator found =
        renames.find(std::make_pair(className, currentName));
    // Map nodes don't move, so later registrations leave this pointer valid.
    return found != renames.end() ? &found->second : nullptr;
}

std::pair<SerializationNameTables::TypeNameAliases::const_iterator,
          SerializationNameTables::TypeNameAliases::const_iterator>
FindTypeNameAliases(const char* storedType)
{
    // Without an alias both iterators are equal, an empty range.
    return Tables().typeNameAliases.equal_range(storedType);
}
