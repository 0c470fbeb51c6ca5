using System.Collections;

namespace VantuEngine
{
    // The children of a transform in order. The count is read again on every step, so children
    // added or removed meanwhile change where it stops.
    public sealed class TransformChildEnumerator : IEnumerator
    {
        private Transform owner;
        private int index = -1;

        public TransformChildEnumerator(Transform owner)
        {
            this.owner = owner;
        }

        // Out of range (before the first step, after the last) raises "Transform child out of
        // bounds".
        public object Current
        {
            get { return owner.GetChild(index); }
        }

        public bool MoveNext()
        {
            int childCount = owner.childCount;
            return ++index < childCount;
        }

        public void Reset()
        {
            index = -1;
        }
    }
}
