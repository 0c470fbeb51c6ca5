using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class CallbackFixtureBase : MonoBehaviour
    {
        public List<string> calls = new List<string>();

        private void Inherited()
        {
            calls.Add("Inherited");
        }
    }

    // Handlers for the callback lists; each records its call on the fixture.
    public class CallbackFixture : CallbackFixtureBase
    {
        public List<UIEventCallback> list;
        public int number = 41;

        public void Plain()
        {
            calls.Add(name + ".Plain");
        }

        private void Hidden()
        {
            calls.Add("Hidden");
        }

        public void Two(int value, GameObject source)
        {
            calls.Add("Two " + value + " " + source.name);
        }

        public int Valued()
        {
            calls.Add("Valued");
            return 1;
        }

        public void RemoveSelf()
        {
            calls.Add("RemoveSelf");
            UIEventCallback.Remove(list, new UIEventCallback(this, "RemoveSelf"));
        }

        public void AppendPlain()
        {
            calls.Add("AppendPlain");
            UIEventCallback.Add(list, new UIEventCallback(this, "Plain"));
        }

        public void ReplaceSelf()
        {
            calls.Add("ReplaceSelf");
            UIEventCallback.Set(list, new UIEventCallback(this, "ReplaceSelf"));
        }

        public void Throw()
        {
            calls.Add("Throw");
            throw new InvalidOperationException("thrown by a handler");
        }
    }

    public class UIEventCallbackTests
    {
        private static void WithFixture(Action<CallbackFixture> use)
        {
            using (Scratch scratch = new Scratch())
            {
                CallbackFixture fixture = scratch.Make("f").AddComponent<CallbackFixture>();
                fixture.list = new List<UIEventCallback>();
                use(fixture);
            }
        }

        [Test]
        public void ListsRunWhileHandlersChangeThem()
        {
            // (methods in the list, one-shot flags, calls, methods left in the list)
            string[,] cases = {
                { "RemoveSelf,Plain", "00", "RemoveSelf,f.Plain", "Plain" },
                { "AppendPlain", "0", "AppendPlain,f.Plain", "AppendPlain,Plain" },
                { "Plain,Hidden", "10", "f.Plain,Hidden", "Hidden" },
                { "RemoveSelf,Plain", "10", "RemoveSelf,f.Plain", "Plain" },
                { "ReplaceSelf", "0", "ReplaceSelf", "ReplaceSelf" },
                { "Plain,ReplaceSelf", "00", "f.Plain,ReplaceSelf", "ReplaceSelf" },
                { "Throw,Plain", "00", "Throw,f.Plain", "Throw,Plain" },
                { "Plain,Plain", "00", "f.Plain,f.Plain", "Plain,Plain" },
                { "Plain,Plain", "11", "f.Plain,f.Plain", "" },
                { "RemoveSelf,RemoveSelf", "00", "RemoveSelf,RemoveSelf", "" },
                { "ReplaceSelf,Plain", "00", "ReplaceSelf", "ReplaceSelf" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                WithFixture(fixture =>
                {
                    string[] methods = cases[row, 0].Split(',');
                    for (int i = 0; i < methods.Length; ++i)
                    {
                        UIEventCallback entry = new UIEventCallback(fixture, methods[i]);
                        entry.runOnce = cases[row, 1][i] == '1';
                        fixture.list.Add(entry);
                    }
                    List<string> log = LogCapture.During(() => UIEventCallback.ExecuteList(fixture.list));
                    Assert.AreEqual(cases[row, 2], string.Join(",", fixture.calls.ToArray()), "calls " + row);
                    string left = "";
                    for (int i = 0; i < fixture.list.Count; ++i)
                        left += (i > 0 ? "," : "") + fixture.list[i].methodName;
                    Assert.AreEqual(cases[row, 3], left, "left " + row);
                    bool throws = cases[row, 0].StartsWith("Throw");
                    Assert.AreEqual(throws ? 1 : 0, LogCapture.Count(log, "E:"), "errors " + row);
                    if (throws)
                        Assert.AreEqual("E:thrown by a handler", log[0], "the handler's own message");
                });
            }
            UIEventCallback.ExecuteList(null);
        }

        [Test]
        public void EntriesBindByNameOverBaseTypes()
        {
            WithFixture(fixture =>
            {
                UIEventCallback inherited = new UIEventCallback(fixture, "Inherited");
                Assert.IsTrue(inherited.Execute(), "a private method of the base class");
                Assert.AreEqual("Inherited", fixture.calls[0], "called");

                UIEventCallback.Callback plain = fixture.Plain;
                UIEventCallback bound = new UIEventCallback(plain);
                Assert.IsTrue(bound.target == fixture && bound.methodName == "Plain", "a behaviour's callback keeps target and name");
                Assert.AreEqual("CallbackFixture/Plain", bound.ToString(), "the short type name and the method");
                using (Scratch scratch = new Scratch())
                {
                    CallbackFixture second = scratch.Make("g").AddComponent<CallbackFixture>();
                    bound.target = second;
                    bound.Execute();
                    Assert.AreEqual("g.Plain", second.calls[0], "another target of a type with the method");
                }

                List<string> log = LogCapture.During(() =>
                {
                    UIEventCallback missing = new UIEventCallback(fixture, "Missing");
                    Assert.IsTrue(!missing.Execute() && !missing.Execute(), "a method not found calls nothing");
                    Assert.IsTrue(missing.isValid, "and is still valid");
                });
                Assert.AreEqual(1, log.Count, "one error: " + string.Join("|", log.ToArray()));

                log = LogCapture.During(() => new UIEventCallback(fixture, "Valued").Execute());
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "a method that returns a value is reported");

                UIEventCallback two = new UIEventCallback(fixture, "Two");
                Assert.AreEqual(2, two.parameters.Length, "one source per parameter");
                Assert.IsTrue(two.parameters[1].expectedType == typeof(GameObject), "the declared type");
                two.parameters[0].value = 7;
                two.parameters[1].obj = fixture.gameObject;
                two.Execute();
                Assert.AreEqual("Two 7 f", fixture.calls[fixture.calls.Count - 1], "a fixed value and an object");
                object[] buffer = (object[])typeof(UIEventCallback).GetField("arguments", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(two);
                Assert.IsTrue(buffer.Length == 2 && buffer[0] == null && buffer[1] == null, "the buffer holds nothing after the call");

                two.parameters[0].value = "seven";
                log = LogCapture.During(() => Assert.IsTrue(two.Execute(), "a call whose arguments do not fit counts"));
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "and is reported");
                Assert.IsTrue(log[0].Contains("System.Int32") && log[0].Contains("System.String"), "with both types: " + log[0]);

                UIEventParameter member = new UIEventParameter(fixture, "number");
                Assert.AreEqual(41, member.value, "a public field of the object");
                Assert.IsTrue(member.type == typeof(CallbackFixture), "typed by the object");
                Assert.IsTrue(new UIEventParameter().type == typeof(void) && new UIEventParameter().value == null, "an empty source");
            });
        }

        [Test]
        public void AddingRemovingAndEquality()
        {
            WithFixture(fixture =>
            {
                List<UIEventCallback> list = fixture.list;
                UIEventCallback.Callback plain = fixture.Plain;
                UIEventCallback first = UIEventCallback.AddEx(list, plain, true);
                UIEventCallback again = UIEventCallback.AddEx(list, plain, false);
                Assert.IsTrue(first == again && first.runOnce && list.Count == 1, "a present callback comes back unchanged");
                UIEventCallback.Add(list, new UIEventCallback(fixture, "Plain"));
                Assert.AreEqual(1, list.Count, "an equal entry is not added");

                int raw = 0;
                UIEventCallback.Callback lambda = () => ++raw;
                UIEventCallback rawEntry = UIEventCallback.Add(list, lambda);
                Assert.AreEqual("[delegate]", rawEntry.ToString(), "a callback without a behaviour is raw");
                Assert.IsTrue(rawEntry.target == null && rawEntry.isValid && rawEntry.isEnabled, "raw and valid");
                UIEventCallback.ExecuteList(list);
                Assert.AreEqual(1, raw, "the raw callback ran");
                Assert.AreEqual(1, list.Count, "the one-shot entry left");
                UIEventCallback.AddEx(list, new UIEventCallback(lambda), true);
                Assert.AreEqual(1, list.Count, "a raw entry adds its callback, which is present");

                UIEventCallback withSources = new UIEventCallback(fixture, "Two");
                UIEventParameter[] sources = withSources.parameters;
                UIEventCallback.AddEx(list, withSources, true);
                UIEventCallback copy = list[list.Count - 1];
                Assert.IsTrue(copy != withSources && copy.runOnce, "a copy is appended with the flag given");
                Assert.IsTrue(copy.parameters[0] == sources[0], "sharing the argument sources");

                Assert.IsTrue(UIEventCallback.Remove(list, lambda), "removed by callback");
                Assert.IsTrue(UIEventCallback.Remove(list, new UIEventCallback(fixture, "Two")), "removed by entry");
                Assert.IsTrue(!UIEventCallback.Remove(list, lambda) && !UIEventCallback.Remove(null, lambda), "nothing to remove");
                Assert.IsTrue(!UIEventCallback.IsValidList(new List<UIEventCallback>()) && !UIEventCallback.IsValidList(null),
                              "an empty list has no valid entry");

                List<string> log = LogCapture.During(() =>
                {
                    Assert.IsTrue(UIEventCallback.AddEx(null, plain, false) == null, "no list");
                    UIEventCallback.Add(null, new UIEventCallback(fixture, "Plain"));
                });
                Assert.AreEqual(2, LogCapture.Count(log, "W:"), "a missing list is a warning");

                UIEventCallback a = new UIEventCallback(fixture, "Plain");
                Assert.IsTrue(a.Equals(new UIEventCallback(fixture, "Plain")) && a.Equals(plain) && !a.Equals("Plain"), "equality");
                Assert.AreEqual(new UIEventCallback().GetHashCode(), a.GetHashCode(), "one hash for all");
                Assert.IsTrue(!a.Equals(null), "a valid entry does not equal none");
                VantuEngine.Object.DestroyImmediate(fixture);
                Assert.IsTrue(a.Equals(null), "once its target is destroyed it does");
            });
        }

        // The notification lists of the toolkit's components are settings stored with them: an
        // instantiated copy keeps each list's entry, bound to the copy's own handler.
        [Test]
        public void ComponentsStoreTheirCallbackLists()
        {
            var lists = new List<KeyValuePair<string, Func<GameObject, List<UIEventCallback>>>>();
            Action<string, Func<GameObject, List<UIEventCallback>>> row = (what, list) =>
                lists.Add(new KeyValuePair<string, Func<GameObject, List<UIEventCallback>>>(what, list));
            row("button clicks", go => go.GetComponent<UIClickButton>().ClickHandlers);
            row("typewriter finished", go => go.GetComponent<TypewriterEffect>().FinishedHandlers);
            row("bar changes", go => go.GetComponent<UIValueBar>().ChangeHandlers);
            row("dropdown changes", go => go.GetComponent<UIDropdownList>().ChangeHandlers);
            row("switch changes", go => go.GetComponent<UISwitch>().ChangeHandlers);
            row("tween trigger finished", go => go.GetComponent<UITweenTrigger>().FinishedHandlers);
            row("animation trigger finished", go => go.GetComponent<UIAnimationTrigger>().FinishedHandlers);
            row("animation player finished", go => go.GetComponent<UIAnimationPlayer>().FinishedHandlers);
            row("hover in", go => go.GetComponent<UIEventHooks>().HoverInHandlers);
            row("hover out", go => go.GetComponent<UIEventHooks>().HoverOutHandlers);
            row("press", go => go.GetComponent<UIEventHooks>().PressHandlers);
            row("release", go => go.GetComponent<UIEventHooks>().ReleaseHandlers);
            row("select", go => go.GetComponent<UIEventHooks>().SelectHandlers);
            row("deselect", go => go.GetComponent<UIEventHooks>().DeselectHandlers);
            row("click", go => go.GetComponent<UIEventHooks>().ClickHandlers);
            row("double click", go => go.GetComponent<UIEventHooks>().DoubleClickHandlers);
            row("drag notice A", go => go.GetComponent<UIEventHooks>().DragNoticeHandlersA);
            row("drag notice B", go => go.GetComponent<UIEventHooks>().DragNoticeHandlersB);
            row("drag notice C", go => go.GetComponent<UIEventHooks>().DragNoticeHandlersC);
            row("drag notice D", go => go.GetComponent<UIEventHooks>().DragNoticeHandlersD);
            row("drag", go => go.GetComponent<UIEventHooks>().DragHandlers);
            using (Scratch scratch = new Scratch())
            {
                // Kept inactive so that no lifecycle call of the components runs.
                GameObject original = scratch.Make("original");
                original.SetActive(false);
                StoredCallbacks holder = original.AddComponent<StoredCallbacks>();
                original.AddComponent<UIClickButton>();
                original.AddComponent<TypewriterEffect>();
                original.AddComponent<UIDropdownList>();
                original.AddComponent<UISwitch>();
                original.AddComponent<UITweenTrigger>();
                original.AddComponent<UIAnimationTrigger>();
                original.AddComponent<UIAnimationPlayer>();
                original.AddComponent<UIEventHooks>();
                original.AddComponent<UIValueBar>();
                foreach (var list in lists)
                    UIEventCallback.Add(list.Value(original), new UIEventCallback(holder, "Ping"));

                GameObject copy = (GameObject)VantuEngine.Object.Instantiate(original);
                scratch.Keep(copy);
                StoredCallbacks copiedHolder = copy.GetComponent<StoredCallbacks>();
                foreach (var list in lists)
                {
                    List<UIEventCallback> copied = list.Value(copy);
                    Assert.IsTrue(copied != null && copied.Count == 1, list.Key + ": the entry is kept");
                    Assert.IsTrue(copied[0].target == copiedHolder && copied[0].methodName == "Ping",
                                  list.Key + ": bound to the copy");
                }
            }
        }
    }
}
