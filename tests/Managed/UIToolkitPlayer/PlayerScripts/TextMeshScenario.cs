using Kerno;
using VantuEngine;

namespace Game
{
    // Places distance-field texts of the default content's font on a 256-pixel screen under an
    // orthographic camera, one unit a pixel, the origin at the centre: a white "I" at (-64, 64); one
    // with a red outline at (64, 64); one behind a green depth-writing quad at (-64, -64); and one
    // drawn as an overlay behind another such quad at (64, -64); and a slash twice as large in the
    // middle, whose slanted stroke shows how smoothly its edge runs. It logs each glyph's quad.
    public class TextMeshScenario : MonoBehaviour
    {
        private const int Layer = 28;
        private KernoText[] texts = new KernoText[5];
        private bool reported;

        private static string OpaqueShader()
        {
            return "Shader \"Test/Opaque Green\" { SubShader { Pass { Cull Off ZWrite On ZTest LEqual Program \"vp\" {\n" +
                   "SubProgram \"gles \" { \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n" +
                   "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" +
                   "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" }\n} Program \"fp\" { SubProgram " +
                   "\"gles \" { \"\" } } } } }";
        }

        private KernoText Text(string name, float x, float y, string value = "I", float size = 64)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.position = new Vector3(x, y, 0);
            go.AddComponent<MeshRenderer>();
            KernoText text = go.AddComponent<KernoText>();
            text.OrthographicMode = true;
            text.FontSize = size;
            text.Anchor = KernoAnchor.Center;
            text.Text = value;
            return text;
        }

        private static void Quad(Material material, float x, float y)
        {
            Mesh quad = new Mesh();
            quad.vertices = new[] { new Vector3(-24, -40, 0), new Vector3(-24, 40, 0), new Vector3(24, 40, 0),
                                    new Vector3(24, -40, 0) };
            quad.triangles = new[] { 0, 1, 2, 2, 3, 0 };
            GameObject go = new GameObject("quad");
            go.layer = Layer;
            go.transform.position = new Vector3(x, y, -2);
            go.AddComponent<MeshFilter>().mesh = quad;
            go.AddComponent<MeshRenderer>().sharedMaterial = material;
        }

        void Start()
        {
            GameObject eye = new GameObject("text camera");
            eye.layer = Layer;
            eye.transform.position = new Vector3(0, 0, -10);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 128;
            camera.depth = 100;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;

            texts[0] = Text("plain", -64, 64);
            texts[1] = Text("outlined", 64, 64);
            texts[1].OutlineColor = new Color32(255, 0, 0, 255);
            texts[1].OutlineWidth = 0.3f;
            texts[2] = Text("hidden", -64, -64);
            texts[3] = Text("overlay", 64, -64);
            texts[3].IsOverlay = true;
            texts[4] = Text("slash", 0, 0, "/", 128);
            Material green = new Material(OpaqueShader());
            Quad(green, -64, -64);
            Quad(green, 64, -64);
            Debug.Log("TextMeshScenario: built with " + (texts[0].Font != null ? "the default font" : "no font"));
        }

        void Update()
        {
            if (reported || Time.frameCount < 3)
                return;
            reported = true;
            foreach (KernoText text in texts)
            {
                Kerno_CharacterInfo c = text.TextInfo.characterInfo[0];
                Vector3 p = text.transform.position;
                Debug.Log("TextMeshScenario: " + text.name + " glyph " + Mathf.RoundToInt(p.x + c.bottomLeft.x) + " " +
                          Mathf.RoundToInt(p.y + c.bottomLeft.y) + " " + Mathf.RoundToInt(p.x + c.topRight.x) + " " +
                          Mathf.RoundToInt(p.y + c.topRight.y));
            }
        }
    }
}
