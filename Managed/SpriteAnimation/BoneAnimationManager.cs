using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // Runs the per-frame colour pass of every enabled bone animation, from one object of the scene.
    public class BoneAnimationManager : MonoBehaviour
    {
        public const string ObjectName = "BoneAnimationManager";

        private static BoneAnimationManager instance;
        public List<BoneAnimation> animations;

        public static bool HasInstance { get { return instance != null; } }

        public static BoneAnimationManager Instance
        {
            get
            {
                if (instance != null)
                    return instance;
                GameObject host = GameObject.Find(ObjectName);
                if (host == null)
                {
                    host = new GameObject(ObjectName);
                    host.transform.localPosition = new Vector3(0f, 0f, 0f);
                    host.transform.localRotation = Quaternion.identity;
                    host.transform.localScale = new Vector3(1f, 1f, 1f);
                    instance = host.AddComponent<BoneAnimationManager>();
                }
                else
                {
                    instance = host.GetComponent<BoneAnimationManager>() ?? host.AddComponent<BoneAnimationManager>();
                }
                if (instance.animations == null)
                    instance.animations = new List<BoneAnimation>();
                else
                    instance.animations.Clear();
                return instance;
            }
        }

        public int Count { get { return animations != null ? animations.Count : 0; } }

        public void Register(BoneAnimation animation)
        {
            if (animations == null)
                animations = new List<BoneAnimation>();
            if (!animations.Contains(animation))
                animations.Add(animation);
        }

        public void Unregister(BoneAnimation animation)
        {
            if (animations != null)
                animations.Remove(animation);
        }

        // The colours follow the clips, which the engine's animation advances before late update.
        private void LateUpdate()
        {
            UpdateAll();
        }

        public void UpdateAll()
        {
            if (animations == null)
                return;
            for (int i = 0; i < animations.Count; i++)
                animations[i].UpdateColors();
        }

        private void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }
    }
}
