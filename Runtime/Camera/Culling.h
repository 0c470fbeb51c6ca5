#pragma once
// Culling: the planes of a view, the per-entry visibility test (layer mask, level of detail,
// per-layer distances) and the frustum cull of the scene's entry lists into a cull output.
#include "Runtime/Camera/CullOutput.h"

class Camera;

// Left, right, bottom, top, near, far from a world-to-clip matrix, each divided by the length of
// its normal. A row whose normal has no length (a degenerate view) gives a plane with a zero
// normal and a distance of -1, outside which everything lies, instead of a NaN plane.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);
// Outside one of the planes: dot(n, c) + d + dot(|n|, e) < 0.
bool IsBoxOutsidePlanes(const AABB& box, const Plane* planes, int count);
bool IsEntryVisible(const SceneEntry& entry, const AABB& bounds, const CullSetup& setup);
// The camera part of the set-up and the registry's lists.
void PrepareCullSetup(Camera& camera, CullSetup& setup);
// Tests every list, fills the visible entries and lets the registry mark them.
void CullScene(CullSetup& setup, CullOutput& output);
// The occlusion-assisted shadow-caster query of a directional light (the set-up's light
// direction, its occlusion data and the camera's visible entries of lists 1 to 4): fills the five
// lists with the entries that may cast into the view and passes them through IsEntryVisible.
void CullShadowCastersWithOcclusion(const CullSetup& setup, std::vector<int32_t> (&lists)[kCullListCount]);
// Leaves out the visible entries whose renderer a script destroyed since the cull, without
// touching them.
void DropDestroyedRenderers(CullOutput& output);
