using VantuEngine;

namespace Game
{
    // The records the gesture hub's events carry. A recognizer builds a new one for every event
    // and never changes it afterwards, so a handler may keep it. Positions are screen pixels
    // (origin bottom left), times real seconds, angles degrees.
    public class Tap
    {
        public Vector2[] positions;
        public int[] fingerIds;
        public Vector2 startPosition;
        public Vector2 position;
        public int tapCount;
        public int fingerCount;
        public bool isMouse;
        public int fingerId;

        public Tap(Vector2 position) : this(position, position, 1, 0, false) {}
        public Tap(Vector2 position, int tapCount) : this(position, position, tapCount, 0, false) {}
        public Tap(Vector2 position, int tapCount, int fingerId) : this(position, position, tapCount, fingerId, false) {}

        public Tap(Vector2 startPosition, Vector2 position, int tapCount, int fingerId)
            : this(startPosition, position, tapCount, fingerId, false)
        {
        }

        public Tap(Vector2 position, int tapCount, int fingerId, bool isMouse)
            : this(position, position, tapCount, fingerId, isMouse)
        {
        }

        public Tap(Vector2 startPosition, Vector2 position, int tapCount, int fingerId, bool isMouse)
        {
            this.startPosition = startPosition;
            this.position = position;
            this.tapCount = tapCount;
            this.fingerId = fingerId;
            this.isMouse = isMouse;
            fingerCount = 1;
            positions = new Vector2[] { position };
            fingerIds = new int[] { fingerId };
        }

        // Several fingers: the position is the mean of theirs; the finger count is as given.
        public Tap(int tapCount, int fingerCount, Vector2[] positions, int[] fingerIds)
        {
            this.tapCount = tapCount;
            this.fingerCount = fingerCount;
            this.positions = positions;
            this.fingerIds = fingerIds;
            position = GestureManager.Mean(positions);
        }
    }

    public class ChargedInfo
    {
        public Vector2[] positions;
        public int[] fingerIds;
        public float chargeAmount;
        public Vector2 position;
        public int fingerCount;
        public bool isMouse;
        public int fingerId;

        public ChargedInfo(Vector2 position, float chargeAmount) : this(position, chargeAmount, 0, false) {}

        public ChargedInfo(Vector2 position, float chargeAmount, int fingerId, bool isMouse)
        {
            this.position = position;
            this.chargeAmount = chargeAmount;
            this.fingerId = fingerId;
            this.isMouse = isMouse;
            fingerCount = 1;
            positions = new Vector2[] { position };
            fingerIds = new int[] { fingerId };
        }

        public ChargedInfo(Vector2 position, Vector2[] positions, float chargeAmount, int[] fingerIds)
        {
            this.position = position;
            this.positions = positions;
            this.chargeAmount = chargeAmount;
            this.fingerIds = fingerIds;
            fingerCount = fingerIds != null ? fingerIds.Length : 0;
        }
    }

    public class DragInfo
    {
        public Vector2 position;
        public Vector2 delta;
        public int fingerCount;
        public bool isFlick;
        public bool isMouse;
        public int fingerId;

        public DragInfo(Vector2 position, Vector2 delta, int fingerCount) : this(position, delta, fingerCount, 0, false, false) {}

        public DragInfo(Vector2 position, Vector2 delta, int fingerCount, bool isFlick)
            : this(position, delta, fingerCount, 0, isFlick, false)
        {
        }

        public DragInfo(Vector2 position, Vector2 delta, int fingerCount, int fingerId, bool isMouse)
            : this(position, delta, fingerCount, fingerId, false, isMouse)
        {
        }

        public DragInfo(Vector2 position, Vector2 delta, int fingerCount, int fingerId, bool isFlick, bool isMouse)
        {
            this.position = position;
            this.delta = delta;
            this.fingerCount = fingerCount;
            this.fingerId = fingerId;
            this.isFlick = isFlick;
            this.isMouse = isMouse;
        }
    }

    public class SwipeInfo
    {
        public Vector2 startPosition;
        public Vector2 endPosition;
        public Vector2 delta;
        public float angle;
        public float duration;
        public float speed;
        public int fingerId;
        public bool isMouse;

        public SwipeInfo(Vector2 startPosition, Vector2 endPosition, Vector2 delta, float startTime, int fingerId,
                         bool isMouse)
        {
            this.startPosition = startPosition;
            this.endPosition = endPosition;
            this.delta = delta;
            this.fingerId = fingerId;
            this.isMouse = isMouse;
            angle = GestureManager.VectorToAngle(delta);
            duration = Time.realtimeSinceStartup - startTime;
            speed = delta.magnitude / duration;
        }

        public float length
        {
            get { return (endPosition - startPosition).magnitude; }
        }
    }

    public class PinchInfo
    {
        public float delta;
        public Vector2 firstPosition;
        public Vector2 secondPosition;

        public PinchInfo(float delta, Vector2 firstPosition, Vector2 secondPosition)
        {
            this.delta = delta;
            this.firstPosition = firstPosition;
            this.secondPosition = secondPosition;
        }
    }

    public class RotateInfo
    {
        public float delta;
        public Vector2 firstPosition;
        public Vector2 secondPosition;

        public RotateInfo(float delta, Vector2 firstPosition, Vector2 secondPosition)
        {
            this.delta = delta;
            this.firstPosition = firstPosition;
            this.secondPosition = secondPosition;
        }
    }
}
