using System.Collections;

namespace VantuEngine
{
    // The stack of objects the immediate-mode GUI keeps.
    public class GenericStack : Stack
    {
        public GenericStack()
        {
        }
    }
}
