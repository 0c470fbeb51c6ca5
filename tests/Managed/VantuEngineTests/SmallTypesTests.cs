using System;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    public class SmallTypesTests
    {
        private class Handle : TrackedReference
        {
            public Handle(long pointer)
            {
                typeof(TrackedReference).GetField("m_NativeRecord", BindingFlags.NonPublic | BindingFlags.Instance)
                    .SetValue(this, new IntPtr(pointer));
            }
        }

        [Test]
        public void TrackedReferencesCompareByPointer()
        {
            Handle gone = new Handle(0);
            Handle a = new Handle(0x123456789);
            Handle b = new Handle(0x123456789);
            Assert.IsTrue(gone == null && null == gone && !gone, "a zero pointer is null");
            Assert.IsTrue(a == b && a.Equals(b) && a != gone && a, "same pointer, different objects");
            Assert.IsTrue(!a.Equals("text") && gone.Equals(null), "other types count as null");
            Assert.AreEqual(unchecked((int)0x23456789), a.GetHashCode(), "low 32 bits");
        }

        [Test]
        public void DefaultValuesAndInferenceRules()
        {
            Assert.IsTrue(new DefaultValueAttribute("x").Equals(new DefaultValueAttribute("x")), "equal strings");
            Assert.IsTrue(new DefaultValueAttribute(null).Equals(new DefaultValueAttribute(null)), "two nulls");
            Assert.IsTrue(!new DefaultValueAttribute("x").Equals(new DefaultValueAttribute(null)), "differ");
            Assert.IsTrue(!new DefaultValueAttribute("x").Equals("x"), "another type");
            Assert.AreEqual("x".GetHashCode(), new DefaultValueAttribute("x").GetHashCode(), "value hash");
            Assert.AreEqual("TypeOfFirstArgument",
                            new TypeInferenceRuleAttribute(TypeInferenceRules.TypeOfFirstArgument).ToString(), "rule");
            GenericStack stack = new GenericStack();
            stack.Push(1);
            Assert.AreEqual(1, stack.Pop(), "a stack");
        }
    }
}
