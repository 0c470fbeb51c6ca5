using System;
using System.Text;
using VantuEngine;

namespace VantuTests.Fixtures
{
    public interface IQueried { }
    public class QueryBase : MonoBehaviour { }
    public class QueryDerived : QueryBase, IQueried { }
    public class QueryOther : MonoBehaviour { }
    public class QueryAsset : ScriptableObject { }

    // Component queries as scripts make them; the native tests build the game objects and
    // compare what these describe: "<element type>:<instance ID> <instance ID> ...".
    public static class ComponentQueries
    {
        static string Describe(Array found)
        {
            StringBuilder text = new StringBuilder(found.GetType().GetElementType().Name).Append(':');
            foreach (object element in found)
                text.Append(' ').Append(((VantuEngine.Object)element).GetInstanceID());
            return text.ToString();
        }

        public static string Components(GameObject gameObject, Type type)
        {
            return Describe(gameObject.GetComponents(type));
        }

        public static string InChildren(GameObject gameObject, Type type, bool includeInactive)
        {
            return Describe(gameObject.GetComponentsInChildren(type, includeInactive));
        }

        public static string InParent(GameObject gameObject, Type type, bool includeInactive)
        {
            return Describe(gameObject.GetComponentsInParent(type, includeInactive));
        }

        public static string TypedScriptsInChildren(GameObject gameObject)
        {
            return Describe(gameObject.GetComponentsInChildren<QueryBase>(true));
        }

        public static string TypedInterfaces(GameObject gameObject)
        {
            return Describe(gameObject.GetComponents<IQueried>());
        }

        public static string SiblingsOfComponent(Component component)
        {
            return Describe(component.GetComponents<Behaviour>());
        }

        public static int First(GameObject gameObject, Type type)
        {
            Component found = gameObject.GetComponent(type);
            return found == null ? 0 : found.GetInstanceID();
        }

        public static int FirstBesideComponent(Component component, Type type)
        {
            Component found = component.GetComponent(type);
            return found == null ? 0 : found.GetInstanceID();
        }

        public static string NullTypeMessage(GameObject gameObject)
        {
            try
            {
                gameObject.GetComponent((Type)null);
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
            return "no exception";
        }

        public static string DetachedComponentMessage(Component component)
        {
            try
            {
                component.GetComponent(typeof(Transform));
            }
            catch (VantuException e)
            {
                return e.Message;
            }
            return "no exception";
        }
    }
}

public class NamespacelessAsset : VantuEngine.ScriptableObject { }
