#include "Classes/Registration/RegisterClasses.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ModuleRegistry.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Player/Assets/TextAsset.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/LocalAABB.h"
#include "Runtime/Physics/CharacterAndConfigurableJoints.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Joints.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Loading/ResourceManager.h"
#include "Runtime/Player/Network/MasterServerInterface.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Physics2D/ColliderFitting2D.h"
#include "Runtime/Physics2D/Physics2D.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/RenderingModule.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Runtime/Shaders/Textures/SpriteOutline.h"
#include "Runtime/Shaders/Textures/Texture3D.h"
#include "Runtime/Mono/ScriptGUIBehaviour.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/UI/UIRenderer.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

// The physics module's classes, each registered with its base first. The terrain collider is
// among them, so the list lives here, above both subsystems.
void RegisterPhysicsClasses()
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_Cloth();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    RegisterClass_TerrainCollider();
}

namespace
{
// The modules' internal calls are all in the engine interface's one table.
void NoModuleInternalCalls() {}

void RegisterTerrainClasses()
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}

// Particles fall with the 3D physics world's gravity.
bool PhysicsGravityForParticles(Vector3f& gravity)
{
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    if (!physics)
        return false;
    gravity = physics->GetGravity();
    return true;
}

// 2D colliders fit themselves to the bounds of what their game object shows and to the outline
// of its sprite.
bool LocalBoundsForColliders2D(Vantu::GameObject& gameObject, Vector3f& center, Vector3f& extents)
{
    AABB box;
    if (!CalculateLocalAABBFromRendererOrMesh(gameObject, box))
        return false;
    center = box.m_Center;
    extents = box.m_Extent;
    return true;
}

bool SpriteOutlineForColliders2D(Vantu::GameObject& gameObject, std::vector<std::vector<Vector2f>>& paths)
{
    SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(gameObject.QueryComponentDerivedFrom(ClassID_SpriteRenderer));
    Sprite* sprite = renderer ? static_cast<Sprite*>(renderer->GetSprite()) : nullptr;
    if (!sprite)
        return false;
    PathList outline;
    Sprite::GenerateOutlineOffset(outline, *sprite, Vector2f(0, 0), 0.25f, 200, true);
    for (int i = 0; i < outline.GetPathCount(); ++i)
        paths.push_back(outline.GetPath(i));
    return true;
}

void RegisterAudioModuleClasses()
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_WebCamTexture();
}

void RegisterAnimationModuleClasses()
{
    RegisterClass_Animation();
    RegisterClass_AnimationClip();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_Animator();
    RegisterClass_Avatar();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

// The module table is filled here rather than by each module's own start-up (the audio module's
// InitializeAudioModule among them): the table belongs to the scripting runtime's library, which
// is built on the audio, physics and animation libraries, so those cannot reach it; and the table
// takes the built-in list only while it is empty, so one module appending itself first would
// leave every other module out of it.
void RegisterBuiltinModules()
{
    const ModuleEntry modules[] = {
        {"Navigation", &RegisterNavigationClasses, &NoModuleInternalCalls},
        {"Animation", &RegisterAnimationModuleClasses, &NoModuleInternalCalls},
        {"Physics", &RegisterPhysicsClasses, &NoModuleInternalCalls},
        {"Terrain", &RegisterTerrainClasses, &NoModuleInternalCalls},
        {"Physics2D", &RegisterPhysics2DClasses, &NoModuleInternalCalls},
        {"Audio", &RegisterAudioModuleClasses, &NoModuleInternalCalls},
        {"UI", &RegisterUIModule, &NoModuleInternalCalls},
    };
    for (const ModuleEntry& module : modules)
        ModuleRegistry::Register(module);
}
} // namespace

