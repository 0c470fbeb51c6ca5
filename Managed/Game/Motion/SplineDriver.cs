using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // One timed control point of a spline motion.
    public class SplineNode
    {
        public Vector3 point;
        public Quaternion rotation;
        public Vector3 scale;
        public float time;
        public Vector2 easeIO;

        public SplineNode(Vector3 point, Quaternion rotation, Vector3 scale, float time, Vector2 easeIO)
        {
            this.point = point;
            this.rotation = rotation;
            this.scale = scale;
            this.time = time;
            this.easeIO = easeIO;
        }

        public SplineNode(SplineNode other)
        {
            point = other.point;
            rotation = other.rotation;
            scale = other.scale;
            time = other.time;
            easeIO = other.easeIO;
        }
    }

    // Moves its transform through timed control points: positions and scales on a Catmull-Rom
    // cubic, rotations on a squad curve, each segment's time eased; once (stopping on the last
    // point and calling back) or in a loop. A segment runs from node i to node i + 1 and is
    // shaped by nodes i - 1 and i + 2, so the first and the last entries are control points only.
    public class SplineDriver : MonoBehaviour
    {
        public List<SplineNode> nodes = new List<SplineNode>();
        public string state = "";
        public Action onEnd;
        public int endPointsMode;
        public bool applyRotation;
        public bool applyScale;
        public Vector3 startScale;
        public float currentTime;
        public int currentIndex = 1;

        public const string StateReset = "Reset";
        public const string StateOnce = "Once";
        public const string StateLoop = "Loop";
        public const string StateStopped = "Stopped";

        public const string StartError = "The spline motion can only start from the reset state.";
        public const string AddPointError = "Points can only be added to a spline motion in the reset state.";
        public const string ModeError = "The end points of a spline motion can only be set in the reset state.";
        public const string TooFewPointsError = "The spline motion has too few points.";

        void Awake()
        {
            Reset();
        }

        public void Reset()
        {
            nodes.Clear();
            state = StateReset;
            currentIndex = 1;
            currentTime = 0f;
            applyRotation = false;
            applyScale = false;
            endPointsMode = 0;
        }

        public void AddPoint(Vector3 point, Quaternion rotation, Vector3 scale, float time, Vector2 easeIO)
        {
            if (state != StateReset)
                throw new InvalidOperationException(AddPointError);
            nodes.Add(new SplineNode(point, rotation, scale, time, easeIO));
        }

        public void SetExplicitEndPoints()
        {
            if (state != StateReset)
                throw new InvalidOperationException(ModeError);
            endPointsMode = 2;
        }

        // Closes the path back to its first point at the joining time. The control points cross
        // over: the one in front lies along the end direction at the first segment's length, the
        // one at the end along the initial direction at the last segment's length, so the curve
        // passes the joining point with one tangent direction.
        public void SetAutoClose(float joiningPointTime)
        {
            if (state != StateReset)
                throw new InvalidOperationException(ModeError);
            // Closing needs a first point to copy; with none there is nothing to close, and
            // the error leaves the driver as it was rather than failing half-way.
            if (nodes.Count < 1)
                throw new InvalidOperationException(TooFewPointsError);
            endPointsMode = 1;
            SplineNode joining = new SplineNode(nodes[0]);
            joining.time = joiningPointTime;
            nodes.Add(joining);
            int count = nodes.Count;
            Vector3 initialDirection = (nodes[1].point - nodes[0].point).normalized;
            Vector3 endDirection = (nodes[count - 2].point - nodes[count - 1].point).normalized;
            float firstLength = (nodes[1].point - nodes[0].point).magnitude;
            float lastLength = (nodes[count - 2].point - nodes[count - 1].point).magnitude;
            SplineNode front = new SplineNode(nodes[0]);
            front.point = nodes[0].point + endDirection * firstLength;
            SplineNode back = new SplineNode(nodes[count - 1]);
            back.point = nodes[0].point + initialDirection * lastLength;
            nodes.Insert(0, front);
            nodes.Add(back);
        }

        public void StartInterpolation(Action onEnd, bool applyRotation, bool applyScale, int wrapMode)
        {
            if (state != StateReset)
                throw new InvalidOperationException(StartError);
            if (nodes.Count < 2 || (endPointsMode == 2 && nodes.Count < 4))
                throw new InvalidOperationException(TooFewPointsError);
            state = wrapMode == 0 ? StateOnce : StateLoop;
            this.applyRotation = applyRotation;
            this.applyScale = applyScale;
            startScale = transform.localScale;
            this.onEnd = onEnd;
            SetupInterpolation();
        }

        private void SetupInterpolation()
        {
            if (applyRotation)
                for (int i = 1; i < nodes.Count; i++)
                    if (Quaternion.Dot(nodes[i].rotation, nodes[i - 1].rotation) < 0f)
                    {
                        Quaternion r = nodes[i].rotation;
                        nodes[i].rotation = new Quaternion(-r.x, -r.y, -r.z, -r.w);
                    }
            if (endPointsMode == 0)
            {
                nodes.Insert(0, nodes[0]);
                nodes.Add(nodes[nodes.Count - 1]);
            }
        }

        void Update()
        {
            if (state == StateReset || state == StateStopped || state == "" || nodes.Count < 4)
                return;
            int count = nodes.Count;
            currentTime += Time.deltaTime;
            if (currentTime >= nodes[currentIndex + 1].time)
            {
                if (currentIndex < count - 3)
                {
                    currentIndex += 1;
                }
                else if (state == StateOnce)
                {
                    state = StateStopped;
                    SplineNode last = nodes[count - 2];
                    transform.position = last.point;
                    if (applyRotation)
                        transform.rotation = last.rotation;
                    if (applyScale)
                        transform.localScale = Vector3.Scale(last.scale, startScale);
                    if (onEnd != null)
                        onEnd();
                }
                else
                {
                    currentIndex = 1;
                    currentTime = 0f;
                }
                if (nodes.Count > currentIndex + 1 && nodes[currentIndex + 1].time < currentTime)
                    currentTime = nodes[currentIndex + 1].time - 0.0001f;
            }
            if (state == StateStopped || nodes.Count < 4)
                return;
            float param = SegmentParameter(currentIndex, currentTime);
            transform.position = GetHermitePosition(currentIndex, param);
            if (applyRotation)
                transform.rotation = GetSquad(currentIndex, param);
            if (applyScale)
                transform.localScale = Vector3.Scale(GetHermiteScale(currentIndex, param), startScale);
        }

        // The eased parameter of a time in segment i. A segment of no length is placed at its end
        // without the ease: at 1 an ease whose second key is 1 (the linear ease) divides 0 by 0.
        private float SegmentParameter(int i, float time)
        {
            float length = nodes[i + 1].time - nodes[i].time;
            if (!(length > 0f))
                return 1f;
            return SplineMath.Ease((time - nodes[i].time) / length, nodes[i].easeIO.x, nodes[i].easeIO.y);
        }

        public Vector3 GetHermiteAtTime(float time)
        {
            int count = nodes.Count;
            // Below two nodes there is no node count - 2 to read the last time from.
            if (count >= 2 && time >= nodes[count - 2].time)
                return nodes[count - 2].point;
            // Below four nodes no segment has the neighbours its curve reads, and the search
            // below would end on a segment before the first node (an index out of range). The
            // driver does not move then (Update leaves its transform alone), so it is where its
            // transform stands.
            if (count < 4)
                return transform.position;
            int c = count - 2;
            for (int k = 1; k <= count - 3; k++)
                if (time < nodes[k].time)
                {
                    c = k;
                    break;
                }
            int i = c - 1;
            // A time before the first point ends on segment 0, whose curve would read node -1 (an
            // index out of range). The motion has not started then: it is on its first point
            // (segment 1 at a negative parameter would extrapolate, or be NaN under an ease that
            // starts at 0).
            if (i < 1)
                return nodes[1].point;
            return GetHermitePosition(i, SegmentParameter(i, time));
        }

        public Vector3 GetHermitePosition(int index, float t)
        {
            return HermiteInternal(nodes[index - 1].point, nodes[index].point, nodes[index + 1].point,
                                   nodes[index + 2].point, t);
        }

        public Vector3 GetHermiteScale(int index, float t)
        {
            return HermiteInternal(nodes[index - 1].scale, nodes[index].scale, nodes[index + 1].scale,
                                   nodes[index + 2].scale, t);
        }

        public Quaternion GetSquad(int index, float t)
        {
            Quaternion q0 = nodes[index - 1].rotation, q1 = nodes[index].rotation;
            Quaternion q2 = nodes[index + 1].rotation, q3 = nodes[index + 2].rotation;
            Quaternion t1 = SplineMath.SquadIntermediate(q0, q1, q2);
            Quaternion t2 = SplineMath.SquadIntermediate(q1, q2, q3);
            return SplineMath.Squad(t, q1, q2, t1, t2);
        }

        public Vector3 HermiteInternal(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
        {
            float t2 = t * t, t3 = t2 * t;
            Vector3 tangent1 = (p2 - p0) * 0.5f;
            Vector3 tangent2 = (p3 - p1) * 0.5f;
            float b1 = 2f * t3 - 3f * t2 + 1f;
            float b2 = -2f * t3 + 3f * t2;
            float b3 = t3 - 2f * t2 + t;
            float b4 = t3 - t2;
            return p1 * b1 + p2 * b2 + tangent1 * b3 + tangent2 * b4;
        }
    }
}
