using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Logs each "Ping" it receives as "receiver<sender".
    public class PingReceiver : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        private void Ping(GameObject from)
        {
            log.Add(name + "<" + from.name);
        }

        public static string Take()
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }
    }

    public class UIEventMessengerTests
    {
        private static UIEventMessenger Messenger(UIControlScene scene, UIMessageTrigger trigger, GameObject target)
        {
            UIEventMessenger m = scene.Go.AddComponent<UIEventMessenger>();
            m.Trigger = trigger;
            m.FunctionName = "Ping";
            m.Target = target;
            return m;
        }

        [Test]
        public void EachTriggerSendsOnItsOwnEvent()
        {
            object[][] cases = {
                // trigger, message, argument, sent
                new object[] { UIMessageTrigger.OnClick, "OnClick", null, true },
                new object[] { UIMessageTrigger.OnClick, "OnDoubleClick", null, false },
                new object[] { UIMessageTrigger.OnDoubleClick, "OnDoubleClick", null, true },
                new object[] { UIMessageTrigger.OnHoverEnter, "OnHover", true, true },
                new object[] { UIMessageTrigger.OnHoverEnter, "OnHover", false, false },
                new object[] { UIMessageTrigger.OnHoverExit, "OnHover", false, true },
                new object[] { UIMessageTrigger.OnPress, "OnPress", true, true },
                new object[] { UIMessageTrigger.OnPress, "OnPress", false, false },
                new object[] { UIMessageTrigger.OnRelease, "OnPress", false, true },
                new object[] { UIMessageTrigger.OnRelease, "OnPress", true, false },
            };
            foreach (object[] c in cases)
            {
                using (UIControlScene scene = new UIControlScene())
                {
                    PingReceiver.log.Clear();
                    GameObject target = scene.scratch.Make("target", scene.panel.gameObject);
                    target.AddComponent<PingReceiver>();
                    Messenger(scene, (UIMessageTrigger)c[0], target);
                    UIControlScene.Send(scene.Go, (string)c[1], c[2]);
                    Assert.AreEqual((bool)c[3] ? "target<control" : "", PingReceiver.Take(), c[0] + " " + c[1] + " " + c[2]);
                }
            }
        }

        [Test]
        public void NamesTargetsAndChildren()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                PingReceiver.log.Clear();
                scene.Go.AddComponent<PingReceiver>();
                UIEventMessenger m = Messenger(scene, UIMessageTrigger.OnClick, null);
                m.FunctionName = "";
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.IsTrue(PingReceiver.Take() == "" && m.Target == null, "an empty name sends nothing, fills in nothing");
                m.FunctionName = "Ping";
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.IsTrue(PingReceiver.Take() == "control<control" && m.Target == scene.Go, "no target: its own object");

                GameObject target = scene.scratch.Make("target", scene.panel.gameObject);
                target.AddComponent<PingReceiver>();
                scene.scratch.Make("on", target).AddComponent<PingReceiver>();
                GameObject off = scene.scratch.Make("off", target);
                off.AddComponent<PingReceiver>();
                off.SetActive(false);
                m.Target = target;
                m.SearchChildren = true;
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.AreEqual("target<control on<control", PingReceiver.Take(), "the target once and its active children");
                m.enabled = false;
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.AreEqual("", PingReceiver.Take(), "a disabled messenger sends nothing");
            }
        }

        [Test]
        public void LosingTheSelectionLeavesUnderAnyScheme()
        {
            object[][] cases = {
                // scheme, selected, trigger, sent
                new object[] { UICamera.ControlScheme.Mouse, false, UIMessageTrigger.OnHoverExit, true },
                new object[] { UICamera.ControlScheme.Touch, false, UIMessageTrigger.OnHoverExit, true },
                new object[] { UICamera.ControlScheme.Mouse, true, UIMessageTrigger.OnHoverEnter, false },
                new object[] { UICamera.ControlScheme.Controller, true, UIMessageTrigger.OnHoverEnter, true },
            };
            foreach (object[] c in cases)
            {
                using (UIControlScene scene = new UIControlScene())
                {
                    PingReceiver.log.Clear();
                    scene.Go.AddComponent<PingReceiver>();
                    Messenger(scene, (UIMessageTrigger)c[2], null);
                    UICamera.currentScheme = (UICamera.ControlScheme)c[0];
                    UIControlScene.Send(scene.Go, "OnSelect", c[1]);
                    Assert.AreEqual((bool)c[3] ? "control<control" : "", PingReceiver.Take(), c[0] + " " + c[1]);
                }
            }
        }

        [Test]
        public void AClickActivatorSwitchesItsTargetEvenWhenDisabled()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject target = scene.scratch.Make("target", scene.panel.gameObject);
                UIClickActivator a = scene.Go.AddComponent<UIClickActivator>();
                UIControlScene.Send(scene.Go, "OnClick");
                a.Target = target;
                a.State = false;
                a.enabled = false;
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.IsTrue(!target.activeSelf, "switched off");
                a.State = true;
                UIControlScene.Send(scene.Go, "OnClick");
                Assert.IsTrue(target.activeSelf, "switched on");
            }
        }

        [Test]
        public void LegacyTargetsMoveOnlyIntoEmptyTargets()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject go = scene.scratch.Make("nav", scene.panel.gameObject);
                go.SetActive(false);
                GameObject kept = scene.scratch.Make("kept", scene.panel.gameObject);
                Transform up = scene.scratch.Make("up", scene.panel.gameObject).transform;
                Transform down = scene.scratch.Make("down", scene.panel.gameObject).transform;
                UILegacyKeyNavigation nav = go.AddComponent<UILegacyKeyNavigation>();
                nav.UpTarget = kept;
                nav.LegacyUp = up;
                nav.LegacyDown = down;
                go.SetActive(true);
                Assert.IsTrue(nav.UpTarget == kept && nav.LegacyUp == up, "a set target is kept, the old setting left");
                Assert.IsTrue(nav.DownTarget == down.gameObject && nav.LegacyDown == null, "an empty target takes the old one");
                Assert.IsTrue(nav.ClickTarget == null && nav.LeftTarget == null, "nothing else changes");
            }
        }
    }
}