void RegisterAllClasses()
{
    // The player's own classes first, in its fixed start-up order. A class whose registrar is
    // missing here is unknown to the build: its objects cannot be produced or read.
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_Camera();
    RegisterClass_Material();
    RegisterClass_MeshRenderer();
    RegisterClass_Renderer();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_SceneSettings();
    RegisterClass_MeshFilter();
    RegisterClass_Mesh();
    RegisterClass_Shader();
    RegisterClass_TextAsset();
    RegisterClass_Rigidbody();
    RegisterClass_Collider();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_AnimationClip();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AnimatorController();
    RegisterClass_GUILayer();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_Animator();
    RegisterClass_TextMesh();
    RegisterClass_RenderSettings();
    RegisterClass_Light();
    RegisterClass_CGProgram();
    RegisterClass_Animation();
    RegisterClass_MonoBehaviour();
    RegisterClass_MonoScript();
    RegisterClass_HaloManager();
    RegisterClass_Font();
    RegisterClass_NamedObject();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_LightmapSettings();
    RegisterClass_AudioBehaviour();
    RegisterClass_NavMeshSettings();
    RegisterClass_ParticleSystemRenderer();
    RegisterClass_Motion();
    RegisterClass_PreloadData();
    RegisterClass_Cubemap();
    RegisterClass_Texture3D();
    RegisterClass_LODGroup();
    RegisterClass_PhysicsManager();
    RegisterClass_RenderTexture();
    RegisterClass_ParticleSystem();
    RegisterClass_TimeManager();
    RegisterClass_AudioManager();
    RegisterClass_InputManager();
    RegisterClass_GraphicsSettings();
    RegisterClass_QualitySettings();
    RegisterClass_TagManager();
    RegisterClass_ScriptMapper();
    RegisterClass_DelayedCallManager();
    RegisterClass_MonoManager();
    RegisterClass_NavMeshLayers();
    RegisterClass_PlayerSettings();
    RegisterClass_BuildSettings();
    RegisterClass_ResourceManager();
    RegisterClass_MasterServerInterface();
    RegisterClass_AssetBundle();
    RegisterClass_BoxCollider2D();
    RegisterClass_Collider2D();
    RegisterClass_GUIText();
    RegisterClass_SphereCollider();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
    RegisterClass_Rigidbody2D();
    RegisterClass_Physics2DSettings();
    RegisterClass_Joint2D();
    RegisterClass_PhysicsMaterial2D();
    // Then the classes this build adds to them (more physics, audio and navigation components,
    // cloth, terrain, the other 2D shapes and joints, the UI canvas), in class-ID order: the
    // content and tools of this build store objects of these classes, each is registered once,
    // and the player's own list keeps its order.
    RegisterClass_Object();
    RegisterClass_Joint();
    RegisterClass_CircleCollider2D();
    RegisterClass_HingeJoint();
    RegisterClass_PolygonCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_PolygonColliderBase2D();
    RegisterClass_ConstantForce();
    RegisterClass_Avatar();
    RegisterClass_PhysicMaterial();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_TerrainCollider();
    RegisterClass_TerrainData();
    RegisterClass_WebCamTexture();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_Cloth();
    RegisterClass_OffMeshLink();
    RegisterClass_Tree();
    RegisterClass_NavMesh();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshObstacle();
    RegisterClass_AnimatorOverrideController();
    RegisterClass_UIRenderer();
    RegisterClass_Canvas();
    RegisterClass_RectTransform();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    // What the modules install beside their classes.
    InstallGraphicsReloadHooks();
    // The immediate-mode GUI: its manager and the scripts' OnGUI.
    RegisterIMGUIModule();
    ModuleRegistry::SetBuiltinModuleRegistration(&RegisterBuiltinModules);
    // The engine interface's internal calls, which the runtime registers as it starts.
    SetEngineInterfaceRegistration(&RegisterAllInternalCalls);
    SetParticleGravityQuery(&PhysicsGravityForParticles);
    ColliderFitting2D fitting;
    fitting.localBounds = &LocalBoundsForColliders2D;
    fitting.spriteOutline = &SpriteOutlineForColliders2D;
    SetColliderFitting2D(fitting);
    // The 3D joints place their first anchor on top of the same bounds.
    Vantu::SetJointLocalBoundsFunction(&LocalBoundsForColliders2D);
    // Navigation agents fit their size to the same bounds.
    SetNavigationLocalBoundsFunction(&LocalBoundsForColliders2D);
    // And the 3D colliders fit themselves to them.
    SetColliderLocalBoundsFunction(&LocalBoundsForColliders2D);
}
