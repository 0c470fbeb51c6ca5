using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIEventHookTests
    {
        private static void Log(List<UIEventCallback> list, List<string> log, string name)
        {
            UIEventCallback.Add(list, () => log.Add(name));
        }

        [Test]
        public void EachEventRunsItsOwnList()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                GameObject go = scratch.Make("hooked", panel);
                UIEventHooks hooks = go.AddComponent<UIEventHooks>();
                List<string> log = new List<string>();
                Log(hooks.HoverInHandlers, log, "in");
                Log(hooks.HoverOutHandlers, log, "out");
                Log(hooks.PressHandlers, log, "press");
                Log(hooks.ReleaseHandlers, log, "release");
                Log(hooks.SelectHandlers, log, "select");
                Log(hooks.DeselectHandlers, log, "deselect");
                Log(hooks.ClickHandlers, log, "click");
                Log(hooks.DoubleClickHandlers, log, "double");
                Log(hooks.DragNoticeHandlersA, log, "A");
                Log(hooks.DragNoticeHandlersB, log, "B");
                Log(hooks.DragNoticeHandlersC, log, "C");
                Log(hooks.DragNoticeHandlersD, log, "D");
                Log(hooks.DragHandlers, log, "drag");
                object[] events = { "OnHover", true, "OnHover", false, "OnPress", true, "OnPress", false,
                                    "OnSelect", true, "OnSelect", false, "OnClick", null, "OnDoubleClick", null,
                                    "OnDragOver", go, "OnDragOut", go, "OnDrop", go, "OnDragEnd", null,
                                    "OnDrag", new Vector2(1f, 2f) };
                for (int i = 0; i < events.Length; i += 2)
                    UIControlScene.Send(go, (string)events[i], events[i + 1]);
                Assert.AreEqual("in out press release select deselect click double A B C D drag",
                                string.Join(" ", log.ToArray()), "one list per event, a drag only its own");
            }
        }

        [Test]
        public void AnEventCausedWhileAListRunsIsIgnored()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UIEventHooks a = scratch.Make("a", panel).AddComponent<UIEventHooks>();
                UIEventHooks b = scratch.Make("b", panel).AddComponent<UIEventHooks>();
                List<string> log = new List<string>();
                UIEventCallback.Add(a.ClickHandlers, () =>
                {
                    log.Add("a " + (UIEventHooks.Current == a));
                    b.gameObject.SendMessage("OnPress", true);
                });
                Log(b.PressHandlers, log, "b");
                a.gameObject.SendMessage("OnClick");
                Assert.AreEqual("a True", string.Join(" ", log.ToArray()), "the press inside the click is ignored");
                b.gameObject.SendMessage("OnPress", true);
                Assert.IsTrue(UIEventHooks.Current == null && log.Count == 2, "afterwards it runs");
            }
        }

        [Test]
        public void TheRelayPassesOnlyChosenEventsToItsTarget()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                GameObject go = scratch.Make("relay", panel);
                UIMessageRelay relay = go.AddComponent<UIMessageRelay>();
                GameObject target = scratch.Make("target", panel);
                EventRecorder.log.Clear();
                target.AddComponent<EventRecorder>();
                relay.RelayDrag = true;
                go.SendMessage("OnDrag", new Vector2(3f, 4f));
                Assert.AreEqual("", UIInputScene.Log(), "no target: nothing");
                relay.Target = target;
                relay.RelayClick = relay.RelayHover = relay.RelayCustomEvent = true;
                go.SendMessage("OnDrag", new Vector2(3f, 4f));
                go.SendMessage("OnClick");
                go.SendMessage("OnHover", true);
                go.SendMessage("OnPress", true);
                go.SendMessage("OnCustomEvent");
                string seen = UIInputScene.Log();
                Assert.IsTrue(seen.Contains("OnDrag(3,4)") && seen.Contains("OnClick") && seen.Contains("OnHover(True)") &&
                                  !seen.Contains("OnPress"),
                              "the chosen events only: " + seen);
            }
        }

        // The interface sound's source on a listener of the test's own, and the volume state
        // restored afterwards.
        private static void WithListener(Action<AudioSource, AudioClip> body)
        {
            AudioListener oldListener = UITools.ListenerCache;
            bool oldLoaded = UITools.VolumeLoaded;
            float oldVolume = UITools.EffectsVolumeValue;
            GameObject ears = new GameObject("ears");
            AudioClip clip = AudioClip.Create("click", 480, 1, 48000, false, false);
            try
            {
                UITools.ListenerCache = ears.AddComponent<AudioListener>();
                UITools.VolumeLoaded = true;
                UITools.EffectsVolumeValue = 1f;
                body(ears.AddComponent<AudioSource>(), clip);
            }
            finally
            {
                Object.DestroyImmediate(ears);
                Object.DestroyImmediate(clip);
                UITools.ListenerCache = oldListener;
                UITools.VolumeLoaded = oldLoaded;
                UITools.EffectsVolumeValue = oldVolume;
            }
        }

        // The trigger's pitch marks its sound on the shared source.
        private static bool Played(AudioSource source, Action action)
        {
            source.pitch = 0.25f;
            action();
            return TestPlatform.SourcePitch(source) != 0.25f;
        }

        [Test]
        public void SoundTriggersPlayOnTheirEventWhenTheyMay()
        {
            WithListener((source, clip) =>
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    GameObject go = scratch.Make("sound", panel);
                    UISoundTrigger hover = go.AddComponent<UISoundTrigger>();
                    hover.Clip = clip;
                    hover.TriggerEvent = UISoundTrigger.Event.HoverIn;
                    hover.Pitch = 2f;
                    Assert.IsTrue(Played(source, () => go.SendMessage("OnHover", true)), "hover in plays");
                    Assert.IsTrue(!Played(source, () => go.SendMessage("OnHover", true)), "a second hover in does not");
                    go.SendMessage("OnHover", false);
                    Assert.IsTrue(Played(source, () => go.SendMessage("OnHover", true)), "after leaving it plays again");
                    Assert.IsTrue(!Played(source, () => go.SendMessage("OnSelect", true)), "selection by mouse: no hover");

                    GameObject b = scratch.Make("button", panel);
                    b.SetActive(false);
                    b.AddComponent<BoxCollider>().enabled = false;
                    b.AddComponent<MaterialWidget>();
                    b.AddComponent<UIClickButton>();
                    UISoundTrigger click = b.AddComponent<UISoundTrigger>();
                    click.Clip = clip;
                    click.Pitch = 1.5f;
                    UISoundTrigger enable = b.AddComponent<UISoundTrigger>();
                    enable.Clip = clip;
                    enable.Pitch = 2.5f;
                    enable.TriggerEvent = UISoundTrigger.Event.Enable;
                    Assert.IsTrue(Played(source, () => b.SetActive(true)) && TestPlatform.SourcePitch(source) == 2.5f,
                                  "the enable sound plays on a disabled button");
                    Assert.IsTrue(!click.MayPlay && !Played(source, () => b.SendMessage("OnClick")),
                                  "its click sound is silent");
                    b.GetComponent<BoxCollider>().enabled = true;
                    Assert.IsTrue(Played(source, () => b.SendMessage("OnClick")) && TestPlatform.SourcePitch(source) == 1.5f,
                                  "enabled: the click sounds");
                    click.TriggerEvent = UISoundTrigger.Event.ByCodeOnly;
                    Assert.IsTrue(!Played(source, () => b.SendMessage("OnClick")) && Played(source, click.Play),
                                  "by code only");
                }
            });
        }

        [Test]
        public void TheSpriteStateButtonSwapsOnlyToKnownSprites()
        {
            using (UIInputScene input = new UIInputScene())
            {
                GameObject panel = UIScene.Panel(input.scratch, "panel").gameObject;
                UISpriteAtlas atlas = UIAtlases.Make(input.scratch, "atlas", UIAtlases.Record("up", 0, 0, 8, 8),
                                                     UIAtlases.Record("over", 8, 0, 8, 8),
                                                     UIAtlases.Record("off", 16, 0, 8, 8));
                UISprite sprite = UIScene.Widget<UISprite>(input.scratch, "sprite", panel, 1);
                sprite.Atlas = atlas;
                sprite.SpriteName = "up";
                GameObject go = sprite.gameObject;
                go.SetActive(false);
                BoxCollider box = go.AddComponent<BoxCollider>();
                UISpriteStateButton button = go.AddComponent<UISpriteStateButton>();
                button.NormalSpriteName = "up";
                button.HoveredSpriteName = "over";
                button.PressedSpriteName = "unknown";
                button.DisabledSpriteName = "off";
                go.SetActive(true);
                Assert.IsTrue(button.Target == sprite && sprite.SpriteName == "up", "its own sprite found on enable");
                go.SendMessage("OnHover", true);
                Assert.AreEqual("over", sprite.SpriteName, "hovered");
                go.SendMessage("OnPress", true);
                Assert.AreEqual("over", sprite.SpriteName, "an unknown pressed sprite changes nothing");
                button.IsUsable = false;
                Assert.IsTrue(!box.enabled && sprite.SpriteName == "off", "unusable: the collider off, disabled sprite");
                go.SendMessage("OnHover", true);
                Assert.AreEqual("off", sprite.SpriteName, "an unusable button ignores hovers");
                UICamera.rayHitObject = null;
                button.IsUsable = true;
                Assert.AreEqual("up", sprite.SpriteName, "usable again and not under the pointer: normal");
                button.Target = null;
                go.SendMessage("OnPress", true);
                go.SendMessage("OnPress", false);
                Assert.AreEqual("up", sprite.SpriteName, "no target: a press does nothing");
            }
        }
    }
}
