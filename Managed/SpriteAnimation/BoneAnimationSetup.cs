using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    public partial class BoneAnimation
    {
        // Indexes the bones, prepares the per-bone lists, configures every clip's engine state and
        // builds the skinned mesh. Runs at wake-up; a script that fills the prepared data itself
        // runs it again afterwards.
        public void Setup()
        {
            cachedTransform = transform;
            if (animationComponent == null)
                animationComponent = GetComponent<Animation>();
            if (bones == null)
                bones = new BoneRecord[0];
            if (!CheckBoneQuads())
            {
                bones = new BoneRecord[0];
                vertices = null;
                uvs = null;
                colors = null;
            }
            int n = bones.Length;
            CheckPreparedArrays(n);
            boneIndexById = new int[n];
            for (int i = 0; i < n; i++)
                boneIndexById[i] = -1;
            boneFlags = new bool[n];
            appliedBoneFrames = new TriggerFrameBone[n];
            drawEntries = new List<DrawEntry>(n);
            submeshes = new List<SubmeshBuilder>(n);
            for (int i = 0; i < n; i++)
            {
                BoneRecord bone = bones[i];
                bone.InitCollider(this);
                // Ids must be dense; one outside them would index past every per-bone list.
                if (bone.boneId < 0 || bone.boneId >= n)
                    Debug.LogError("Bone " + bone.boneName + " has id " + bone.boneId + " outside the " + n +
                                   " bones of " + name + "; it is left out");
                else
                    boneIndexById[bone.boneId] = i;
                drawEntries.Add(new DrawEntry(null, -1, -1));
                submeshes.Add(new SubmeshBuilder(-1));
            }
            drawEntryComparer = new DrawEntryComparer();
            if (materials == null)
                materials = new Material[0];
            authoredMaterials = new Material[materials.Length];
            for (int i = 0; i < materials.Length; i++)
                authoredMaterials[i] = materials[i];
            userTriggerEvent = new UserTriggerEvent();
            colliderTriggerEvent = new ColliderTriggerEvent();
            collisionEvent = new CollisionEvent();
            ConfigureStates();
            BuildMesh();
        }

        // Every bone's quad is two triangles of its own four vertices: a quad of another count
        // would be read past its end when the submeshes are built. Such an asset is refused
        // whole (no bone is drawn) rather than drawn in part.
        private bool CheckBoneQuads()
        {
            for (int i = 0; i < bones.Length; i++)
            {
                BoneRecord bone = bones[i];
                if (bone == null)
                {
                    Debug.LogError("Bone " + i + " of " + name + " is missing; the animation is refused");
                    return false;
                }
                int count = bone.quad != null && bone.quad.triangles != null ? bone.quad.triangles.Length : 0;
                if (count != 6)
                {
                    Debug.LogError("Bone " + bone.boneName + " of " + name + " has " + count +
                                   " triangle indices in its quad, not 6; the animation is refused");
                    return false;
                }
            }
            return true;
        }

        // Per-bone lists that the data does not carry at the bones' count are made afresh, so that
        // a short list cannot be read past its end.
        private void CheckPreparedArrays(int n)
        {
            if (vertices == null || vertices.Length != 4 * n)
                vertices = Resized(vertices, 4 * n, "vertices");
            if (uvs == null || uvs.Length != 4 * n)
                uvs = Resized(uvs, 4 * n, "uvs");
            if (colors == null || colors.Length != 4 * n)
                colors = Resized(colors, 4 * n, "colors");
            if (boneColors == null || boneColors.Length != n)
            {
                BoneColor[] fresh = new BoneColor[n];
                for (int i = 0; i < n; i++)
                    fresh[i] = boneColors != null && i < boneColors.Length && boneColors[i] != null ? boneColors[i] :
                               new BoneColor(bones[i].boneColor.blend, bones[i].boneColor.color);
                boneColors = fresh;
            }
            if (lastBoneColors == null || lastBoneColors.Length != n)
                lastBoneColors = Resized(lastBoneColors, n, null);
            if (boneFlashes == null || boneFlashes.Length != n)
            {
                BoneColorFlash[] fresh = new BoneColorFlash[n];
                for (int i = 0; i < n; i++)
                    fresh[i] = boneFlashes != null && i < boneFlashes.Length && boneFlashes[i] != null ? boneFlashes[i] :
                               new BoneColorFlash();
                boneFlashes = fresh;
            }
            if (boneOwners == null || boneOwners.Length != n)
            {
                BoneOwner[] fresh = new BoneOwner[n];
                for (int i = 0; i < n; i++)
                    fresh[i] = boneOwners != null && i < boneOwners.Length && boneOwners[i] != null ? boneOwners[i] :
                               new BoneOwner();
                boneOwners = fresh;
            }
        }

        private T[] Resized<T>(T[] source, int length, string what)
        {
            if (what != null && source != null && source.Length != 0)
                Debug.LogError("The " + what + " of " + name + " hold " + source.Length + " entries for " + length / 4 +
                               " bones");
            T[] fresh = new T[length];
            if (source != null)
                Array.Copy(source, fresh, Math.Min(source.Length, length));
            return fresh;
        }

        private void ConfigureStates()
        {
            int clipCount = clips != null ? clips.Length : 0;
            states = new BoneAnimationState[clipCount];
            for (int c = 0; c < clipCount; c++)
            {
                BoneClip clip = clips[c];
                AnimationState s = animationComponent != null ? animationComponent[clip.name] : null;
                if (s == null)
                {
                    if (animationComponent != null)
                        Debug.LogError("The animation has no clip \"" + clip.name + "\" for " + name);
                    BuildTrackCurves(clip);
                    continue;
                }
                s.speed = clip.frameRate;
                s.blendMode = (AnimationBlendMode)clip.blendMode;
                s.layer = clip.layer;
                s.weight = clip.weight;
                if (clip.colorTracks != null)
                    foreach (BoneColorTrack track in clip.colorTracks)
                    {
                        track.BuildCurves();
                        if (!clip.mixing || !track.mix)
                            continue;
                        int k = track.boneId >= 0 && track.boneId < boneIndexById.Length ? boneIndexById[track.boneId] : -1;
                        if (k == -1)
                        {
                            Debug.LogError("Clip " + clip.name + " mixes bone id " + track.boneId + ", which " + name +
                                           " does not have");
                            continue;
                        }
                        s.AddMixingTransform(bones[k].boneTransform, false);
                        s.AddMixingTransform(bones[k].quadTransform, false);
                    }
                states[c] = new BoneAnimationState(s, clip.frameRate);
            }
        }

        // Without an engine state the colour curves are still built, so the colour pass can read them.
        private static void BuildTrackCurves(BoneClip clip)
        {
            if (clip.colorTracks != null)
                foreach (BoneColorTrack track in clip.colorTracks)
                    track.BuildCurves();
        }

        // Every bone is one quad; its four vertices follow the second of its pair of skinning bones.
        private bool BuildMesh()
        {
            int n = bones.Length;
            Vector3[] normals = new Vector3[4 * n];
            Matrix4x4[] bindposes = new Matrix4x4[2 * n];
            BoneWeight[] weights = new BoneWeight[4 * n];
            for (int i = 0; i < n; i++)
                for (int k = 0; k < 4; k++)
                {
                    int v = 4 * i + k;
                    BoneWeight weight = new BoneWeight();
                    weight.boneIndex0 = 2 * i + 1;
                    weight.weight0 = 1f;
                    weights[v] = weight;
                }
            for (int i = 0; i < n; i++)
                SetQuadNormals(normals, 4 * i, new Vector3(0f, 0f, -1f));
            for (int i = 0; i < bindposes.Length; i++)
                bindposes[i] = Matrix4x4.identity;

            mesh = new Mesh();
            if (skinnedRenderer == null)
                skinnedRenderer = GetComponent<SkinnedMeshRenderer>();
            if (skinnedRenderer != null)
                skinnedRenderer.sharedMesh = mesh;
            mesh.subMeshCount = 1;
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.normals = normals;
            mesh.colors = colors;
            mesh.bindposes = bindposes;
            mesh.boneWeights = weights;
            RebuildSubmeshes();
            mesh.RecalculateBounds();
            mesh.Optimize();
            return true;
        }

        public void SetQuadPositions(int firstVertex, Vector3[] corners)
        {
            for (int k = 0; k < 4; k++)
                vertices[firstVertex + k] = corners[k];
        }

        public void SetQuadUVs(int firstVertex, float x, float y, float w, float h)
        {
            Vector2[] quad = uvs;
            quad[firstVertex] = new Vector2(x, y + h);
            quad[firstVertex + 1] = new Vector2(x, y);
            quad[firstVertex + 2] = new Vector2(x + w, y);
            quad[firstVertex + 3] = new Vector2(x + w, y + h);
        }

        public void SetQuadColor(int firstVertex, Color color)
        {
            for (int k = 0; k < 4; k++)
                colors[firstVertex + k] = color;
        }

        public void SetQuadNormals(Vector3[] normals, int firstVertex, Vector3 normal)
        {
            for (int k = 0; k < 4; k++)
                normals[firstVertex + k] = normal;
        }
    }
}
