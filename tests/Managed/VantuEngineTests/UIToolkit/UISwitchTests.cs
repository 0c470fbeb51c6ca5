using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UISwitchTests
    {
        // Switches under one panel, each logging "name:value" when it announces a change, with
        // Current checked to be the announcing switch.
        private sealed class Switches : IDisposable
        {
            public readonly Scratch scratch = new Scratch();
            public readonly GameObject panel;
            public readonly List<string> log = new List<string>();

            public Switches()
            {
                UIScene.AssertClean();
                panel = UIScene.Panel(scratch, "panel").gameObject;
            }

            public UISwitch Make(string name, int group, bool startsOn = false)
            {
                UISwitch s = scratch.Make(name, panel).AddComponent<UISwitch>();
                s.Group = group;
                s.StartsOn = startsOn;
                UIEventCallback.Add(s.ChangeHandlers, () =>
                    log.Add(name + ":" + UISwitch.Current.Value + (UISwitch.Current == s ? "" : "(not current)")));
                return s;
            }

            public string Log()
            {
                string text = string.Join(" ", log.ToArray());
                log.Clear();
                return text;
            }

            public void Dispose()
            {
                scratch.Dispose();
            }
        }

        [Test]
        public void ARadioGroupTurnsTheOthersOffFirst()
        {
            using (Switches s = new Switches())
            {
                UISwitch a = s.Make("a", 1), b = s.Make("b", 1, true), c = s.Make("c", 1);
                UISwitch free = s.Make("free", 0);
                UIScene.Frame();
                Assert.AreEqual("a:False b:True c:False free:False", s.Log(), "each announces its start once");
                Assert.IsTrue(UISwitch.GetActiveSwitch(1) == b && UISwitch.GetActiveSwitch(2) == null, "b is on");
                c.gameObject.SendMessage("OnClick");
                Assert.AreEqual("b:False c:True", s.Log(), "the old member first, then the new");
                c.gameObject.SendMessage("OnClick");
                Assert.IsTrue(s.Log() == "" && c.Value, "clicking the member that is on does nothing");
                c.Value = false;
                Assert.IsTrue(s.Log() == "" && c.Value, "set off directly: ignored in a group");
                c.NoneAllowed = true;
                c.gameObject.SendMessage("OnClick");
                Assert.IsTrue(s.Log() == "c:False" && UISwitch.GetActiveSwitch(1) == null, "none allowed: off");
                free.gameObject.SendMessage("OnClick");
                free.gameObject.SendMessage("OnClick");
                Assert.AreEqual("free:True free:False", s.Log(), "an ungrouped switch inverts");
                free.enabled = false;
                free.gameObject.SendMessage("OnClick");
                Assert.IsTrue(s.Log() == "" && !free.Value, "a disabled switch ignores clicks");
                Assert.IsTrue(a != null, "a");
            }
        }

        [Test]
        public void TheGroupWalkStartsAgainWhenAHandlerChangesTheList()
        {
            using (Switches s = new Switches())
            {
                UISwitch x = s.Make("x", 2);
                UISwitch c = s.Make("c", 1), b = s.Make("b", 1), d = s.Make("d", 1);
                UIScene.Frame();
                // Two members on at once (b turned on while outside the list), listed x c b d.
                b.enabled = false;
                b.Value = true;
                c.Value = true;
                b.enabled = true;
                d.enabled = false;
                d.enabled = true;
                Assert.IsTrue(b.Value && c.Value, "b and c on");
                s.Log();
                // Turning c off takes x out of the list, which moves b to c's place.
                UIEventCallback.Add(c.ChangeHandlers, () => x.enabled = false);
                d.gameObject.SendMessage("OnClick");
                Assert.AreEqual("c:False b:False d:True", s.Log(), "nobody skipped or repeated");
                Assert.IsTrue(!b.Value && !c.Value && d.Value, "only d on");
            }
        }

        [Test]
        public void TheCheckMarkJumpsAtStartAndFadesAfter()
        {
            using (Switches s = new Switches())
            {
                UISwitch box = s.Make("box", 0, true);
                MaterialWidget mark = UIScene.Widget<MaterialWidget>(s.scratch, "mark", box.gameObject, 1);
                mark.Alpha = 0.5f;
                box.CheckMark = mark;
                Assert.IsTrue(box.Value, "the start value before start");
                box.Value = false;
                Assert.IsTrue(!box.StartsOn && s.Log() == "", "set before start: only the stored value");
                box.Set(true);
                Assert.IsTrue(box.StartsOn && mark.Alpha == 1f && s.Log() == "", "and the check mark, silently");
                UIScene.Frame();
                Assert.IsTrue(mark.Alpha == 1f && mark.GetComponent<UIAlphaTween>() == null && s.Log() == "box:True",
                              "start: at once, announced once");
                box.gameObject.SendMessage("OnClick");
                UIAlphaTween fade = mark.GetComponent<UIAlphaTween>();
                Assert.IsTrue(fade != null && fade.duration == 0.15f && fade.to == 0f, "turned off: a fade out");
                UIScene.Frames(10);
                Assert.IsTrue(mark.Alpha == 0f, "faded out");
                box.NoTransition = true;
                box.gameObject.SendMessage("OnClick");
                Assert.IsTrue(mark.Alpha == 1f && s.Log() == "box:False box:True", "no transition: at once");
            }
        }

        [Test]
        public void LinksFollowTheAnnouncingSwitch()
        {
            using (Switches s = new Switches())
            {
                UISwitch box = s.Make("box", 0);
                GameObject shown = s.scratch.Make("shown", s.panel), hidden = s.scratch.Make("hidden", s.panel);
                UIStateTint follower = s.scratch.Make("follower", s.panel).AddComponent<UIStateTint>();
                // Inactive while the links are set up, so that they wake with their settings.
                box.gameObject.SetActive(false);
                UISwitchObjectLink objects = box.gameObject.AddComponent<UISwitchObjectLink>();
                objects.ActivateList.Add(shown);
                objects.ActivateList.Add(null);
                objects.DeactivateList.Add(hidden);
                UISwitchBehaviourLink behaviours = box.gameObject.AddComponent<UISwitchBehaviourLink>();
                behaviours.LegacyTarget = follower;
                behaviours.LegacyInverse = true;
                box.gameObject.SetActive(true);
                UIScene.Frame();
                Assert.IsTrue(!shown.activeSelf && hidden.activeSelf && follower.enabled, "off at start");
                Assert.IsTrue(behaviours.DisableList.Count == 1 && behaviours.DisableList[0] == follower,
                              "the old inverse target moves to the disable list");
                box.Value = true;
                Assert.IsTrue(shown.activeSelf && !hidden.activeSelf && !follower.enabled, "on: switched over");
                objects.Apply();
                behaviours.Apply();
                Assert.IsTrue(shown.activeSelf && !follower.enabled, "applied with no switch announcing: nothing");
                objects.enabled = false;
                box.Value = false;
                Assert.IsTrue(shown.activeSelf && follower.enabled, "a disabled link does nothing");
            }
        }
    }
}
