#pragma once
// Persistent class IDs. They are part of the content format: serialized files name each
// object's class by these numbers, so they never change. Each row is
// (class ID, registered name, base class ID or -1, abstract).
#include <cstdint>

#define VANTU_CLASS_IDS(X)                                                                                   \
    X(0, Object, -1, true)                                                                                   \
    X(1, GameObject, 18, false)                                                                              \
    X(2, Component, 18, false)                                                                               \
    X(3, LevelGameManager, 9, true)                                                                          \
    X(4, Transform, 2, false)                                                                                \
    X(5, TimeManager, 6, false)                                                                              \
    X(6, GlobalGameManager, 9, true)                                                                         \
    X(8, Behaviour, 2, true)                                                                                 \
    X(9, GameManager, 0, true)                                                                               \
    X(11, AudioManager, 6, false)                                                                            \
    X(13, InputManager, 6, false)                                                                            \
    X(18, EditorExtension, 0, false)                                                                         \
    X(19, Physics2DSettings, 6, false)                                                                       \
    X(20, Camera, 8, false)                                                                                  \
    X(21, Material, 130, false)                                                                              \
    X(23, MeshRenderer, 25, false)                                                                           \
    X(25, Renderer, 2, true)                                                                                 \
    X(27, Texture, 130, true)                                                                                \
    X(28, Texture2D, 27, false)                                                                              \
    X(29, SceneSettings, 3, false)                                                                           \
    X(30, GraphicsSettings, 6, false)                                                                        \
    X(33, MeshFilter, 2, false)                                                                              \
    X(43, Mesh, 130, false)                                                                                  \
    X(47, QualitySettings, 6, false)                                                                         \
    X(48, Shader, 49, false)                                                                                 \
    X(49, TextAsset, 130, false)                                                                             \
    X(50, Rigidbody2D, 2, false)                                                                             \
    X(53, Collider2D, 8, true)                                                                               \
    X(54, Rigidbody, 2, false)                                                                               \
    X(55, PhysicsManager, 6, false)                                                                          \
    X(56, Collider, 2, true)                                                                                 \
    X(57, Joint, 2, true)                                                                                    \
    X(58, CircleCollider2D, 53, false)                                                                       \
    X(59, HingeJoint, 57, false)                                                                             \
    X(60, PolygonCollider2D, 69, false)                                                                      \
    X(61, BoxCollider2D, 53, false)                                                                          \
    X(62, PhysicsMaterial2D, 130, false)                                                                     \
    X(64, MeshCollider, 56, false)                                                                           \
    X(65, BoxCollider, 56, false)                                                                            \
    X(68, EdgeCollider2D, 53, false)                                                                         \
    X(69, PolygonColliderBase2D, 53, true)                                                                   \
    X(74, AnimationClip, 207, false)                                                                         \
    X(75, ConstantForce, 8, false)                                                                           \
    X(78, TagManager, 6, false)                                                                              \
    X(81, AudioListener, 180, false)                                                                         \
    X(82, AudioSource, 180, false)                                                                           \
    X(83, AudioClip, 130, false)                                                                             \
    X(84, RenderTexture, 27, false)                                                                          \
    X(89, Cubemap, 28, false)                                                                                \
    X(90, Avatar, 130, false)                                                                                \
    X(91, AnimatorController, 93, false)                                                                     \
    X(92, GUILayer, 8, false)                                                                                \
    X(93, RuntimeAnimatorController, 130, true)                                                              \
    X(94, ScriptMapper, 6, false)                                                                            \
    X(95, Animator, 8, false)                                                                                \
    X(98, DelayedCallManager, 6, false)                                                                      \
    X(102, TextMesh, 2, false)                                                                               \
    X(104, RenderSettings, 3, false)                                                                         \
    X(108, Light, 8, false)                                                                                  \
    X(109, CGProgram, 49, false)                                                                             \
    X(111, Animation, 8, false)                                                                              \
    X(114, MonoBehaviour, 8, false)                                                                          \
    X(115, MonoScript, 49, false)                                                                            \
    X(116, MonoManager, 6, false)                                                                            \
    X(117, Texture3D, 27, false)                                                                             \
    X(126, NavMeshLayers, 6, false)                                                                          \
    X(127, HaloManager, 3, false)                                                                            \
    X(128, Font, 130, false)                                                                                 \
    X(129, PlayerSettings, 6, false)                                                                         \
    X(130, NamedObject, 18, true)                                                                            \
    X(132, GUIText, 133, false)                                                                              \
    X(133, GUIElement, 8, true)                                                                              \
    X(134, PhysicMaterial, 130, false)                                                                       \
    X(135, SphereCollider, 56, false)                                                                        \
    X(136, CapsuleCollider, 56, false)                                                                       \
    X(137, SkinnedMeshRenderer, 25, false)                                                                   \
    X(138, FixedJoint, 57, false)                                                                            \
    X(140, RaycastCollider, 56, false)                                                                       \
    X(141, BuildSettings, 6, false)                                                                          \
    X(142, AssetBundle, 130, false)                                                                          \
    X(143, CharacterController, 56, false)                                                                   \
    X(144, CharacterJoint, 57, false)                                                                        \
    X(145, SpringJoint, 57, false)                                                                           \
    X(146, WheelCollider, 56, false)                                                                         \
    X(147, ResourceManager, 6, false)                                                                        \
    X(150, PreloadData, 130, false)                                                                          \
    X(153, ConfigurableJoint, 57, false)                                                                     \
    X(154, TerrainCollider, 56, false)                                                                       \
    X(155, MasterServerInterface, 6, false)                                                                  \
    X(156, TerrainData, 130, false)                                                                          \
    X(157, LightmapSettings, 3, false)                                                                       \
    X(158, WebCamTexture, 27, false)                                                                         \
    X(160, InteractiveCloth, 183, false)                                                                     \
    X(161, ClothRenderer, 25, false)                                                                         \
    X(163, SkinnedCloth, 183, false)                                                                         \
    X(164, AudioReverbFilter, 181, false)                                                                    \
    X(165, AudioHighPassFilter, 181, false)                                                                  \
    X(166, AudioChorusFilter, 181, false)                                                                    \
    X(167, AudioReverbZone, 8, false)                                                                        \
    X(168, AudioEchoFilter, 181, false)                                                                      \
    X(169, AudioLowPassFilter, 181, false)                                                                   \
    X(170, AudioDistortionFilter, 181, false)                                                                \
    X(180, AudioBehaviour, 8, true)                                                                          \
    X(181, AudioFilter, 8, true)                                                                             \
    X(183, Cloth, 8, true)                                                                                   \
    X(191, OffMeshLink, 8, false)                                                                            \
    X(193, Tree, 2, false)                                                                                   \
    X(194, NavMesh, 130, false)                                                                              \
    X(195, NavMeshAgent, 8, false)                                                                           \
    X(196, NavMeshSettings, 3, false)                                                                        \
    X(198, ParticleSystem, 2, false)                                                                         \
    X(199, ParticleSystemRenderer, 25, false)                                                                \
    X(205, LODGroup, 2, false)                                                                               \
    X(207, Motion, 130, true)                                                                                \
    X(208, NavMeshObstacle, 8, false)                                                                        \
    X(212, SpriteRenderer, 25, false)                                                                        \
    X(213, Sprite, 130, false)                                                                               \
    X(221, AnimatorOverrideController, 93, false)                                                            \
    X(222, UIRenderer, 2, false)                                                                             \
    X(223, Canvas, 8, false)                                                                                 \
    X(224, RectTransform, 2, false)                                                                          \
    X(229, AnchoredJoint2D, 230, true)                                                                       \
    X(230, Joint2D, 8, true)                                                                                 \
    X(231, SpringJoint2D, 229, false)                                                                        \
    X(232, DistanceJoint2D, 229, false)                                                                      \
    X(233, HingeJoint2D, 229, false)                                                                         \
    X(234, SliderJoint2D, 229, false)                                                                        \
    X(235, WheelJoint2D, 229, false)

