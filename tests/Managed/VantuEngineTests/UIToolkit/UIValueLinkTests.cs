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

    // An object that keeps stored callback entries: one, and a list whose entry takes an argument.
    public class StoredCallbacks : MonoBehaviour
    {
        public UIEventCallback entry;
        public List<UIEventCallback> entries;
        public int calls;

        public void Ping()
        {
            ++calls;
        }

        public void Add(int amount)
        {
            calls += amount;
        }
    }

    public class UIValueLinkTests
    {
        // A link's source and target, and a callback entry's target, method and argument sources,
        // are stored: an instantiated copy keeps them, pointing into the copy where they pointed
        // into the original.
        [Test]
        public void InstantiatedCopiesKeepTheirStoredReferences()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject original = scratch.Make("original");
                LinkedMembers members = original.AddComponent<LinkedMembers>();
                UIValueLink link = original.AddComponent<UIValueLink>();
                link.Source = new UIMemberReference(members, "text");
                link.Target = new UIMemberReference(members, "otherText");
                StoredCallbacks holder = original.AddComponent<StoredCallbacks>();
                holder.entry = new UIEventCallback(holder, "Ping");
                UIEventCallback withArgument = new UIEventCallback(holder, "Add");
                withArgument.parameters[0].obj = members;
                withArgument.parameters[0].field = "number";
                holder.entries = new List<UIEventCallback> { withArgument };

                GameObject copy = (GameObject)VantuEngine.Object.Instantiate(original);
                scratch.Keep(copy);
                LinkedMembers copiedMembers = copy.GetComponent<LinkedMembers>();
                UIValueLink copiedLink = copy.GetComponent<UIValueLink>();
                StoredCallbacks copiedHolder = copy.GetComponent<StoredCallbacks>();
                // (what, the copy's value, expected)
                object[,] cases = {
                    { "the link's source owner", copiedLink.Source.Owner, copiedMembers },
                    { "the link's source member", copiedLink.Source.MemberName, "text" },
                    { "the link's target owner", copiedLink.Target.Owner, copiedMembers },
                    { "the link's target member", copiedLink.Target.MemberName, "otherText" },
                    { "the entry's target", copiedHolder.entry.target, copiedHolder },
                    { "the entry's method", copiedHolder.entry.methodName, "Ping" },
                    { "the listed entry's target", copiedHolder.entries[0].target, copiedHolder },
                    { "the listed entry's method", copiedHolder.entries[0].methodName, "Add" },
                    { "its argument's object", copiedHolder.entries[0].parameters[0].obj, copiedMembers },
                    { "its argument's member", copiedHolder.entries[0].parameters[0].field, "number" },
                };
                for (int row = 0; row < cases.GetLength(0); ++row)
                    Assert.IsTrue(Equals(cases[row, 1], cases[row, 2]),
                                  cases[row, 0] + ": " + cases[row, 1] + ", expected " + cases[row, 2]);

                copiedMembers.text = "copied";
                copiedMembers.number = 4;
                copiedLink.Update();
                copiedHolder.entry.Execute();
                copiedHolder.entries[0].Execute();
                Assert.IsTrue(copiedMembers.otherText == "copied" && members.otherText == null,
                              "the copy's link copies within the copy");
                Assert.IsTrue(copiedHolder.calls == 5 && holder.calls == 0, "the copy's entries call the copy");
            }
        }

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
