#include "Runtime/Core/Objects/ComponentRules.h"

#include <algorithm>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
struct ComponentRuleTables
{
    dynamic_array<int32_t> required[kClassIDCount];
    dynamic_array<int32_t> conflicting[kClassIDCount];
    dynamic_array<int32_t> multipleAllowed;
    bool initialized = false;
};

ComponentRuleTables* g_Rules = nullptr;

void CreateRuleTables()
{
    if (!g_Rules)
        g_Rules = new ComponentRuleTables();
}

void DestroyRuleTables()
{
    delete g_Rules;
    g_Rules = nullptr;
}

void* g_RulesStatic = RegisterRuntimeStaticObject(&g_Rules, &CreateRuleTables, &DestroyRuleTables, 0);

const dynamic_array<int32_t>& EmptySet()
{
    static const dynamic_array<int32_t> empty;
    return empty;
}

ComponentRuleTables& Tables()
{
    // Queries before the runtime statics exist (tools, tests) still get the tables.
    CreateRuleTables();
    InitializeComponentRules();
    return *g_Rules;
}

void InsertSorted(dynamic_array<int32_t>& set, int32_t classID)
{
    int32_t* position = std::lower_bound(set.begin(), set.end(), classID);
    if (position != set.end() && *position == classID)
        return;
    const size_t index = size_t(position - set.begin());
    set.push_back(classID);
    std::rotate(set.begin() + index, set.end() - 1, set.end());
}

// Enters other into the set of the class and of every registered class derived from it.
void AddRule(dynamic_array<int32_t> (&sets)[kClassIDCount], const char* className, const char* otherName)
{
    const int32_t classID = Object::StringToClassID(className);
    const int32_t otherID = Object::StringToClassID(otherName);
    if (classID < 0 || otherID < 0)
        return;
    dynamic_array<int32_t> derived(kMemTempAlloc);
    Object::CollectDerivedClasses(classID, derived, false);
    for (int32_t derivedID : derived)
        if (derivedID >= 0 && derivedID < kClassIDCount)
            InsertSorted(sets[derivedID], otherID);
}

struct RulePair
{
    const char* className;
    const char* otherName;
};

constexpr RulePair kRequirements[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"Rigidbody", "Transform"},
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"TextMesh", "MeshRenderer"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Canvas", "RectTransform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

constexpr RulePair kConflicts[] = {
    {"MeshFilter", "SpriteRenderer"},
    {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"},
    {"SpriteRenderer", "MeshRenderer"},
    {"Rigidbody", "Rigidbody2D"},
    {"Rigidbody", "Collider2D"},
    {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"},
    {"Collider", "Collider2D"},
    {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"},
    {"Joint", "Collider2D"},
    {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"},
    {"ConstantForce", "Collider2D"},
    {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"},
    {"Rigidbody2D", "Collider"},
    {"Rigidbody2D", "Joint"},
    {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"},
    {"Collider2D", "Collider"},
    {"Collider2D", "Joint"},
    {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"},
    {"Joint2D", "Collider"},
    {"Joint2D", "Joint"},
    {"Joint2D", "ConstantForce"},
};

constexpr const char* kMultipleAllowed[] = {
    "SpringJoint2D",  "DistanceJoint2D",   "HingeJoint2D",
    "SliderJoint2D",  "WheelJoint2D",      "HingeJoint",
    "FixedJoint",     "CharacterJoint",    "ConfigurableJoint",
    "SpringJoint",    "AudioSource",       "OffMeshLink",
    "Skybox",         "MonoBehaviour",     "NetworkView",
    "BoxCollider",    "SphereCollider",    "CapsuleCollider",
    "MeshCollider",   "CircleCollider2D",  "BoxCollider2D",
    "EdgeCollider2D", "PolygonCollider2D",
};

const dynamic_array<int32_t>& SetOf(const dynamic_array<int32_t> (&sets)[kClassIDCount], int32_t classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return EmptySet();
    return sets[classID];
}
} // namespace

void InitializeComponentRules()
{
    CreateRuleTables();
    ComponentRuleTables& tables = *g_Rules;
    if (tables.initialized)
        return;
    tables.initialized = true;
    for (const RulePair& rule : kRequirements)
        AddRule(tables.required, rule.className, rule.otherName);
    for (const RulePair& rule : kConflicts)
        AddRule(tables.conflicting, rule.className, rule.otherName);
    for (const char* name : kMultipleAllowed)
    {
        const int32_t classID = Object::StringToClassID(name);
        if (classID >= 0)
            InsertSorted(tables.multipleAllowed, classID);
    }
}

const dynamic_array<int32_t>& GetRequiredComponentClasses(int32_t classID)
{
    return SetOf(Tables().required, classID);
}

const dynamic_array<int32_t>& GetConflictingComponentClasses(int32_t classID)
{
    return SetOf(Tables().conflicting, classID);
}

bool AllowsMultipleComponents(int32_t classID)
{
    const dynamic_array<int32_t>& set = Tables().multipleAllowed;
    return std::binary_search(set.begin(), set.end(), classID);
}

bool IsComponentAddable(Vantu::GameObject& gameObject, int32_t classID)
{
    if (gameObject.QueryComponentDerivedFrom(classID) && !AllowsMultipleComponents(classID))
        return false;
    return gameObject.QueryConflictingComponent(classID) == nullptr;
}
