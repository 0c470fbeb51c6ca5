using System;

namespace VantuEngine
{
    // Marks an overload that documentation tools leave out.
    public class ExcludeFromDocsAttribute : Attribute
    {
        public ExcludeFromDocsAttribute()
        {
        }
    }
}
