using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class LinkedMembers : MonoBehaviour
    {
        public string text;
        public string otherText;
        public int number;
        public float amount;
        public int ReadOnly
        {
            get { return 5; }
        }
    }

    public class UIValueLinkTests
    {
        [Test]
        public void CopiesConvertOrReportOnce()
        {
            // (source member, its value, target member, the target's value after the copy, errors)
            object[,] cases = {
                { "text", "12", "number", 12, 0 },
                { "text", " -7 ", "number", -7, 0 },
                { "text", "x", "number", 0, 1 },
                { "amount", 2.5f, "number", 2, 0 },
                { "amount", 3.5f, "number", 4, 0 },
                { "number", 3, "amount", 0f, 1 },
                { "number", 3, "text", "3", 0 },
                { "text", "1.5", "amount", 1.5f, 0 },
                { "text", "x", "ReadOnly", 5, 1 },
                { "amount", 1f, "missing", null, 0 },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (Scratch scratch = new Scratch())
                {
                    LinkedMembers members = scratch.Make("m").AddComponent<LinkedMembers>();
                    UIMemberReference source = new UIMemberReference(members, (string)cases[row, 0]);
                    source.SetValue(cases[row, 1]);
                    UIValueLink link = members.gameObject.AddComponent<UIValueLink>();
                    link.Source = source;
                    link.Target = new UIMemberReference(members, (string)cases[row, 2]);
                    List<string> log = LogCapture.During(() =>
                    {
                        link.Update();
                        link.Update();
                    });
                    Assert.AreEqual(cases[row, 3], link.Target.GetValue(), "written " + row);
                    Assert.AreEqual((int)cases[row, 4] * 2, LogCapture.Count(log, "E:"), "one error a copy " + row);
                }
            }
            object absent = null;
            Assert.IsTrue(UIMemberReference.Convert(ref absent, typeof(int), typeof(string)) && (string)absent == "null",
                          "nothing as text is four characters");
            Assert.IsTrue(UIMemberReference.CanConvert(typeof(int), typeof(string)) &&
                          !UIMemberReference.CanConvert(typeof(int), typeof(float)), "CanConvert");
            Assert.IsTrue(UIMemberReference.CanConvertValue("4", typeof(int)) && !UIMemberReference.CanConvertValue("four", typeof(int)),
                          "CanConvertValue");
        }

        [Test]
        public void DirectionsAndTimings()
        {
            using (Scratch scratch = new Scratch())
            {
                LinkedMembers a = scratch.Make("a").AddComponent<LinkedMembers>();
                LinkedMembers b = scratch.Make("b").AddComponent<LinkedMembers>();
                UIValueLink link = a.gameObject.AddComponent<UIValueLink>();
                link.Source = new UIMemberReference(a, "text");
                link.Target = new UIMemberReference(b, "otherText");
                link.Direction = UIValueLinkDirection.BothWays;
                a.text = "first";
                link.Update();
                Assert.AreEqual("first", b.otherText, "the source wins the first copy");
                b.otherText = "changed";
                link.Update();
                Assert.AreEqual("changed", a.text, "a change of the target is written back");
                a.text = "again";
                b.otherText = "both";
                link.Update();
                Assert.AreEqual("again", b.otherText, "the source wins when both changed");

                link.Target = new UIMemberReference(b, "number");
                b.number = 9;
                link.Update();
                Assert.IsTrue(a.text == "again" && b.number == 9, "both ways between types of two kinds does nothing");

                link.Direction = UIValueLinkDirection.TargetToSource;
                link.Update();
                Assert.AreEqual("9", a.text, "from the target");

                link.Direction = UIValueLinkDirection.SourceToTarget;
                link.Source = new UIMemberReference(a, "amount");
                a.amount = 6.4f;
                link.Timing = UIValueLinkTiming.OnLateUpdate;
                link.Update();
                link.FixedUpdate();
                Assert.AreEqual(9, b.number, "not in other passes");
                link.LateUpdate();
                Assert.AreEqual(6, b.number, "in its own");

                link.Timing = UIValueLinkTiming.OnStart;
                a.amount = 1f;
                link.Start();
                Assert.IsTrue(b.number == 1 && !link.enabled, "copied once at start, then disabled");
                a.amount = 2f;
                link.Update();
                Assert.AreEqual(1, b.number, "and no more");

                link.Source.MemberName = "";
                link.UpdateTarget();
                Assert.AreEqual(1, b.number, "an invalid end copies nothing");
            }
        }

        [Test]
        public void ReferencesDescribeAndCompare()
        {
            using (Scratch scratch = new Scratch())
            {
                LinkedMembers members = scratch.Make("m").AddComponent<LinkedMembers>();
                UIMemberReference reference = new UIMemberReference(members, "number");
                Assert.AreEqual("LinkedMembers.number", reference.ToString(), "the short type name and the member");
                Assert.AreEqual("Transform [no member]", UIMemberReference.Describe(members.transform, ""), "no member");
                Assert.AreEqual(null, UIMemberReference.Describe(null, "x"), "no component");
                Assert.IsTrue(reference.Equals(new UIMemberReference(members, "number")) && !reference.Equals(null) &&
                              !reference.Equals("number"), "equality");
                Assert.AreEqual(new UIMemberReference().GetHashCode(), reference.GetHashCode(), "one hash for all");
                Assert.IsTrue(reference.GetMemberType() == typeof(int) && reference.IsEnabled, "the member's type");
                Assert.IsTrue(new UIMemberReference(members, "nothing").GetMemberType() == typeof(void), "a missing member");
                Assert.IsTrue(new UIMemberReference(members.transform, "position").IsEnabled, "a component that is no behaviour");
                members.enabled = false;
                Assert.IsTrue(!reference.IsEnabled, "a disabled behaviour");
                VantuEngine.Object.DestroyImmediate(members);
                Assert.IsTrue(!reference.IsValid && reference.Equals(null) && !reference.IsEnabled, "a destroyed owner");
            }
        }
    }
}
