using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The drum of the level map: one angle in degrees, 180 per page; two segment slots (the
    // current page and the next) built, reused and destroyed as the angle moves; nodes placed on
    // the segment's curved surface; the page's backdrop; rubber-band ends.
    public partial class SceneViewController
    {
        public const float AngleEpsilon = 0.001f;
        public const float DegreesPerPage = 180f;
        public const int OverlayRenderQueue = 3900;
        public const float ProjectionStart = 100f;
        public const float RayLength = 1000f;
        public const string MissedNodePrefix = "A map node missed its segment's surface: node ";
        public const int DefaultLayoutSize = 1024;

        public float Angle { get; set; }
        public float PagePosition { get; set; }
        public float PageAngle { get; set; }
        public float PageFraction { get; set; }

        [NonSerialized] public UITweenBase scrollTween;
        [NonSerialized] public float scrollTotal;
        [NonSerialized] public float scrollRemaining;

        private int SegmentCount { get { return segments != null ? segments.Length : 0; } }

        public bool IsAutoScrolling()
        {
            return autoScrolling || scrollTween != null;
        }

        public void ScrollTo(float angle)
        {
            Scroll(angle - Angle, false);
        }

        public void Scroll(float delta, bool playSound)
        {
            if (!m_Built || Mathf.Abs(delta) < AngleEpsilon)
                return;
            float target = Angle + delta;
            float overshoot = 0f;
            if (!unclamped && !IsAutoScrolling())
            {
                float minA = AngleEpsilon;
                float maxA = Mathf.Min(lastSegmentAllowed + 1, SegmentCount - segmentsShownBeyondEnd) * DegreesPerPage - AngleEpsilon;
                float lo = minA + softLimitLow;
                float hi = maxA - softLimitHigh;
                if (target < lo)
                {
                    float r = lo + (target - lo) * (1f - rubberStiffness);
                    overshoot = target - r;
                    target = r;
                }
                else if (target > hi)
                {
                    float r = hi + (target - hi) * (1f - rubberStiffness);
                    overshoot = target - r;
                    target = r;
                }
                if (target < minA)
                {
                    target = minA;
                    overshoot = 0f;
                }
                else if (target > maxA)
                {
                    target = maxA;
                    overshoot = 0f;
                }
            }
            SetDerived(target);
            LayOutSlots();
            LevelMapData data = LevelMapData.Instance;
            if (playSound && target != Angle && data != null && AudioManager.Exists())
            {
                if (delta > 0f)
                    AudioManager.Play(data.forwardScrollSound);
                else if (delta < 0f)
                    AudioManager.Play(data.backwardScrollSound);
            }
            Angle = target;
            if (overshoot != 0f && dragging)
                Angle = target + overshoot;
            float page = PagePosition;
            ForEachState(state => state.time = page);
            Animation backdropAnimation = backdrop != null ? backdrop.GetComponent<Animation>() : null;
            if (backdropAnimation != null)
            {
                float time = backdropFollowsFraction ? PageFraction : PagePosition;
                foreach (AnimationState state in backdropAnimation)
                    state.time = time;
            }
        }

        private void LayOutSlots()
        {
            int t = (int)PagePosition;
            SetSegment(t, 0, -PageAngle);
            SetSegment(t + 1, 1, DegreesPerPage - PageAngle);
            SetBackdrop(t);
        }

        private void SetDerived(float angle)
        {
            PagePosition = angle / DegreesPerPage;
            PageAngle = angle % DegreesPerPage;
            PageFraction = PageAngle / DegreesPerPage;
        }

        private void ForEachState(Action<AnimationState> apply)
        {
            if (mapAnimations == null)
                return;
            foreach (Animation a in mapAnimations)
                if (a != null)
                    foreach (AnimationState state in a)
                        apply(state);
        }

        public void SetSegment(int index, int slot, float angle)
        {
            Transform seg = slots[slot];
            bool beyond = index >= SegmentCount;
            int other = 1 - slot;
            if (slotSegments[slot] != index && seg != null)
            {
                int own = slotSegments[slot];
                if (Math.Abs(index - own) < 2)
                {
                    if (index < own)
                    {
                        // Back a page: this slot's segment becomes the other slot's.
                        ReleaseAndDestroy(slots[other]);
                        slots[other] = seg;
                        slotSegments[other] = own;
                        slots[slot] = null;
                        slotSegments[slot] = -1;
                    }
                    else
                    {
                        // On a page: the other slot's segment becomes this slot's.
                        ReleaseAndDestroy(seg);
                        seg = slots[other];
                        slots[slot] = seg;
                        slotSegments[slot] = slotSegments[other];
                        slots[other] = null;
                        slotSegments[other] = -1;
                    }
                }
                else
                {
                    ReleaseAndDestroy(seg);
                    slots[slot] = null;
                    slotSegments[slot] = -1;
                    seg = null;
                }
            }
            if (!beyond && slotSegments[slot] != index && index >= 0)
            {
                slotSegments[slot] = index;
                MapSegment def = segments[index];
                Transform instance = def != null && def.segmentPrefab != null ? (Transform)Object.Instantiate(def.segmentPrefab) : null;
                if (instance != null)
                {
                    instance.parent = transform;
                    Renderer r = instance.GetComponent<Renderer>();
                    if (def.overlayMaterialIndex != -1 && r != null && r.materials.Length > def.overlayMaterialIndex && def.overlayMaterialIndex >= 0)
                        r.materials[def.overlayMaterialIndex].renderQueue = OverlayRenderQueue;
                    slots[slot] = instance;
                    BuildSegmentNodes(def, instance);
                }
                else
                    Debug.LogError("Map segment " + index + " has no geometry prefab");
                seg = instance;
            }
            if (seg != null)
                seg.rotation = Quaternion.Euler(angle - angleOffset, 0f, 0f);
        }

        private void ReleaseAndDestroy(Transform seg)
        {
            if (seg == null)
                return;
            ReleaseSegmentContent(seg);
            Object.Destroy(seg.gameObject);
        }

        public void ReleaseSegmentContent(Transform segment)
        {
            foreach (Transform marker in new[] { currentMarker, currentExtra, gateMarker })
                if (marker != null)
                {
                    marker.parent = null;
                    marker.gameObject.SetActive(false);
                }
            RefreshNodeDecorations(segment);
            for (int i = nodes.Count - 1; i >= 0; i--)
            {
                Transform node = nodes[i];
                if (node == null || node.parent != segment)
                    continue;
                foreach (MapPlayerMarker m in node.GetComponentsInChildren<MapPlayerMarker>(true))
                {
                    m.transform.parent = null;
                    m.gameObject.SetActive(false);
                    if (!hiddenMarkers.Contains(m))
                        hiddenMarkers.Add(m);
                }
                nodeOfTransform.Remove(node);
                nodePool.Return(node.gameObject);
                nodes.RemoveAt(i);
            }
        }

        public void BuildSegmentNodes(MapSegment segment, Transform instance)
        {
            Collider collider = instance.GetComponent<Collider>();
            MapNode[] list = segment.nodes ?? new MapNode[0];
            for (int j = 0; j < list.Length; j++)
            {
                if (list[j] == null)
                    continue;
                Vector3 p = CylinderPoint(segment, list[j], instance, collider);
                Vector3 position;
                Quaternion rotation;
                RaycastHit hit;
                if (SurfaceHit(instance, collider, p, out hit))
                {
                    position = hit.point + hit.normal * surfaceLift;
                    rotation = Quaternion.LookRotation(-hit.normal, Vector3.forward);
                }
                else
                {
                    position = p;
                    rotation = Quaternion.identity;
                    Debug.LogWarning(MissedNodePrefix + j);
                }
                GameObject go = nodePool.Spawn();
                Transform node = go.transform;
                node.parent = instance;
                node.position = position;
                node.rotation = rotation;
                node.Rotate(0f, 0f, 180f, RelativeSpace.Local);
                node.localScale = Vector3.one;
                nodes.Add(node);
                nodeOfTransform[node] = list[j];
                MapLevelInfo info;
                int levelNumber = levelOfNode.TryGetValue(list[j], out info) ? info.levelNumber : -1;
                foreach (TextMesh c in node.GetComponentsInChildren<TextMesh>(true))
                    c.text = (levelNumber + 1).ToString();
                for (int k = hiddenMarkers.Count - 1; k >= 0; k--)
                {
                    MapPlayerMarker m = hiddenMarkers[k];
                    if (m == null || m.Record == null || m.Record.GetStage() != levelNumber)
                        continue;
                    hiddenMarkers.RemoveAt(k);
                    m.gameObject.SetActive(true);
                    ShowPlayerMarker(m.Record);
                }
            }
            SetCurrentLevel(ReachedLevel());
        }

        // A layout size of 0 on an axis would divide by it: that axis takes the default size.
        public Vector3 CylinderPoint(MapSegment segment, MapNode node, Transform instance, Collider collider)
        {
            int x = (int)node.layoutPosition.x, y = (int)node.layoutPosition.y;
            int w = (int)segment.layoutSize.x, h = (int)segment.layoutSize.y;
            if (w == 0)
                w = DefaultLayoutSize;
            if (h == 0)
                h = DefaultLayoutSize;
            Bounds bounds = new Bounds();
            if (collider != null)
                bounds = collider.bounds;
            else
            {
                MeshFilter filter = instance.GetComponent<MeshFilter>();
                if (filter != null && filter.sharedMesh != null)
                    bounds = filter.sharedMesh.bounds;
            }
            float radius = bounds.extents.z;
            float width = bounds.size.x;
            float a = (h / 2 - y / 2) * (2f * (float)Math.PI / h);
            Vector3 local = new Vector3(radius * Mathf.Cos(a), radius * Mathf.Sin(a), (w / 2 - x) * (width / w));
            return Quaternion.Euler(0f, 90f, 0f) * local;
        }

        public bool SurfaceHit(Transform instance, Collider collider, Vector3 p, out RaycastHit hit)
        {
            Vector3 d = (instance.position - p).normalized;
            Ray ray = new Ray(instance.position - d * ProjectionStart, d);
            if (collider != null)
                return collider.Raycast(ray, out hit, RayLength);
            return Physics.Raycast(ray, out hit, RayLength, 1 << instance.gameObject.layer);
        }

        public void SetBackdrop(int index)
        {
            if (index == backdropSegment)
                return;
            backdropSegment = index;
            MapSegment def = index >= 0 && index < SegmentCount ? segments[index] : null;
            if (def == null)
                return;
            if (backdrop == null || backdrop.Theme != def.backdropPrefab)
            {
                DestroyBackdrop();
                if (def.backdropPrefab != null && def.backdropPrefab.layoutPrefab != null)
                {
                    backdrop = ScreenLayout.Instantiate(def.backdropPrefab);
                    AppBootstrap boot = AppBootstrap.Instance;
                    float aspect = boot != null ? boot.AspectScale : 1f;
                    float clamped = boot != null ? boot.CappedAspectScale : 1f;
                    Rect reference = def.backdropPrefab.referenceRect;
                    backdrop.sizeFactor = new Vector2(1f, aspect);
                    backdrop.boardSize = new Vector2(reference.width, reference.height);
                    backdrop.offset = new Vector2(0f, (1f - clamped) * backdrop.boardSize.y);
                }
            }
            if (backdrop == null)
                return;
            Animation animation = backdrop.GetComponent<Animation>();
            if (def.backdropClip != null)
            {
                backdropFollowsFraction = def.backdropFollowsFraction;
                if (animation != null && animation.clip == def.backdropClip)
                    return;
                if (animation == null)
                    animation = backdrop.gameObject.AddComponent<Animation>();
                if (animation.clip != null)
                    animation.RemoveClip(animation.clip.name);
                animation.clip = def.backdropClip;
                animation.AddClip(def.backdropClip, def.backdropClip.name);
                foreach (AnimationState state in animation)
                    state.speed = 0f;
                animation.Play(def.backdropClip.name);
            }
            else if (animation != null)
                Object.Destroy(animation);
        }

        public void DestroyBackdrop()
        {
            if (backdrop != null)
                Object.Destroy(backdrop.gameObject);
            backdrop = null;
        }

        // Once every level is done the player's level is one past the last: the focus goes to
        // the last level's own page (its node is built there), and the fine turn is skipped when
        // the node is not built at all.
        public void FocusLevel(int level, bool animate)
        {
            if (!m_Built)
                return;
            if (animate && autoScrollLead != 0f)
            {
                autoScrolling = true;
                autoScrollRemaining = autoScrollLead;
                autoScrollTimer = autoScrollDelay;
                autoScrollRateNow = autoScrollRate;
                autoScrollStopNow = autoScrollStop;
            }
            else
            {
                autoScrolling = false;
                autoScrollRemaining = 0f;
            }
            LevelMapData data = LevelMapData.Instance;
            int segment, nodeIndex;
            if (!data.TryFindLevel(level, out segment, out nodeIndex))
            {
                level = data.TotalLevelCount - 1;
                if (!data.TryFindLevel(level, out segment, out nodeIndex))
                    segment = Mathf.Max(SegmentCount - segmentsShownBeyondEnd, 0);
            }
            ScrollTo(segment * DegreesPerPage - angleOffset);
            // A focus on the angle the drum already stands at (the first page at start) moves
            // nothing, and the slots would stay empty.
            if (slotSegments[0] == -1)
            {
                SetDerived(Angle);
                LayOutSlots();
            }
            Transform s = slots[0];
            Transform n = NodeForLevel(level);
            if (s == null || n == null)
            {
                Debug.LogWarning("The map's focus on level " + level + " finds no built node: no fine turn");
                return;
            }
            Vector3 u = n.position - s.position;
            u.x = 0f;
            Vector3 v = mapCamera.transform.position - s.position;
            v.x = 0f;
            Scroll(Vector3.Angle(v.normalized, u.normalized) - autoScrollRemaining, false);
        }

        // The approach factor is limited to 1: a long frame ends on the target instead of past it.
        public void UpdateAutoScroll()
        {
            if (!autoScrolling)
                return;
            if (autoScrollTimer > 0f)
            {
                autoScrollTimer -= Time.deltaTime;
                return;
            }
            float prev = autoScrollRemaining;
            float factor = Mathf.Min(autoScrollRateNow * Time.deltaTime, 1f);
            autoScrollRemaining += (0f - autoScrollRemaining) * factor;
            if (Mathf.Abs(autoScrollRemaining) < autoScrollStopNow)
            {
                // No last step, except for a frame long enough to end the whole approach: without
                // it the drum would stop the full remaining lead short of the level.
                if (factor >= 1f)
                    Scroll(prev, false);
                autoScrolling = false;
                autoScrollRemaining = 0f;
                return;
            }
            Scroll(prev - autoScrollRemaining, false);
        }

        public void ScrollToEnd()
        {
            unclamped = true;
            ScrollTo(SegmentCount * DegreesPerPage - DegreesPerPage - AngleEpsilon);
            unclamped = false;
        }

        // The map plays its scroll tween once, whatever style the scene gave it: a looping tween
        // would never end and the map would ignore every touch.
        public void ScrollBy(float amount, UITweenBase tween)
        {
            scrollTotal = scrollRemaining = amount;
            scrollTween = tween;
            if (tween == null)
                return;
            tween.playStyle = UITweenStyle.Once;
            tween.enabled = true;
            tween.ResetToStart();
            tween.PlayForward();
        }

        public void UpdateTweenScroll()
        {
            UITweenBase tween = scrollTween;
            if (ReferenceEquals(tween, null))
                return;
            if (tween == null || tween.Factor >= 1f || (!tween.enabled && tween.Factor > 0f))
            {
                // A tween that ran to its end turns the drum by the whole amount: the step of its
                // last frame is still to come.
                if (tween != null && tween.Factor >= 1f)
                    Scroll(scrollRemaining, false);
                scrollRemaining = 0f;
                scrollTween = null;
                return;
            }
            float e = tween.EasedValue(tween.Factor);
            float step = scrollRemaining - (scrollTotal - e * scrollTotal);
            Scroll(step, false);
            scrollRemaining -= step;
        }
    }
}
