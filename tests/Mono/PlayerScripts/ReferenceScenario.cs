using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    [System.Serializable]
    public class NestedReferences
    {
        public GameObject target;
        public Sprite[] sprites;
    }

    // Fields that the content wires to objects of the scene and of the shared assets, alone, in
    // arrays, in a list and in nested classes, and a prefab that no scene places: at Start each
    // must be the object the content names, and a copy of the prefab must refer to its own parts.
    public class ReferenceScenario : MonoBehaviour
    {
        public GameObject board;
        public Transform boardTransform;
        public LevelSource level;
        public MonoBehaviour anyScript;
        public Material material;
        public Sprite sprite;
        public Texture2D texture;
        public AudioClip clip;
        public Object anything;
        public GameObject[] objects;
        public List<Transform> transforms;
        public NestedReferences nested;
        public NestedReferences[] nestedArray;
        public GameObject missing;
        public GameObject prefab;

        private string m_Failure;

        private void Expect(bool condition, string what)
        {
            if (!condition && m_Failure == null)
                m_Failure = what;
        }

        void Start()
        {
            GameObject boardFound = GameObject.Find("Board");
            GameObject character = GameObject.Find("Sample Character");
            Expect(board != null && board == boardFound && board.name == "Board", "board");
            Expect(boardTransform != null && boardTransform == boardFound.transform, "boardTransform");
            Expect(level != null && level == boardFound.GetComponent<LevelSource>(), "level");
            Expect(anyScript != null && anyScript == boardFound.GetComponent<LevelSource>(), "anyScript");
            Expect(material != null && material.name == "Board", "material");
            Expect(sprite != null && sprite.name == "cell", "sprite");
            Expect(texture != null && texture.name == "Board Atlas", "texture");
            Expect(clip != null && clip.name == "Chime", "clip");
            Expect(anything is Sprite && anything.name == "backdrop", "anything");
            Expect(objects != null && objects.Length == 2 && objects[0] == boardFound &&
                   objects[1] == GameObject.Find("Backdrop"), "objects");
            Expect(transforms != null && transforms.Count == 2 && transforms[0] == boardFound.transform &&
                   transforms[1] == character.transform, "transforms");
            Expect(nested != null && nested.target == character && nested.sprites.Length == 2 &&
                   nested.sprites[0] == sprite && nested.sprites[1] == anything, "nested");
            Expect(nestedArray != null && nestedArray.Length == 1 && nestedArray[0].target == boardFound &&
                   nestedArray[0].sprites.Length == 0, "nestedArray");
            Expect(missing == null, "missing");
            CheckPrefab();
            Debug.Log("ReferenceScenario: " + (m_Failure == null ? "references as expected" : "FAIL " + m_Failure));
        }

        private void CheckPrefab()
        {
            Expect(prefab != null && prefab.name == "Prefab Root", "prefab");
            if (prefab == null)
                return;
            Expect(GameObject.Find("Prefab Root") == null, "the prefab is not in the scene");
            GameObject copy = (GameObject)Instantiate(prefab);
            PrefabPart part = copy.GetComponent<PrefabPart>();
            PrefabPart original = prefab.GetComponent<PrefabPart>();
            Expect(part != null && original != null, "the prefab's part");
            if (part == null || original == null)
                return;
            Expect(original.root == prefab && original.child == prefab.transform.GetChild(0), "the prefab's links");
            Expect(part.root == copy, "the copy's root");
            Expect(copy.transform.childCount == 1 && part.child == copy.transform.GetChild(0) &&
                   part.child != original.child, "the copy's child");
            Expect(part.self == part, "the copy's own component");
            Expect(part.material == material, "the copy's material");
            Expect(GameObject.Find("Prefab Root(Clone)") == copy, "the copy is in the scene");
        }
    }

    public class PrefabPart : MonoBehaviour
    {
        public Transform child;
        public GameObject root;
        public Material material;
        public PrefabPart self;
    }
}
