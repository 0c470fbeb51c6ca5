using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Gives the object's interface widget the bootstrap's widget colour when it starts.
    public class WidgetColorSetter : MonoBehaviour
    {
        private void Start()
        {
            UIWidget widget = GetComponent<UIWidget>();
            AppBootstrap bootstrap = AppBootstrap.Instance;
            if (widget == null || bootstrap == null)
            {
                Debug.LogError(name + ": no " + (widget == null ? "widget" : "bootstrap") + " to take the widget colour");
                return;
            }
            widget.Color = bootstrap.WidgetColor;
        }
    }

    // Turns the object to a random angle about the view axis when it starts.
    public class RandomRotation : MonoBehaviour
    {
        private void Start()
        {
            transform.eulerAngles = new Vector3(0f, 0f, Random.Range(0f, 360f));
        }
    }

    // Sets the draw order of the object's material when it starts, then goes: it applies once.
    // With the shared material every object that shares it is affected.
    public class RenderQueueSetter : MonoBehaviour
    {
        public int Queue = 3000;
        public bool UseSharedMaterial = true;

        private void Start()
        {
            Renderer target = renderer;
            if (target == null)
            {
                Debug.LogError(name + ": no renderer to set the render queue of");
                return;
            }
            Material material = UseSharedMaterial ? target.sharedMaterial : target.material;
            if (material != null)
                material.renderQueue = Queue;
            Object.Destroy(this);
        }
    }

    // Scatters copies of a prefab in front of the camera when it starts; it keeps none of them.
    public class RandomSpawner : MonoBehaviour
    {
        public Component Prefab;
        public int Count = 100;

        private void Start()
        {
            if (Prefab == null)
            {
                Debug.LogError(name + ": no prefab to spawn");
                return;
            }
            for (int i = 0; i < Count; i++)
            {
                Vector3 at = new Vector3(Random.Range(-0.65f, 0.65f), Random.Range(-1.5f, 1.5f), 7f);
                Object.Instantiate(Prefab, at, Prefab.transform.rotation);
            }
        }
    }
}
