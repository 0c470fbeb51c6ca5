using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIStateTintTests
    {
        private struct Case
        {
            public UICamera.ControlScheme scheme;
            public string steps;
            public UIControlState state;

            public Case(UICamera.ControlScheme scheme, string steps, UIControlState state)
            {
                this.scheme = scheme;
                this.steps = steps;
                this.state = state;
            }
        }

        // H/h hover in and out, P press, r release over with the pointer still hovering, R release
        // over after the pointer's hover left, e release elsewhere, D/d drag over and out, S/s
        // select and deselect.
        private static void Play(GameObject go, UICamera.ControlScheme scheme, string steps)
        {
            foreach (char step in steps)
            {
                UIControlScene.Touch(scheme, go, go);
                UICamera.hoveredObject = go;
                switch (step)
                {
                    case 'H':
                    case 'h':
                        UIControlScene.Send(go, "OnHover", step == 'H');
                        break;
                    case 'P':
                        UIControlScene.Send(go, "OnPress", true);
                        break;
                    case 'r':
                        UIControlScene.Send(go, "OnPress", false);
                        break;
                    case 'R':
                        UICamera.hoveredObject = null;
                        UIControlScene.Send(go, "OnPress", false);
                        break;
                    case 'e':
                        UICamera.currentTouch.current = null;
                        UICamera.hoveredObject = null;
                        UIControlScene.Send(go, "OnPress", false);
                        break;
                    case 'D':
                    case 'd':
                        // Sent with the dragged object, as the UI camera does.
                        UIControlScene.Send(go, step == 'D' ? "OnDragOver" : "OnDragOut", go);
                        break;
                    case 'S':
                    case 's':
                        UIControlScene.Send(go, "OnSelect", step == 'S');
                        break;
                }
            }
        }

        private static Color ColorOf(UIStateTint tint, UIControlState state)
        {
            switch (state)
            {
                case UIControlState.Hover:
                    return tint.HoverColor;
                case UIControlState.Pressed:
                    return tint.PressedColor;
                case UIControlState.Disabled:
                    return tint.DisabledColor;
                default:
                    return UIControlScene.Start;
            }
        }

        [Test]
        public void EventsAndSchemesGiveTheStateAndItsColour()
        {
            const UICamera.ControlScheme mouse = UICamera.ControlScheme.Mouse;
            const UICamera.ControlScheme touch = UICamera.ControlScheme.Touch;
            const UICamera.ControlScheme pad = UICamera.ControlScheme.Controller;
            Case[] cases = {
                new Case(mouse, "H", UIControlState.Hover),
                new Case(mouse, "Hh", UIControlState.Normal),
                new Case(touch, "Pr", UIControlState.Normal),
                new Case(mouse, "Pr", UIControlState.Hover),
                new Case(mouse, "PR", UIControlState.Normal),
                new Case(pad, "PR", UIControlState.Hover),
                new Case(mouse, "Pe", UIControlState.Normal),
                new Case(touch, "P", UIControlState.Pressed),
                new Case(mouse, "D", UIControlState.Pressed),
                new Case(mouse, "Dd", UIControlState.Normal),
                new Case(pad, "hS", UIControlState.Hover),
                new Case(pad, "hSs", UIControlState.Normal),
                new Case(mouse, "HS", UIControlState.Hover),
                new Case(mouse, "Hs", UIControlState.Normal),
            };
            foreach (Case c in cases)
            {
                using (UIControlScene scene = new UIControlScene())
                {
                    UIStateTint tint = scene.Go.AddComponent<UIStateTint>();
                    UIScene.Frame();
                    Assert.IsTrue(scene.widget.Color == UIControlScene.Start, "untouched before the first event");
                    Play(scene.Go, c.scheme, c.steps);
                    string what = c.scheme + " " + c.steps;
                    Assert.AreEqual(c.state, tint.State, what);
                    UIColorTween tween = scene.Go.GetComponent<UIColorTween>();
                    Assert.IsTrue(tween != null && tween.to == ColorOf(tint, c.state) && tween.duration == 0.2f,
                                  what + ": tweened to the state's colour");
                    UIScene.Frames(15);
                    Assert.IsTrue(scene.widget.Color == ColorOf(tint, c.state), what + ": shown after 0.3 s");
                }
            }
        }

        [Test]
        public void ThePressNeedsAnEventAndTheSelectionOnlyLeavesWithTouches()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                UIStateTint tint = scene.Go.AddComponent<UIStateTint>();
                UIScene.Frame();
                UIControlScene.Send(scene.Go, "OnPress", true);
                Assert.AreEqual(UIControlState.Normal, tint.State, "no event being delivered: no press");
                UICamera.currentScheme = UICamera.ControlScheme.Controller;
                UIControlScene.Send(scene.Go, "OnSelect", true);
                Assert.AreEqual(UIControlState.Normal, tint.State, "a selection does not initialise the tint");
                UIControlScene.Touch(UICamera.ControlScheme.Touch, scene.Go, scene.Go);
                UIControlScene.Send(scene.Go, "OnSelect", true);
                Assert.IsTrue(tint.State == UIControlState.Normal && scene.Go.GetComponent<UIColorTween>() == null,
                              "selected by touch: nothing");
            }
        }

        [Test]
        public void TheDefaultColourWaitsWhileDisabledAndDisablingSnapsBack()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                UIStateTint tint = scene.Go.AddComponent<UIStateTint>();
                UIScene.Frame();
                tint.State = UIControlState.Disabled;
                UIScene.Frames(15);
                UIColorTween tween = scene.Go.GetComponent<UIColorTween>();
                tween.enabled = false;
                tint.DefaultColor = Color.red;
                Assert.IsTrue(!tween.enabled && scene.widget.Color == tint.DisabledColor,
                              "set while disabled: no tween");
                tint.State = UIControlState.Normal;
                Assert.IsTrue(tween.enabled && tween.to == Color.red, "shown at the next return to Normal");
                tint.DefaultColor = Color.green;
                Assert.IsTrue(tween.to == Color.green, "set while normal: tweened in");
                tint.ResetBaseColor();
                Assert.IsTrue(tween.to == UIControlScene.Start && tint.DefaultColor == UIControlScene.Start,
                              "back to the starting colour");

                UIControlScene.Touch(UICamera.ControlScheme.Mouse, null, scene.Go);
                UIControlScene.Send(scene.Go, "OnHover", true);
                UIScene.Frames(3);
                tint.enabled = false;
                Assert.IsTrue(tint.State == UIControlState.Normal && !tween.enabled &&
                                  scene.widget.Color == UIControlScene.Start,
                              "disabling snaps back to the default colour");
                UIControlScene.Send(scene.Go, "OnHover", true);
                Assert.AreEqual(UIControlState.Normal, tint.State, "a disabled tint ignores events");
                UICamera.currentTouch = null;
                UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                UICamera.rayHitObject = scene.Go;
                tint.enabled = true;
                Assert.AreEqual(UIControlState.Hover, tint.State, "enabled again under the mouse: hovered");
            }
        }

        // A caller reaches the tint's operations and handlers itself; a colour applied before the
        // tint has seen its target is the target's own, not a colour never read.
        [Test]
        public void ACallerDrivesTheTintDirectly()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                UIStateTint tint = scene.Go.AddComponent<UIStateTint>();
                tint.EffectTarget = scene.Go;
                tint.ApplyStateColor(true);
                UIColorTween tween = scene.Go.GetComponent<UIColorTween>();
                Assert.IsTrue(tween != null && tween.to == UIControlScene.Start && scene.widget.Color == UIControlScene.Start,
                              "applied before initialisation: the widget's own colour");
                tint.InitState();
                tint.Start();
                UIControlScene.Touch(UICamera.ControlScheme.Mouse, scene.Go, scene.Go);
                UICamera.hoveredObject = scene.Go;
                // (handler, state after)
                object[,] steps = {
                    { (Action)(() => tint.OnHover(true)), UIControlState.Hover },
                    { (Action)(() => tint.OnDragOver()), UIControlState.Pressed },
                    { (Action)(() => tint.OnDragOut()), UIControlState.Normal },
                    { (Action)(() => tint.OnPress(true)), UIControlState.Pressed },
                    { (Action)(() => tint.OnPress(false)), UIControlState.Hover },
                    { (Action)(() => tint.OnSelect(false)), UIControlState.Normal },
                    { (Action)(() => tint.OnEnable()), UIControlState.Pressed },
                    { (Action)(() => tint.OnDisable()), UIControlState.Normal },
                };
                for (int i = 0; i < steps.GetLength(0); ++i)
                {
                    ((Action)steps[i, 0])();
                    Assert.AreEqual(steps[i, 1], tint.State, "step " + i);
                }
                Assert.IsTrue(!tween.enabled && scene.widget.Color == UIControlScene.Start, "the disable handler snaps back");
            }
        }

        [Test]
        public void TargetsWithALightAnotherWidgetOrNothing()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject lamp = scene.scratch.Make("lamp");
                Light light = lamp.AddComponent<Light>();
                light.color = Color.blue;
                UIStateTint lit = scene.Go.AddComponent<UIStateTint>();
                lit.EffectTarget = lamp;
                UIScene.Frame();
                UIControlScene.Touch(UICamera.ControlScheme.Mouse, null, scene.Go);
                UIControlScene.Send(scene.Go, "OnHover", true);
                UIScene.Frames(15);
                Assert.IsTrue(light.color == lit.HoverColor && scene.widget.Color == UIControlScene.Start,
                              "the light takes the colour, not the own widget");
                UIControlScene.Send(scene.Go, "OnHover", false);
                UIScene.Frames(15);
                Assert.IsTrue(light.color == Color.blue, "back to the light's colour");
            }
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject quad = scene.scratch.Make("quad");
                MeshRenderer renderer = quad.AddComponent<MeshRenderer>();
                Material material = new Material(UIScene.ShaderText("UIKit-Textured"));
                try
                {
                    material.color = new Color(0f, 1f, 1f, 1f);
                    renderer.sharedMaterial = material;
                    UIStateTint painted = scene.Go.AddComponent<UIStateTint>();
                    painted.EffectTarget = quad;
                    UIScene.Frame();
                    UIControlScene.Touch(UICamera.ControlScheme.Touch, scene.Go, scene.Go);
                    UIControlScene.Send(scene.Go, "OnPress", true);
                    UIScene.Frames(15);
                    Assert.IsTrue(renderer.material.color == painted.PressedColor, "the renderer's own material");
                    UIControlScene.Send(scene.Go, "OnPress", false);
                    UIScene.Frames(15);
                    Assert.IsTrue(renderer.material.color == new Color(0f, 1f, 1f, 1f), "back to the material's colour");
                }
                finally
                {
                    Object.DestroyImmediate(renderer.material);
                    Object.DestroyImmediate(material);
                }
            }
            using (UIControlScene scene = new UIControlScene())
            {
                GameObject bare = scene.scratch.Make("bare", scene.panel.gameObject);
                UIStateTint none = bare.AddComponent<UIStateTint>();
                UIScene.Frame();
                UIControlScene.Touch(UICamera.ControlScheme.Mouse, bare, bare);
                UIControlScene.Send(bare, "OnHover", true);
                UIControlScene.Send(bare, "OnPress", true);
                Assert.IsTrue(none.EffectTarget == null && none.State == UIControlState.Normal,
                              "nothing to tint: no target and no state");
                none.State = UIControlState.Hover;
                Assert.IsTrue(bare.GetComponent<UIColorTween>() == null && none.EffectTarget == null,
                              "setting the state starts no tween without a target");
                bare.AddComponent<Light>();
                UIControlScene.Send(bare, "OnHover", false);
                Assert.IsTrue(none.EffectTarget == bare && bare.GetComponent<UIColorTween>() != null,
                              "tried again at the next event");
            }
        }
    }
}
