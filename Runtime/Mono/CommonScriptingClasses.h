#pragma once
// The classes and methods native code needs by name, filled once the assemblies are loaded and
// zero before and during a reload. Any slot may be null: readers check.
#include "Runtime/Mono/ScriptingMethod.h"

#define VANTU_ENGINE_DLL "VantuEngine.dll"
#define VANTU_CORLIB_DLL "mscorlib.dll"

// CLASS / OPTIONAL_CLASS (member, assembly, namespace, class); METHOD / OPTIONAL_METHOD (member,
// assembly, namespace, class, method); ENGINE_CLASS and GAMECENTRE_CLASS (member, class);
// RUNTIME_CLASS (member) is filled by hand; UNUSED (member) stays null. In slot order.
#define VANTU_COMMON_SCRIPTING_CLASSES(CLASS, OPTIONAL_CLASS, METHOD, OPTIONAL_METHOD, ENGINE_CLASS,         \
                                       GAMECENTRE_CLASS, RUNTIME_CLASS, UNUSED)                              \
    CLASS(monoBehaviour, VANTU_ENGINE_DLL, "VantuEngine", "MonoBehaviour")                                   \
    CLASS(component, VANTU_ENGINE_DLL, "VantuEngine", "Component")                                           \
    CLASS(scriptableObject, VANTU_ENGINE_DLL, "VantuEngine", "ScriptableObject")                             \
    CLASS(vector2, VANTU_ENGINE_DLL, "VantuEngine", "Vector2")                                               \
    CLASS(vector3, VANTU_ENGINE_DLL, "VantuEngine", "Vector3")                                               \
    CLASS(vector4, VANTU_ENGINE_DLL, "VantuEngine", "Vector4")                                               \
    CLASS(rect, VANTU_ENGINE_DLL, "VantuEngine", "Rect")                                                     \
    CLASS(rectOffset, VANTU_ENGINE_DLL, "VantuEngine", "RectOffset")                                         \
    CLASS(quaternion, VANTU_ENGINE_DLL, "VantuEngine", "Quaternion")                                         \
    CLASS(matrix4x4, VANTU_ENGINE_DLL, "VantuEngine", "Matrix4x4")                                           \
    CLASS(bounds, VANTU_ENGINE_DLL, "VantuEngine", "Bounds")                                                 \
    CLASS(resolution, VANTU_ENGINE_DLL, "VantuEngine", "Resolution")                                         \
    CLASS(particle, VANTU_ENGINE_DLL, "VantuEngine", "Particle")                                             \
    CLASS(color, VANTU_ENGINE_DLL, "VantuEngine", "Color")                                                   \
    CLASS(color32, VANTU_ENGINE_DLL, "VantuEngine", "Color32")                                               \
    OPTIONAL_CLASS(raycastHit, VANTU_ENGINE_DLL, "VantuEngine", "RaycastHit")                                \
    OPTIONAL_CLASS(raycastHit2D, VANTU_ENGINE_DLL, "VantuEngine", "RaycastHit2D")                            \
    OPTIONAL_CLASS(animationState, VANTU_ENGINE_DLL, "VantuEngine", "AnimationState")                        \
    OPTIONAL_CLASS(collider, VANTU_ENGINE_DLL, "VantuEngine", "Collider")                                    \
    CLASS(camera, VANTU_ENGINE_DLL, "VantuEngine", "Camera")                                                 \
    CLASS(renderTexture, VANTU_ENGINE_DLL, "VantuEngine", "RenderTexture")                                   \
    CLASS(layerMask, VANTU_ENGINE_DLL, "VantuEngine", "LayerMask")                                           \
    CLASS(serializeField, VANTU_ENGINE_DLL, "VantuEngine", "SerializeField")                                 \
    RUNTIME_CLASS(enumClass)                                                                                 \
    CLASS(iEnumerator, VANTU_CORLIB_DLL, "System.Collections", "IEnumerator")                                \
    CLASS(systemObject, VANTU_CORLIB_DLL, "System", "Object")                                                \
    CLASS(intPtr, VANTU_CORLIB_DLL, "System", "IntPtr")                                                      \
    CLASS(uInt16, VANTU_CORLIB_DLL, "System", "UInt16")                                                      \
    CLASS(uInt32, VANTU_CORLIB_DLL, "System", "UInt32")                                                      \
    CLASS(int16, VANTU_CORLIB_DLL, "System", "Int16")                                                        \
    CLASS(multicastDelegate, VANTU_CORLIB_DLL, "System", "MulticastDelegate")                                \
    CLASS(byte, VANTU_CORLIB_DLL, "System", "Byte")                                                          \
    CLASS(int32, VANTU_CORLIB_DLL, "System", "Int32")                                                        \
    CLASS(string, VANTU_CORLIB_DLL, "System", "String")                                                      \
    CLASS(floatSingle, VANTU_CORLIB_DLL, "System", "Single")                                                 \
    CLASS(floatDouble, VANTU_CORLIB_DLL, "System", "Double")                                                 \
    CLASS(waitForSeconds, VANTU_ENGINE_DLL, "VantuEngine", "WaitForSeconds")                                 \
    CLASS(waitForFixedUpdate, VANTU_ENGINE_DLL, "VantuEngine", "WaitForFixedUpdate")                         \
    CLASS(waitForEndOfFrame, VANTU_ENGINE_DLL, "VantuEngine", "WaitForEndOfFrame")                           \
    CLASS(characterInfo, VANTU_ENGINE_DLL, "VantuEngine", "CharacterInfo")                                   \
    METHOD(font_InvokeFontTextureRebuildCallback_Internal, VANTU_ENGINE_DLL, "VantuEngine", "Font",          \
           "InvokeFontTextureRebuildCallback_Internal")                                                      \
    CLASS(assetBundleCreateRequest, VANTU_ENGINE_DLL, "VantuEngine", "AssetBundleCreateRequest")             \
    OPTIONAL_CLASS(www, VANTU_ENGINE_DLL, "VantuEngine", "WWW")                                              \
    OPTIONAL_CLASS(mesh, VANTU_ENGINE_DLL, "VantuEngine", "Mesh")                                            \
    CLASS(coroutine, VANTU_ENGINE_DLL, "VantuEngine", "Coroutine")                                           \
    OPTIONAL_CLASS(collision, VANTU_ENGINE_DLL, "VantuEngine", "Collision")                                  \
    OPTIONAL_CLASS(contactPoint, VANTU_ENGINE_DLL, "VantuEngine", "ContactPoint")                            \
    OPTIONAL_CLASS(controllerColliderHit, VANTU_ENGINE_DLL, "VantuEngine", "ControllerColliderHit")          \
    OPTIONAL_CLASS(collision2D, VANTU_ENGINE_DLL, "VantuEngine", "Collision2D")                              \
    OPTIONAL_CLASS(contactPoint2D, VANTU_ENGINE_DLL, "VantuEngine", "ContactPoint2D")                        \
    CLASS(event, VANTU_ENGINE_DLL, "VantuEngine", "Event")                                                   \
    CLASS(engineObject, VANTU_ENGINE_DLL, "VantuEngine", "Object")                                           \
    ENGINE_CLASS(hideInInspector, "HideInInspector")                                                         \
    ENGINE_CLASS(serializePrivateVariables, "SerializePrivateVariables")                                     \
    CLASS(iSerializationCallbackReceiver, VANTU_ENGINE_DLL, "VantuEngine", "ISerializationCallbackReceiver") \
    METHOD(iSerializationCallbackReceiver_OnBeforeSerialize, VANTU_ENGINE_DLL, "VantuEngine",                \
           "ISerializationCallbackReceiver", "OnBeforeSerialize")                                            \
    METHOD(iSerializationCallbackReceiver_OnAfterDeserialize, VANTU_ENGINE_DLL, "VantuEngine",               \
           "ISerializationCallbackReceiver", "OnAfterDeserialize")                                           \
    OPTIONAL_CLASS(rpc, VANTU_ENGINE_DLL, "VantuEngine", "RPC")                                              \
    OPTIONAL_CLASS(hostData, VANTU_ENGINE_DLL, "VantuEngine", "HostData")                                    \
    OPTIONAL_CLASS(bitStream, VANTU_ENGINE_DLL, "VantuEngine", "BitStream")                                  \
    OPTIONAL_CLASS(networkPlayer, VANTU_ENGINE_DLL, "VantuEngine", "NetworkPlayer")                          \
    OPTIONAL_CLASS(networkViewID, VANTU_ENGINE_DLL, "VantuEngine", "NetworkViewID")                          \
    OPTIONAL_CLASS(networkMessageInfo, VANTU_ENGINE_DLL, "VantuEngine", "NetworkMessageInfo")                \
    CLASS(guiStyle, VANTU_ENGINE_DLL, "VantuEngine", "GUIStyle")                                             \
    CLASS(textGenerator, VANTU_ENGINE_DLL, "VantuEngine", "TextGenerator")                                   \
    CLASS(animationCurve, VANTU_ENGINE_DLL, "VantuEngine", "AnimationCurve")                                 \
    CLASS(keyframe, VANTU_ENGINE_DLL, "VantuEngine", "Keyframe")                                             \
    CLASS(boneWeight, VANTU_ENGINE_DLL, "VantuEngine", "BoneWeight")                                         \
    METHOD(setupCoroutine_InvokeMember, VANTU_ENGINE_DLL, "VantuEngine", "SetupCoroutine", "InvokeMember")   \
    METHOD(setupCoroutine_InvokeStatic, VANTU_ENGINE_DLL, "VantuEngine", "SetupCoroutine", "InvokeStatic")   \
    METHOD(attributeHelperEngine_CheckIsEditorScript, VANTU_ENGINE_DLL, "VantuEngine",                       \
           "AttributeHelperEngine", "CheckIsEditorScript")                                                   \
    METHOD(stackTraceUtility_ExtractStackTrace, VANTU_ENGINE_DLL, "VantuEngine", "StackTraceUtility",        \
           "ExtractStackTrace")                                                                              \
    METHOD(stackTraceUtility_ExtractStringFromExceptionInternal, VANTU_ENGINE_DLL, "VantuEngine",            \
           "StackTraceUtility", "ExtractStringFromExceptionInternal")                                        \
    METHOD(stackTraceUtility_PostprocessStacktrace, VANTU_ENGINE_DLL, "VantuEngine", "StackTraceUtility",    \
           "PostprocessStacktrace")                                                                          \
    METHOD(iEnumerator_MoveNext, VANTU_CORLIB_DLL, "System.Collections", "IEnumerator", "MoveNext")          \
    METHOD(application_CallLogCallback, VANTU_ENGINE_DLL, "VantuEngine", "Application", "CallLogCallback")   \
    METHOD(iEnumerator_Current, VANTU_CORLIB_DLL, "System.Collections", "IEnumerator", "get_Current")        \
    METHOD(iDisposable_Dispose, VANTU_CORLIB_DLL, "System", "IDisposable", "Dispose")                        \
    METHOD(attributeHelperEngine_GetRequiredComponents, VANTU_ENGINE_DLL, "VantuEngine",                     \
           "AttributeHelperEngine", "GetRequiredComponents")                                                 \
    METHOD(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, VANTU_ENGINE_DLL, "VantuEngine", \
           "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion")                             \
    METHOD(guiUtility_BeginGUI, VANTU_ENGINE_DLL, "VantuEngine", "GUIUtility", "BeginGUI")                   \
    METHOD(guiUtility_EndGUI, VANTU_ENGINE_DLL, "VantuEngine", "GUIUtility", "EndGUI")                       \
    METHOD(gui_CallWindowDelegate, VANTU_ENGINE_DLL, "VantuEngine", "GUI", "CallWindowDelegate")             \
    OPTIONAL_CLASS(terrain, VANTU_ENGINE_DLL, "VantuEngine", "Terrain")                                      \
    OPTIONAL_CLASS(detailPrototype, VANTU_ENGINE_DLL, "VantuEngine", "DetailPrototype")                      \
    OPTIONAL_CLASS(treePrototype, VANTU_ENGINE_DLL, "VantuEngine", "TreePrototype")                          \
    OPTIONAL_CLASS(treeInstance, VANTU_ENGINE_DLL, "VantuEngine", "TreeInstance")                            \
    OPTIONAL_CLASS(splatPrototype, VANTU_ENGINE_DLL, "VantuEngine", "SplatPrototype")                        \
    CLASS(animationEvent, VANTU_ENGINE_DLL, "VantuEngine", "AnimationEvent")                                 \
    CLASS(assetBundleRequest, VANTU_ENGINE_DLL, "VantuEngine", "AssetBundleRequest")                         \
    CLASS(resourceRequest, VANTU_ENGINE_DLL, "VantuEngine", "ResourceRequest")                               \
    CLASS(asyncOperation, VANTU_ENGINE_DLL, "VantuEngine", "AsyncOperation")                                 \
    CLASS(cacheIndex, VANTU_ENGINE_DLL, "VantuEngine", "CacheIndex")                                         \
    OPTIONAL_CLASS(cachedFile, VANTU_ENGINE_DLL, "VantuEngine", "CachedFile")                                \
    CLASS(event2, VANTU_ENGINE_DLL, "VantuEngine", "Event")                                                  \
    OPTIONAL_CLASS(imageEffectOpaque, VANTU_ENGINE_DLL, "VantuEngine", "ImageEffectOpaque")                  \
    OPTIONAL_CLASS(imageEffectTransformsToLDR, VANTU_ENGINE_DLL, "VantuEngine",                              \
                   "ImageEffectTransformsToLDR")                                                             \
    METHOD(event_Internal_MakeMasterEventCurrent, VANTU_ENGINE_DLL, "VantuEngine", "Event",                  \
           "Internal_MakeMasterEventCurrent")                                                                \
    METHOD(sendMouseEvents_DoSendMouseEvents, VANTU_ENGINE_DLL, "VantuEngine", "SendMouseEvents",            \
           "DoSendMouseEvents")                                                                              \
    METHOD(stackTraceUtility_SetProjectFolder, VANTU_ENGINE_DLL, "VantuEngine", "StackTraceUtility",         \
           "SetProjectFolder")                                                                               \
    UNUSED(unused100)                                                                                        \
    UNUSED(unused101)                                                                                        \
    CLASS(gradient, VANTU_ENGINE_DLL, "VantuEngine", "Gradient")                                             \
    CLASS(gradientColorKey, VANTU_ENGINE_DLL, "VantuEngine", "GradientColorKey")                             \
    CLASS(gradientAlphaKey, VANTU_ENGINE_DLL, "VantuEngine", "GradientAlphaKey")                             \
    OPTIONAL_CLASS(proceduralPropertyDescription, VANTU_ENGINE_DLL, "VantuEngine",                           \
                   "ProceduralPropertyDescription")                                                          \
    CLASS(animatorStateInfo, VANTU_ENGINE_DLL, "VantuEngine", "AnimatorStateInfo")                           \
    CLASS(animatorTransitionInfo, VANTU_ENGINE_DLL, "VantuEngine", "AnimatorTransitionInfo")                 \
    CLASS(animationInfo, VANTU_ENGINE_DLL, "VantuEngine", "AnimationInfo")                                   \
    RUNTIME_CLASS(floatSingleArray)                                                                          \
    CLASS(skeletonBone, VANTU_ENGINE_DLL, "VantuEngine", "SkeletonBone")                                     \
    CLASS(humanBone, VANTU_ENGINE_DLL, "VantuEngine", "HumanBone")                                           \
    CLASS(uiVertex, VANTU_ENGINE_DLL, "VantuEngine", "UIVertex")                                             \
    CLASS(uiCharInfo, VANTU_ENGINE_DLL, "VantuEngine", "UICharInfo")                                         \
    CLASS(uiLineInfo, VANTU_ENGINE_DLL, "VantuEngine", "UILineInfo")                                         \
    GAMECENTRE_CLASS(gameCenterPlatform, "GameCenterPlatform")                                               \
    GAMECENTRE_CLASS(gcScoreData, "GcScoreData")                                                             \
    GAMECENTRE_CLASS(gcAchievementData, "GcAchievementData")                                                 \
    GAMECENTRE_CLASS(gcAchievementDescriptionData, "GcAchievementDescriptionData")                           \
    GAMECENTRE_CLASS(gcUserProfileData, "GcUserProfileData")                                                 \
    OPTIONAL_CLASS(webCamDevice, VANTU_ENGINE_DLL, "VantuEngine", "WebCamDevice")                            \
    CLASS(display, VANTU_ENGINE_DLL, "VantuEngine", "Display")                                               \
    METHOD(display_RecreateDisplayList, VANTU_ENGINE_DLL, "VantuEngine", "Display", "RecreateDisplayList")   \
    METHOD(display_FireDisplaysUpdated, VANTU_ENGINE_DLL, "VantuEngine", "Display", "FireDisplaysUpdated")   \
    OPTIONAL_CLASS(adBannerView, VANTU_ENGINE_DLL, "VantuEngine", "ADBannerView")                            \
    OPTIONAL_CLASS(adInterstitialAd, VANTU_ENGINE_DLL, "VantuEngine", "ADInterstitialAd")                    \
    OPTIONAL_METHOD(adBannerView_FireBannerWasClicked, VANTU_ENGINE_DLL, "VantuEngine", "ADBannerView",      \
                    "FireBannerWasClicked")                                                                  \
    OPTIONAL_METHOD(adBannerView_FireBannerWasLoaded, VANTU_ENGINE_DLL, "VantuEngine", "ADBannerView",       \
                    "FireBannerWasLoaded")                                                                   \
    OPTIONAL_METHOD(adInterstitialAd_FireInterstitialWasLoaded, VANTU_ENGINE_DLL, "VantuEngine",             \
                    "ADInterstitialAd", "FireInterstitialWasLoaded")

#define VANTU_COMMON_CLASS_MEMBER(member, ...) MonoClass* member;
#define VANTU_COMMON_METHOD_MEMBER(member, ...) ScriptingMethod* member;
#define VANTU_COMMON_UNUSED_MEMBER(member) void* member;

struct CommonScriptingClasses
{
    VANTU_COMMON_SCRIPTING_CLASSES(VANTU_COMMON_CLASS_MEMBER, VANTU_COMMON_CLASS_MEMBER,
                                   VANTU_COMMON_METHOD_MEMBER, VANTU_COMMON_METHOD_MEMBER,
                                   VANTU_COMMON_CLASS_MEMBER, VANTU_COMMON_CLASS_MEMBER,
                                   VANTU_COMMON_CLASS_MEMBER, VANTU_COMMON_UNUSED_MEMBER)
};

// The slot count the table keeps; every slot is one pointer.
constexpr int kCommonScriptingClassCount = 129;
static_assert(sizeof(CommonScriptingClasses) == kCommonScriptingClassCount * sizeof(void*));

class MonoManager;
// Fills every slot, reporting each required entry it cannot find.
void FillCommonScriptingClasses(MonoManager& manager, CommonScriptingClasses& classes);
