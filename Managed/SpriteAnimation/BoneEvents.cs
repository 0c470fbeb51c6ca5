using System;
using VantuEngine;

namespace Glidebone
{
    // Reused for every user trigger of one component: a listener that keeps data copies it.
    public class UserTriggerEvent
    {
        public BoneAnimation sender;
        public string boneName = "";
        public string clipName = "";
        public Transform boneTransform;
        public Transform quadTransform;
        public string tag = "";
        public int clipIndex = -1;
        public int frame = -1;
        public float time = -1f;
        public float normalizedTime = -1f;
        public int boneIndex = -1;
    }

    // Phases of the collider events: 1 enter, 2 stay, 3 exit.
    public class ColliderTriggerEvent
    {
        public BoneAnimation sender;
        public string boneName = "";
        public Collider otherCollider;
        public string tag = "";
        public int type;
        public int boneIndex = -1;
        public Vector3 contactPoint;
    }

    public class CollisionEvent
    {
        public BoneAnimation sender;
        public string boneName = "";
        public Collision collision;
        public string tag = "";
        public int type;
        public int boneIndex = -1;
    }

    public delegate void UserTriggerCallback(UserTriggerEvent triggerEvent);
    public delegate void ColliderTriggerCallback(ColliderTriggerEvent triggerEvent);
    public delegate void CollisionCallback(CollisionEvent collisionEvent);

    // A collider on a bone's game object that reports its contacts to the bone's animation.
    public class BoneCollider : MonoBehaviour
    {
        public BoneAnimation owner;
        [NonSerialized] public BoneRecord bone;
        public Rigidbody body;
        public BoxCollider box;
        public SphereCollider sphere;
        public new string tag = "";

        public void Initialize(BoneAnimation owner, BoneRecord bone)
        {
            this.owner = owner;
            this.bone = bone;
            body = GetComponent<Rigidbody>();
            box = GetComponent<BoxCollider>();
            sphere = GetComponent<SphereCollider>();
        }

        // A body that only follows the bone: a new one is kinematic and ignores gravity; one the
        // object already has is left as it is.
        private void PrepareBody()
        {
            body = GetComponent<Rigidbody>();
            if (body == null)
            {
                body = gameObject.AddComponent<Rigidbody>();
                body.isKinematic = true;
                body.useGravity = false;
            }
        }

        // Prepares a bone object: a body and a disabled trigger box when missing.
        public void CreateBoxCollider()
        {
            PrepareBody();
            box = GetComponent<BoxCollider>();
            if (box == null)
            {
                box = gameObject.AddComponent<BoxCollider>();
                box.isTrigger = true;
                box.enabled = false;
            }
        }

        public void CreateSphereCollider()
        {
            PrepareBody();
            sphere = GetComponent<SphereCollider>();
            if (sphere == null)
            {
                sphere = gameObject.AddComponent<SphereCollider>();
                sphere.isTrigger = true;
                sphere.enabled = false;
            }
        }

        public void SetBox(Vector3 center, Vector3 size, string tag)
        {
            this.tag = tag;
            if (box == null)
                return;
            box.enabled = true;
            box.center = center;
            box.size = size;
        }

        public void DisableBox()
        {
            if (box == null)
                return;
            box.enabled = false;
            box.center = Vector3.zero;
            box.size = Vector3.zero;
        }

        public void SetSphere(Vector3 center, float radius, string tag)
        {
            this.tag = tag;
            if (sphere == null)
                return;
            sphere.enabled = true;
            sphere.center = center;
            sphere.radius = radius;
        }

        public void DisableSphere()
        {
            if (sphere == null)
                return;
            sphere.enabled = false;
            sphere.center = Vector3.zero;
            sphere.radius = 0f;
        }

        public void SetIsTrigger(bool value)
        {
            if (box != null)
                box.isTrigger = value;
            if (sphere != null)
                sphere.isTrigger = value;
        }

        private void Trigger(int phase, Collider other)
        {
            if (owner != null && bone != null)
                owner.RaiseColliderTrigger(phase, bone, other, tag);
        }

        private void Collide(int phase, Collision collision)
        {
            if (owner != null && bone != null)
                owner.RaiseCollision(phase, bone, collision, tag);
        }

        private void OnTriggerEnter(Collider other) { Trigger(1, other); }
        private void OnTriggerStay(Collider other) { Trigger(2, other); }
        private void OnTriggerExit(Collider other) { Trigger(3, other); }
        private void OnCollisionEnter(Collision collision) { Collide(1, collision); }
        private void OnCollisionStay(Collision collision) { Collide(2, collision); }
        private void OnCollisionExit(Collision collision) { Collide(3, collision); }
    }
}
