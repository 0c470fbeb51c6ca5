using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // Watches exactly two touches: fingers moving against each other along the line that joins
    // them pinch, across it they turn. A turn is reported raw or smoothed over the last frames.
    public class PinchRotateRecognizer : MonoBehaviour
    {
        public List<float> samples = new List<float>();
        public float[] weights = new float[0];
        public Vector2 startPosition1;
        public Vector2 startPosition2;
        public Vector2 startDirection;
        public bool waitingForStart = true;
        public int ringIndex;
        public float lastAngle;
        public Vector2 lastPosition1;
        public Vector2 lastPosition2;
        public int smoothingWindow = 5;
        public int smoothingMode;
        public float weightTotal;

        // A window below one sample would leave nothing to average.
        private int Window
        {
            get { return smoothingWindow < 1 ? 1 : smoothingWindow; }
        }

        void Start()
        {
            samples = new List<float>();
        }

        void Update()
        {
            if (Input.touchCount != 2)
            {
                if (!waitingForStart)
                {
                    waitingForStart = true;
                    if (smoothingMode != 0)
                    {
                        samples = new List<float>();
                        // The next sample takes the first slot of the new list.
                        ringIndex = 0;
                    }
                }
                return;
            }
            Touch first = Input.GetTouch(0), second = Input.GetTouch(1);
            Vector2 p1 = first.position, p2 = second.position;
            Vector2 d1 = p1 - lastPosition1, d2 = p2 - lastPosition2;
            if (waitingForStart)
            {
                waitingForStart = false;
                startPosition1 = p1;
                startPosition2 = p2;
                startDirection = (p1 - p2).normalized;
                lastAngle = GestureManager.VectorToAngle(p1 - p2);
            }
            if (first.phase == TouchPhase.Moved && second.phase == TouchPhase.Moved && Vector2.Dot(d1, d2) < 0f)
            {
                float a = Vector2.Dot((p1 - startPosition1).normalized, startDirection);
                float b = Vector2.Dot((p2 - startPosition2).normalized, startDirection);
                if (a >= 0.7f || b >= 0.7f)
                {
                    float delta = (lastPosition1 - lastPosition2).magnitude - (p1 - p2).magnitude;
                    if (Mathf.Abs(delta) > 0.5f)
                        GestureManager.RaisePinch(new PinchInfo(delta, p1, p2));
                }
                else
                {
                    float angle = GestureManager.VectorToAngle(p1 - p2);
                    float turn = lastAngle - angle;
                    while (turn > 180f)
                        turn -= 360f;
                    while (turn <= -180f)
                        turn += 360f;
                    if (smoothingMode == 0)
                    {
                        GestureManager.RaiseRotate(new RotateInfo(turn, p1, p2));
                    }
                    else
                    {
                        if (turn != 0f)
                            AddSample(turn);
                        float smoothed = GetSmoothedRotation();
                        if (smoothed != 0f)
                            GestureManager.RaiseRotate(new RotateInfo(smoothed, p1, p2));
                    }
                    lastAngle = angle;
                }
            }
            lastPosition1 = p1;
            lastPosition2 = p2;
        }

        public void AddSample(float value)
        {
            int window = Window;
            if (samples.Count < window)
            {
                samples.Add(value);
                ringIndex = samples.Count < window ? samples.Count : 0;
                return;
            }
            // The index is a public field: one set past the end would overwrite nothing but throw.
            if (ringIndex >= samples.Count)
                ringIndex = 0;
            samples[ringIndex] = value;
            ringIndex = (ringIndex + 1) % samples.Count;
        }

        public float GetSmoothedRotation()
        {
            if (samples.Count == 0)
                return 0f;
            if (smoothingMode == 1)
            {
                float sum = 0f;
                foreach (float s in samples)
                    sum += s;
                return sum / samples.Count;
            }
            if (smoothingMode != 2)
                return 0f;
            int window = Window;
            if (weights == null || weights.Length != window)
                BuildWeights(window);
            float total = 0f;
            int k = 0;
            int from = ringIndex < samples.Count ? ringIndex : 0;
            for (int i = from; i < samples.Count; i++)
                total += samples[i] * weights[k++];
            for (int i = 0; i < from; i++)
                total += samples[i] * weights[k++];
            return total / weightTotal;
        }

        public void BuildWeights(int n)
        {
            // 1 to n holds nothing for a negative n too, where the array size would throw.
            if (n < 0)
                n = 0;
            weights = new float[n];
            weightTotal = 0f;
            for (int i = 0; i < n; i++)
            {
                weights[i] = i + 1;
                weightTotal += weights[i];
            }
        }
    }
}