// Classes that no content file holds and the player never registers, so no name or stored
// class ID finds them. The flare code reads them (a light's flare asset, a camera's flare
// layer), which in the player therefore never draws, and the occlusion gates ask a portal
// whether it is open; tests register them to exercise it.
#define VANTU_UNREGISTERED_CLASS_IDS(X)                                                                      \
    X(41, OcclusionPortal, 2, false)                                                                         \
    X(121, Flare, 130, false)                                                                                \
    X(124, FlareLayer, 8, false)

enum ClassIDType : int32_t
{
#define VANTU_CLASS_ID_ENUM(id, name, base, abstract) ClassID_##name = id,
    VANTU_CLASS_IDS(VANTU_CLASS_ID_ENUM) VANTU_UNREGISTERED_CLASS_IDS(VANTU_CLASS_ID_ENUM)
#undef VANTU_CLASS_ID_ENUM
};

// The registry covers the IDs 0 to 235; the derivation matrix is 236 x 236 bits.
constexpr int32_t kClassIDCount = 236;

struct ClassIDTableEntry
{
    int32_t classID;
    const char* name;
    int32_t baseClassID;
    bool isAbstract;
};

inline constexpr ClassIDTableEntry kClassIDTable[] = {
#define VANTU_CLASS_ID_ROW(id, name, base, abstract) {id, #name, base, abstract},
    VANTU_CLASS_IDS(VANTU_CLASS_ID_ROW)
#undef VANTU_CLASS_ID_ROW
};

inline constexpr int32_t kClassIDTableSize = int32_t(sizeof(kClassIDTable) / sizeof(kClassIDTable[0]));

inline constexpr ClassIDTableEntry kUnregisteredClassIDTable[] = {
#define VANTU_CLASS_ID_ROW(id, name, base, abstract) {id, #name, base, abstract},
    VANTU_UNREGISTERED_CLASS_IDS(VANTU_CLASS_ID_ROW)
#undef VANTU_CLASS_ID_ROW
};

// The table row of a class ID, or null when no class of this system has the ID.
constexpr const ClassIDTableEntry* FindClassIDTableEntry(int32_t classID)
{
    for (const ClassIDTableEntry& entry : kClassIDTable)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}

// Compile-time checks of a class declaration against either table.
constexpr const ClassIDTableEntry* FindAnyClassIDTableEntry(int32_t classID)
{
    if (const ClassIDTableEntry* entry = FindClassIDTableEntry(classID))
        return entry;
    for (const ClassIDTableEntry& entry : kUnregisteredClassIDTable)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}
constexpr bool ClassIDTableHasBase(int32_t classID, int32_t baseClassID)
{
    const ClassIDTableEntry* entry = FindAnyClassIDTableEntry(classID);
    return entry && entry->baseClassID == baseClassID;
}
constexpr bool ClassIDTableIsAbstract(int32_t classID)
{
    const ClassIDTableEntry* entry = FindAnyClassIDTableEntry(classID);
    return entry && entry->isAbstract;
}
