using System;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    class RequiredA : Component { }
    class RequiredB : Component { }

    [RequiredComponent(typeof(RequiredA))]
    class DirectScript : MonoBehaviour { }

    [RequiredComponent(typeof(RequiredA))]
    [RequiredComponent(typeof(RequiredB))]
    class TwoRequirements : MonoBehaviour { }

    [RequiredComponent(typeof(RequiredB))]
    class DerivedScript : DirectScript { }

    [SingleComponent]
    class SingleBase : MonoBehaviour { }

    [SingleComponent]
    class SingleDerived : SingleBase { }

    [RunInEditMode]
    class EditBase : MonoBehaviour { }

    class EditDerived : EditBase { }

    public class AttributeHelperEngineTests
    {
        static object Call(string name, Type type)
        {
            MethodInfo method = typeof(AttributeHelperEngine).GetMethod(name, BindingFlags.Public | BindingFlags.Static);
            return method.Invoke(null, new object[] { type });
        }

        [Test]
        public void OneRequirementOnADirectScriptGivesThreeSlots()
        {
            Type[] required = (Type[])Call("GetRequiredComponents", typeof(DirectScript));
            Assert.AreEqual(3, required.Length, "length");
            Assert.AreEqual(typeof(RequiredA), required[0], "first");
            Assert.AreEqual(null, required[1], "second");
        }

        [Test]
        public void SeveralRequirementsGiveOnlyTheTypesOwnFirst()
        {
            Type[] two = (Type[])Call("GetRequiredComponents", typeof(TwoRequirements));
            Assert.AreEqual(2, two.Length, "two attributes");
            Type[] derived = (Type[])Call("GetRequiredComponents", typeof(DerivedScript));
            Assert.AreEqual(2, derived.Length, "with base");
            Assert.AreEqual(typeof(RequiredB), derived[0], "own first");
            Assert.AreEqual(typeof(RequiredA), derived[1], "then the base's");
            Assert.AreEqual(null, Call("GetRequiredComponents", typeof(SingleBase)), "none");
        }

        [Test]
        public void SingleComponentAnswersTheBaseNearestMonoBehaviour()
        {
            Assert.AreEqual(typeof(SingleBase), Call("GetParentTypeDisallowingMultipleInclusion", typeof(SingleDerived)), "base");
            Assert.AreEqual(null, Call("GetParentTypeDisallowingMultipleInclusion", typeof(DirectScript)), "none");
            Assert.AreEqual(null, Call("GetParentTypeDisallowingMultipleInclusion", null), "null");
        }

        [Test]
        public void EditModeIsInherited()
        {
            Assert.AreEqual(true, Call("CheckIsEditorScript", typeof(EditDerived)), "derived");
            Assert.AreEqual(false, Call("CheckIsEditorScript", typeof(DirectScript)), "plain");
        }
    }
}
