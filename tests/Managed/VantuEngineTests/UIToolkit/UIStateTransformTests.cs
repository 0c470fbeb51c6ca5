using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIStateTransformTests
    {
        private static bool Near(Vector3 a, Vector3 b)
        {
            return (a - b).magnitude < 1e-4f;
        }

        // Sends the steps (H/h hover, P press, r release over, e release elsewhere, S/s select)
        // under the scheme.
        private static void Play(GameObject go, UICamera.ControlScheme scheme, string steps)
        {
            foreach (char step in steps)
            {
                UICamera.currentScheme = scheme;
                UICamera.rayHitObject = step == 'e' ? null : go;
                UICamera.selectedObject = step == 'e' ? null : go;
                if (step == 'H' || step == 'h')
                    UIControlScene.Send(go, "OnHover", step == 'H');
                else if (step == 'S' || step == 's')
                    UIControlScene.Send(go, "OnSelect", step == 'S');
                else
                    UIControlScene.Send(go, "OnPress", step == 'P');
            }
        }

        [Test]
        public void OffsetsAndScalesGoToTheirGoalsWithEaseInOut()
        {
            const UICamera.ControlScheme mouse = UICamera.ControlScheme.Mouse;
            const UICamera.ControlScheme pad = UICamera.ControlScheme.Controller;
            Vector3 rest = new Vector3(10f, 20f, 0f);
            object[] offsets = {
                "P", mouse, new Vector3(12f, 18f, 0f),
                "Pr", mouse, rest,
                "H", mouse, rest,
                "S", mouse, rest,
            };
            Vector3 scale = new Vector3(2f, 2f, 1f);
            object[] scales = {
                "H", mouse, new Vector3(2.2f, 2.2f, 1.1f),
                "P", mouse, new Vector3(2.1f, 2.1f, 1.05f),
                "HPr", mouse, new Vector3(2.2f, 2.2f, 1.1f),
                "HPe", mouse, scale,
                "Hh", mouse, scale,
                "S", mouse, scale,
                "S", pad, new Vector3(2.2f, 2.2f, 1.1f),
                "HS", mouse, new Vector3(2.2f, 2.2f, 1.1f),
                "Hs", mouse, scale,
            };
            for (int i = 0; i < offsets.Length + scales.Length; i += 3)
            {
                bool offset = i < offsets.Length;
                object[] table = offset ? offsets : scales;
                int k = offset ? i : i - offsets.Length;
                string steps = (string)table[k];
                Vector3 goal = (Vector3)table[k + 2];
                using (UIControlScene scene = new UIControlScene())
                {
                    scene.Go.transform.localPosition = rest;
                    scene.Go.transform.localScale = scale;
                    if (offset)
                        scene.Go.AddComponent<UIStateOffset>();
                    else
                        scene.Go.AddComponent<UIStateScale>();
                    UIScene.Frame();
                    UIPositionTween old = scene.Go.AddComponent<UIPositionTween>();
                    old.easing = UITweenEasing.BounceIn;
                    old.enabled = false;
                    UIScaleTween oldScale = scene.Go.AddComponent<UIScaleTween>();
                    oldScale.easing = UITweenEasing.Linear;
                    oldScale.enabled = false;
                    Play(scene.Go, (UICamera.ControlScheme)table[k + 1], steps);
                    string what = (offset ? "offset " : "scale ") + table[k + 1] + " " + steps;
                    UITweenBase tween = offset ? (UITweenBase)old : oldScale;
                    if (tween.enabled)
                        Assert.AreEqual(UITweenEasing.EaseInOut, tween.easing, what + ": ease in and out");
                    UIScene.Frames(15);
                    Vector3 now = offset ? scene.Go.transform.localPosition : scene.Go.transform.localScale;
                    Assert.IsTrue(Near(goal, now), what + ": " + now);
                }
            }
        }

        [Test]
        public void TurnsOnTheRightOfTheRest()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                Quaternion rest = Quaternion.Euler(new Vector3(0f, 0f, 30f));
                scene.Go.transform.localRotation = rest;
                UIStateRotation turn = scene.Go.AddComponent<UIStateRotation>();
                turn.PressedRotation = new Vector3(0f, 0f, 15f);
                turn.HoverRotation = new Vector3(0f, 0f, 5f);
                UIScene.Frame();
                Play(scene.Go, UICamera.ControlScheme.Touch, "P");
                UIScene.Frames(15);
                Assert.IsTrue(Math.Abs(scene.Go.transform.localEulerAngles.z - 45f) < 1e-2f,
                              "pressed: " + scene.Go.transform.localEulerAngles);
                Play(scene.Go, UICamera.ControlScheme.Touch, "e");
                UIScene.Frames(15);
                Assert.IsTrue(Math.Abs(scene.Go.transform.localEulerAngles.z - 30f) < 1e-2f, "released elsewhere: rest");
            }
        }

        [Test]
        public void ADisabledMemberIgnoresEventsAndSnapsToRest()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject target = scene.scratch.Make("target", scene.panel.gameObject);
                target.transform.localPosition = new Vector3(5f, 5f, 0f);
                UIStateOffset offset = scene.Go.AddComponent<UIStateOffset>();
                offset.EffectTarget = target.transform;
                UIScene.Frame();
                Play(scene.Go, UICamera.ControlScheme.Touch, "P");
                UIScene.Frames(3);
                UIPositionTween tween = target.GetComponent<UIPositionTween>();
                Assert.IsTrue(tween != null && tween.enabled && scene.Go.GetComponent<UIPositionTween>() == null,
                              "the target moves, not the own object");
                offset.enabled = false;
                Assert.IsTrue(!tween.enabled && Near(new Vector3(5f, 5f, 0f), target.transform.localPosition),
                              "disabling snaps to rest and stops the tween");
                Play(scene.Go, UICamera.ControlScheme.Touch, "PHS");
                Assert.IsTrue(!tween.enabled, "a disabled member ignores press, hover and select");
                target.transform.localPosition = new Vector3(0f, 0f, 0f);
                UICamera.rayHitObject = scene.Go;
                UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                offset.HoverOffset = new Vector3(0f, 1f, 0f);
                offset.enabled = true;
                UIScene.Frames(15);
                Assert.IsTrue(Near(new Vector3(5f, 6f, 0f), target.transform.localPosition),
                              "enabled under the pointer: the hover goal from the first rest");
            }
        }
    }
}
