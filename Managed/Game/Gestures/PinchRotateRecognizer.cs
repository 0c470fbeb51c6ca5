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
            // A window lowered while more samples are kept (the field is set from the inspector
            // or a script at any time): the ring would stay longer than the window and its
            // weights, and the weighted walk would read past them and throw every frame of the
            // turn. The oldest samples beyond the window are dropped first, so the ring holds
            // what the window says and a steady window gives the same results.
            if (samples.Count > window)
                DropOldestBeyond(window);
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
            // Oldest to newest: from ringIndex to the end, then from 0. After the window was
            // lowered and before the next sample trims the ring, more samples than weights are
            // kept: only the newest `window` of them are weighed, so that no weight past the
            // end is read (that would throw).
            float total = 0f;
            int count = samples.Count;
            int from = ringIndex < count ? ringIndex : 0;
            int skip = count > window ? count - window : 0;
            for (int k = skip; k < count; k++)
                total += samples[(from + k) % count] * weights[k - skip];
            return total / weightTotal;
        }

        // Keeps the newest `window` samples, oldest first, so that the next sample overwrites
        // the oldest at slot 0.
        private void DropOldestBeyond(int window)
        {
            int count = samples.Count;
            int from = ringIndex < count ? ringIndex : 0;
            List<float> kept = new List<float>(window);
            for (int k = count - window; k < count; k++)
                kept.Add(samples[(from + k) % count]);
            samples.Clear();
            samples.AddRange(kept);
            ringIndex = 0;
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
