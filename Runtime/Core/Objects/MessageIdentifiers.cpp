/*
 * Defines the engine's messages as static records, each pairing an event name with its delivery
 * options and argument type. Their constructors append them to the process-wide list during static
 * initialisation; the message registry later assigns IDs by name order, so until then a record's
 * messageID is -1. A sender passes one of these records with a MessageData whose type has to agree
 * with the record's parameterType, because the value travels as a bare integer that the receiver
 * reinterprets without a check.
 */
#include "Runtime/Core/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Objects/ClassIDs.h"

// Definition order is registration order: keep it.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", kSendToScripts, ClassID_Collider);
// A class ID as argument type means MessageData holds a pointer to a Collider or an object of a
// derived class. It is passed with no ownership, for the length of the synchronous send.
MessageIdentifier kOnTriggerExit("OnTriggerExit", kSendToScripts, ClassID_Collider);
MessageIdentifier kOnTriggerStay("OnTriggerStay", kSendToScripts, ClassID_Collider);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kSendToScripts, kCollisionArgument);
MessageIdentifier kOnCollisionExit("OnCollisionExit", kSendToScripts, kCollisionArgument);
MessageIdentifier kOnCollisionStay("OnCollisionStay", kSendToScripts, kCollisionArgument);
// The 2D events have argument types of their own. MessageData::GetPointer casts without looking at
// the type, so a handler written for kCollisionArgument must not be used for these.
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", kSendToScripts, kCollision2DArgument);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", kSendToScripts, kCollision2DArgument);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", kSendToScripts, kCollision2DArgument);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", kSendToScripts, ClassID_Collider2D);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", kSendToScripts, ClassID_Collider2D);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", kSendToScripts, ClassID_Collider2D);
// A float travels as its bit pattern: MessageData::Float(1.0f) stores 0x3F800000, so a receiver
// must read it with GetFloat; GetInt would return 1065353216.
MessageIdentifier kOnJointBreak("OnJointBreak", kSendToScripts, kFloatArgument);
// Without kSendToScripts the message is not offered to catch-all handlers, so script components do
// not see it.
MessageIdentifier kOnTransformChanged("OnTransformChanged", kNoMessageOptions, kIntArgument);
MessageIdentifier kOnParticleCollision("OnParticleCollision", kSendToScripts, ClassID_GameObject);
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", kNoMessageOptions, kNoArgument);
// Of the four mesh messages this one carries the Mesh pointer; the others send no argument, so
// their receivers have to find the mesh themselves.
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", kNoMessageOptions, ClassID_Mesh);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", kNoMessageOptions, kNoArgument);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", kNoMessageOptions, kNoArgument);
MessageIdentifier kOnLayersChanged("OnLayersChanged", kNoMessageOptions, kNoArgument);
// Registered for its name but given no message ID, so passing this record to a send is not
// allowed.
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", kMessageHasNoID, kNoArgument);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", kNoMessageOptions, ClassID_Component);
MessageIdentifier kOnBecameVisible("OnBecameVisible", kSendToScripts, kNoArgument);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", kSendToScripts, kNoArgument);
// The options combine as bits: 1 | 4 = 5 offers the message to script components but has the
// scripting host skip the disabled ones.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kSendToScripts | kDontSendToDisabledScripts,
                                      kNoArgument);
MessageIdentifier kOnPreCull("OnPreCull", kSendToScripts | kDontSendToDisabledScripts, kNoArgument);
MessageIdentifier kOnPostRender("OnPostRender", kSendToScripts | kDontSendToDisabledScripts, kNoArgument);
MessageIdentifier kOnPreRender("OnPreRender", kSendToScripts | kDontSendToDisabledScripts, kNoArgument);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", kSendToScripts, kScriptObjectArgument);
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", kSendToScripts | kDontSendToDisabledScripts, kNoArgument);
// The native counterpart of OnAnimatorMove: it passes a pointer to root-motion data that a
// receiver may mark as handled, and it is not offered to scripts.
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", kNoMessageOptions, kRootMotionArgument);
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", kSendToScripts | kDontSendToDisabledScripts, kIntArgument);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", kNoMessageOptions, kNoArgument);
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", kNoMessageOptions,
                                                   ClassID_Rigidbody2D);
// The value is sent as a plain integer; the last argument names the managed type under which
// scripts receive it.
MessageIdentifier kOnServerInitialized("OnServerInitialized", kSendToScripts, kIntArgument, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", kSendToScripts, kIntArgument, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", kSendToScripts, kNoArgument);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", kSendToScripts, kIntArgument,
                                        "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", kSendToScripts, kIntArgument,
                                            "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", kSendToScripts, kIntArgument,
                                     "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kSendToScripts,
                                                   kIntArgument, "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kSendToScripts,
                                                  kIntArgument, "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", kSendToScripts, kIntArgument,
                                       "MasterServerEvent");
// With no managed type name given, scriptParameterTypeName stays null.
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", kSendToScripts, kIntArgument);
// MessageData::Bool stores 1 or 0, and GetBool reads any non-zero value as true.
MessageIdentifier kOnApplicationPause("OnApplicationPause", kSendToScripts, kBoolArgument);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", kSendToScripts, kBoolArgument);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", kSendToScripts, kNoArgument);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", kSendToScripts, kIntArgument, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", kSendToScripts, kIntArgument);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", kSendToScripts, kIntArgument);
// Having no argument suits MutualLinkList::SendMessage, which sends empty data to each linked
// owner.
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", kNoMessageOptions,
                                                 kNoArgument);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", kNoMessageOptions, kNoArgument);
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", kDontSendToDisabledScripts, kVelocityArgument);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", kNoMessageOptions, kNoArgument);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", kSendToScripts, kNoArgument);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kSendToScripts,
                                                   kNoArgument);
