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
        public Collider2D otherCollider;
        public string tag = "";
        public int type;
        public int boneIndex = -1;
        public Vector3 contactPoint;
    }

    public class CollisionEvent
    {
        public BoneAnimation sender;
        public string boneName = "";
        public Collision2D collision;
        public string tag = "";
        public int type;
        public int boneIndex = -1;
    }

    public delegate void UserTriggerCallback(UserTriggerEvent triggerEvent);
    public delegate void ColliderTriggerCallback(ColliderTriggerEvent triggerEvent);
    public delegate void CollisionCallback(CollisionEvent collisionEvent);

    // A collider on a bone's game object that reports its contacts to the bone's animation. The
    // bone colliders are the engine's 2D ones: a box, and a circle in place of a sphere.
    public class BoneCollider : MonoBehaviour
    {
        public BoneAnimation owner;
        [NonSerialized] public BoneRecord bone;
        public Rigidbody2D body;
        public BoxCollider2D box;
        public CircleCollider2D sphere;
        public new string tag = "";

        public void Initialize(BoneAnimation owner, BoneRecord bone)
        {
            this.owner = owner;
            this.bone = bone;
            body = GetComponent<Rigidbody2D>();
            box = GetComponent<BoxCollider2D>();
            sphere = GetComponent<CircleCollider2D>();
        }

        // Prepares a bone object: a body and a disabled trigger box when missing.
        public void CreateBoxCollider()
        {
            body = GetComponent<Rigidbody2D>() ?? gameObject.AddComponent<Rigidbody2D>();
            box = GetComponent<BoxCollider2D>();
            if (box == null)
            {
                box = gameObject.AddComponent<BoxCollider2D>();
                box.isTrigger = true;
                box.enabled = false;
            }
        }

        public void CreateSphereCollider()
        {
            body = GetComponent<Rigidbody2D>() ?? gameObject.AddComponent<Rigidbody2D>();
            sphere = GetComponent<CircleCollider2D>();
            if (sphere == null)
            {
                sphere = gameObject.AddComponent<CircleCollider2D>();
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
            box.center = new Vector2(center.x, center.y);
            box.size = new Vector2(size.x, size.y);
        }

        public void DisableBox()
        {
            if (box == null)
                return;
            box.enabled = false;
            box.center = new Vector2(0f, 0f);
            box.size = new Vector2(0f, 0f);
        }

        // The circle's centre and radius cannot be set from scripts yet: only its switch is.
        public void SetSphere(Vector3 center, float radius, string tag)
        {
            this.tag = tag;
            if (sphere != null)
                sphere.enabled = true;
        }

        public void DisableSphere()
        {
            if (sphere != null)
                sphere.enabled = false;
        }

        public void SetIsTrigger(bool value)
        {
            if (box != null)
                box.isTrigger = value;
            if (sphere != null)
                sphere.isTrigger = value;
        }

        private void Trigger(int phase, Collider2D other)
        {
            if (owner != null && bone != null)
                owner.RaiseColliderTrigger(phase, bone, other, tag);
        }

        private void Collide(int phase, Collision2D collision)
        {
            if (owner != null && bone != null)
                owner.RaiseCollision(phase, bone, collision, tag);
        }

        private void OnTriggerEnter2D(Collider2D other) { Trigger(1, other); }
        private void OnTriggerStay2D(Collider2D other) { Trigger(2, other); }
        private void OnTriggerExit2D(Collider2D other) { Trigger(3, other); }
        private void OnCollisionEnter2D(Collision2D collision) { Collide(1, collision); }
        private void OnCollisionStay2D(Collision2D collision) { Collide(2, collision); }
        private void OnCollisionExit2D(Collision2D collision) { Collide(3, collision); }
    }
}
