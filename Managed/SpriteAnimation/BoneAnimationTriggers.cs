using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    using EventType = TriggerFrameBone.TRIGGER_EVENT_TYPE;

    public partial class BoneAnimation
    {
        public void ProcessTriggerFrame(TriggerFrameBoneSet record)
        {
            string clipName = GetClipName(record.clipIndex);
            AnimationState s = animationComponent != null ? animationComponent[clipName] : null;
            int layer = s != null ? s.layer : 0;
            bool rebuild = false;
            if (record.entries == null)
                return;
            m_InTriggerPass = true;
            try
            {
                ApplyTriggerEntries(record, clipName, s, layer, ref rebuild);
            }
            finally
            {
                m_InTriggerPass = false;
                HandMeshQuads();
            }
            if (rebuild)
                RebuildSubmeshes();
        }

        // While a record's entries are applied, changed quads only mark the mesh's positions and
        // texture coordinates as changed; they are handed to the mesh once, before anything that
        // could look at the mesh (a user trigger's listeners, the submesh rebuild) and at the end:
        // the mesh converts and uploads the whole array on every assignment.
        // The event types as bits of an entry's mask.
        private const int kUserTriggerBit = 1 << (int)EventType.UserTrigger;
        private const int kHideBit = 1 << (int)EventType.Hide;
        private const int kMaterialBit = 1 << (int)EventType.Material;
        private const int kDepthBit = 1 << (int)EventType.Depth;
        private const int kQuadAndTextureBit = 1 << (int)EventType.QuadAndTexture;
        private const int kQuadOnlyBit = 1 << (int)EventType.QuadOnly;
        private const int kColliderBit = 1 << (int)EventType.Collider;

        private bool m_InTriggerPass;
        private bool m_VerticesChangedInPass;
        private bool m_UVsChangedInPass;

        // The error reports live apart from the per-bone pass, whose code stays small: the runtime
        // compiles these assemblies without inlining.
        private void ReportBoneBeyondList(string clipName, int boneIndex)
        {
            Debug.LogError("A trigger frame of clip " + clipName + " names bone " + boneIndex + ", beyond the " +
                           bones.Length + " bones of " + name);
        }

        private void ReportIncompleteQuadEntry(BoneRecord bone)
        {
            Debug.LogError("A trigger frame of " + name + " gives bone " + bone.boneName +
                           " too few quad corners or texture rectangle values");
        }

        private void HandMeshQuads()
        {
            if (mesh != null)
            {
                if (m_VerticesChangedInPass)
                    mesh.vertices = vertices;
                if (m_UVsChangedInPass)
                    mesh.uv = uvs;
            }
            m_VerticesChangedInPass = false;
            m_UVsChangedInPass = false;
        }

        private void ApplyTriggerEntries(TriggerFrameBoneSet record, string clipName, AnimationState s, int layer,
                                         ref bool rebuild)
        {
            foreach (TriggerFrameBone e in record.entries)
            {
                if (e.boneIndex < 0 || e.boneIndex >= bones.Length)
                {
                    ReportBoneBeyondList(clipName, e.boneIndex);
                    continue;
                }
                BoneOwner owner = boneOwners[e.boneIndex];
                if (layer < owner.layer && animationComponent != null && animationComponent.IsPlaying(owner.clipName))
                    continue;
                owner.clipName = clipName;
                owner.layer = layer;
                BoneRecord bone = bones[e.boneIndex];
                int types = e.EventMask();
                if ((types & kUserTriggerBit) != 0)
                {
                    HandMeshQuads();
                    RaiseUserTrigger(record, e, bone, clipName, s);
                }
                if (ApplyBoneFrame(e, bone, types))
                    rebuild = true;
                if ((types & kDepthBit) != 0)
                {
                    bone.depth = e.depth;
                    rebuild = true;
                }
                if ((types & kColliderBit) != 0)
                    ApplyCollider(e.colliderData, bone);
            }
        }

        private void RaiseUserTrigger(TriggerFrameBoneSet record, TriggerFrameBone e, BoneRecord bone, string clipName,
                                      AnimationState s)
        {
            float speed = s != null ? s.speed : 0f;
            float length = s != null ? s.length : 0f;
            UserTriggerEvent ev = userTriggerEvent;
            ev.sender = this;
            ev.boneName = bone.boneName;
            ev.clipIndex = record.clipIndex;
            ev.clipName = clipName;
            ev.frame = record.frame;
            ev.time = record.frame / (speed != 0f ? speed : 1f);
            // A clip of no length reports its start, never a NaN or infinite position.
            ev.normalizedTime = length > 0f ? record.frame / length : 0f;
            ev.boneIndex = e.boneIndex;
            ev.boneTransform = bone.boneTransform;
            ev.quadTransform = bone.quadTransform;
            ev.tag = e.tag;
            for (int i = 0; i < userTriggerListeners.Count; i++)
                userTriggerListeners[i](ev);
        }

        private void ApplyCollider(KeyframeCollider data, BoneRecord bone)
        {
            if (data == null || data.shape == 0)
            {
                bone.DisableBoxCollider();
                bone.DisableSphereCollider();
                bone.SetLayer(gameObject.layer);
                return;
            }
            if (data.shape == 1)
            {
                bone.SetBoxCollider(data.center * colliderScale, data.size * colliderScale, data.tag);
                bone.DisableSphereCollider();
            }
            else if (data.shape == 2)
            {
                bone.DisableBoxCollider();
                bone.SetSphereCollider(data.center * colliderScale, data.radius * colliderScale, data.tag);
            }
            else
            {
                return;
            }
            bone.SetColliderIsTrigger(data.isTrigger);
            bone.SetLayer(data.useOwnerLayer ? gameObject.layer : data.layer);
        }

        // Applies one entry to its bone; answers whether the submeshes need a rebuild.
        private bool ApplyBoneFrame(TriggerFrameBone e, BoneRecord bone, int types)
        {
            if ((types & kHideBit) != 0)
            {
                if (!bone.visible)
                    return false;
                bone.visible = false;
                return true;
            }
            bool rebuild = false;
            if (!bone.visible)
            {
                bone.visible = true;
                rebuild = true;
            }
            int first = 4 * e.boneIndex;
            if ((types & kMaterialBit) != 0)
            {
                bone.materialIndex = e.materialIndex;
                rebuild = true;
            }
            bool withTexture = (types & kQuadAndTextureBit) != 0;
            if ((withTexture || (types & kQuadOnlyBit) != 0) && IsQuadEntryComplete(e, withTexture, bone))
            {
                SetQuadPositions(first, e.quadCorners);
                m_VerticesChangedInPass = true;
                if (withTexture)
                {
                    SetQuadUVs(first, e.uvOrigin[0], e.uvOrigin[1], e.uvSize[0], e.uvSize[1]);
                    m_UVsChangedInPass = true;
                }
                if (!m_InTriggerPass)
                    HandMeshQuads();
            }
            appliedBoneFrames[e.boneIndex] = e;
            return rebuild;
        }

        // An entry read from an asset with fewer corners or rectangle values than a quad needs
        // leaves the quad as it is.
        private bool IsQuadEntryComplete(TriggerFrameBone e, bool withTexture, BoneRecord bone)
        {
            bool complete = e.quadCorners != null && e.quadCorners.Length >= 4;
            if (withTexture)
                complete &= e.uvOrigin != null && e.uvOrigin.Length >= 2 && e.uvSize != null && e.uvSize.Length >= 2;
            if (!complete)
                ReportIncompleteQuadEntry(bone);
            return complete;
        }

        public bool ReapplyBoneFrame(string boneName)
        {
            int i = GetBoneIndex(boneName);
            if (i == -1 || appliedBoneFrames[i] == null)
                return false;
            return ApplyBoneFrame(appliedBoneFrames[i], bones[i], appliedBoneFrames[i].EventMask());
        }

        // Quads in depth order, higher first; each run of one material is one submesh.
        public void RebuildSubmeshes()
        {
            int n = bones != null ? bones.Length : 0;
            if (drawEntries == null)
                drawEntries = new List<DrawEntry>();
            if (submeshes == null)
                submeshes = new List<SubmeshBuilder>();
            if (drawEntries.Count == 0)
                for (int i = 0; i < n; i++)
                    drawEntries.Add(new DrawEntry(null, -1, -1));
            if (submeshes.Count == 0)
                for (int i = 0; i < n; i++)
                    submeshes.Add(new SubmeshBuilder(-1));
            int materialCount = materials != null ? materials.Length : 0;
            int visibleCount = 0;
            for (int i = 0; i < n; i++)
            {
                BoneRecord b = bones[i];
                // A material beyond the list would index past it: such a quad is not drawn.
                bool drawable = b.materialIndex >= 0 && b.materialIndex < materialCount;
                if (b.shown && b.visible && drawable)
                {
                    drawEntries[i].quad = b.quad;
                    drawEntries[i].materialIndex = b.materialIndex;
                    drawEntries[i].depth = b.depth;
                    visibleCount++;
                }
                else
                {
                    if (b.shown && b.visible)
                        Debug.LogError("Bone " + b.boneName + " of " + name + " names material " + b.materialIndex +
                                       " of " + materialCount);
                    drawEntries[i].depth = -1;
                }
            }
            if (drawEntryComparer == null)
                drawEntryComparer = new DrawEntryComparer();
            drawEntries.Sort(drawEntryComparer);

            int lastMaterial = -1, submeshCount = 0;
            SubmeshBuilder current = null;
            for (int i = 0; i < visibleCount; i++)
            {
                DrawEntry entry = drawEntries[i];
                if (entry.materialIndex != lastMaterial && entry.materialIndex != -1)
                {
                    current = submeshes[submeshCount++];
                    current.Reset(entry.materialIndex);
                }
                if (current != null)
                    current.Add(entry.quad);
                lastMaterial = entry.materialIndex;
            }
            submeshMaterials = new Material[submeshCount];
            if (mesh == null)
                return;
            mesh.subMeshCount = submeshCount;
            for (int k = 0; k < submeshCount; k++)
            {
                SubmeshBuilder builder = submeshes[k];
                int[] triangles = new int[6 * builder.quads.Count];
                for (int q = 0; q < builder.quads.Count; q++)
                    for (int t = 0; t < 6; t++)
                        triangles[6 * q + t] = builder.quads[q].triangles[t];
                submeshMaterials[k] = materials[builder.materialIndex];
                mesh.SetTriangles(triangles, k);
            }
            if (skinnedRenderer != null)
                skinnedRenderer.materials = submeshMaterials;
        }

        private static void AddListener<T>(List<T> list, T callback)
        {
            if (!list.Contains(callback))
                list.Add(callback);
        }

        public void AddUserTriggerListener(UserTriggerCallback callback) { AddListener(userTriggerListeners, callback); }
        public void RemoveUserTriggerListener(UserTriggerCallback callback) { userTriggerListeners.Remove(callback); }
        public void AddColliderTriggerListener(ColliderTriggerCallback callback) { AddListener(colliderTriggerListeners, callback); }
        public void RemoveColliderTriggerListener(ColliderTriggerCallback callback) { colliderTriggerListeners.Remove(callback); }
        public void AddCollisionListener(CollisionCallback callback) { AddListener(collisionListeners, callback); }
        public void RemoveCollisionListener(CollisionCallback callback) { collisionListeners.Remove(callback); }

        public void RaiseColliderTrigger(int type, BoneRecord bone, Collider other, string tag)
        {
            ColliderTriggerEvent ev = colliderTriggerEvent;
            ev.type = type;
            ev.sender = this;
            ev.boneIndex = bone.index;
            ev.boneName = bones[bone.index].boneName;
            ev.otherCollider = other;
            Vector3 position = bone.boneTransform != null ? bone.boneTransform.position : Vector3.zero;
            ev.contactPoint = other != null ? other.ClosestPointOnBounds(position) : position;
            ev.tag = tag;
            for (int i = 0; i < colliderTriggerListeners.Count; i++)
                colliderTriggerListeners[i](ev);
        }

        public void RaiseCollision(int type, BoneRecord bone, Collision collision, string tag)
        {
            CollisionEvent ev = collisionEvent;
            ev.type = type;
            ev.sender = this;
            ev.boneIndex = bone.index;
            ev.boneName = bones[bone.index].boneName;
            ev.collision = collision;
            ev.tag = tag;
            for (int i = 0; i < collisionListeners.Count; i++)
                collisionListeners[i](ev);
        }
    }
}
