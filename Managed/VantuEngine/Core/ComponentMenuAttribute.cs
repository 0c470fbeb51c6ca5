using System;

namespace VantuEngine
{
    // Where tools list the marked script class; no behaviour in the player.
    public sealed class ComponentMenuAttribute : Attribute
    {
        private string m_MenuPath;
        private int m_Order;

        public ComponentMenuAttribute(string menuName)
        {
            m_MenuPath = menuName;
            m_Order = 0;
        }
    }
}
