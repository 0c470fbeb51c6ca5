using Glidebone;
using VantuEngine;

namespace Game
{
    // Links a character's bone animation to its scene objects when the scene loads. The content
    // builder stores the animation's bone names, quads, clips and colours, but not references from
    // script fields to other objects, so the bones' transforms (each bone's quad is its child
    // named "<bone> quad") and the renderer's materials are looked up here, and the animation is
    // set up again with them.
    public class CharacterRig : MonoBehaviour
    {
        private void Awake()
        {
            BoneAnimation animation = GetComponent<BoneAnimation>();
            SkinnedMeshRenderer skin = GetComponent<SkinnedMeshRenderer>();
            if (animation == null || skin == null || animation.bones == null)
            {
                Debug.LogError("CharacterRig on " + name + " needs a bone animation and a skinned mesh renderer");
                return;
            }
            foreach (BoneRecord bone in animation.bones)
            {
                Transform found = Find(transform, bone.boneName);
                if (found == null)
                {
                    Debug.LogError("CharacterRig: no bone object named " + bone.boneName + " under " + name);
                    return;
                }
                bone.boneTransform = found;
                bone.gameObject = found.gameObject;
                bone.quadTransform = found.Find(bone.boneName + " quad");
            }
            animation.skinnedRenderer = skin;
            animation.materials = skin.sharedMaterials;
            animation.Setup();
        }

        private static Transform Find(Transform under, string childName)
        {
            foreach (Transform child in under)
            {
                if (child.name == childName)
                    return child;
                Transform deeper = Find(child, childName);
                if (deeper != null)
                    return deeper;
            }
            return null;
        }
    }
}
