using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIClickButtonTests
    {
        // A sprite button in a panel: a 64 x 64 atlas sprite showing "up", with a collider.
        private sealed class SpriteButton : IDisposable
        {
            public readonly UIInputScene input = new UIInputScene();
            public readonly UISprite sprite;
            public readonly UIClickButton button;

            public SpriteButton(string name = "button", GameObject parent = null)
            {
                if (parent == null)
                    parent = UIScene.Panel(input.scratch, "panel").gameObject;
                UISpriteAtlas atlas = UIAtlases.Make(input.scratch, "atlas", UIAtlases.Record("up", 0, 0, 8, 8),
                                                     UIAtlases.Record("over", 8, 0, 8, 8),
                                                     UIAtlases.Record("down", 16, 0, 8, 8),
                                                     UIAtlases.Record("off", 24, 0, 8, 8),
                                                     UIAtlases.Record("up2", 32, 0, 8, 8));
                sprite = UIScene.Widget<UISprite>(input.scratch, name, parent, 1);
                sprite.Atlas = atlas;
                sprite.SpriteName = "up";
                sprite.width = sprite.height = 64;
                sprite.gameObject.AddComponent<BoxCollider>().size = new Vector3(64f, 64f, 1f);
                button = sprite.gameObject.AddComponent<UIClickButton>();
            }

            public GameObject Go
            {
                get { return sprite.gameObject; }
            }

            public void Dispose()
            {
                input.Dispose();
            }
        }

        [Test]
        public void TheColliderIsTheEnabledSwitch()
        {
            using (SpriteButton b = new SpriteButton())
            {
                int clicks = 0;
                UIEventCallback.Add(b.button.ClickHandlers, () => ++clicks);
                b.Go.GetComponent<BoxCollider>().enabled = false;
                b.button.DisabledSprite = "off";
                UIScene.Frame();
                Assert.IsTrue(!b.button.IsEnabled && b.button.State == UIControlState.Disabled,
                              "without an enabled collider: disabled");
                UIColorTween tween = b.Go.GetComponent<UIColorTween>();
                Assert.IsTrue(b.sprite.Color == b.button.DisabledColor && !tween.enabled && b.sprite.SpriteName == "off",
                              "starting disabled shows the disabled colour and sprite at once");
                UIControlScene.Send(b.Go, "OnClick");
                Assert.AreEqual(0, clicks, "a disabled button does not click");

                b.button.IsEnabled = true;
                Assert.IsTrue(b.Go.GetComponent<BoxCollider>().enabled && b.button.State == UIControlState.Normal &&
                                  b.sprite.SpriteName == "up" && tween.to == Color.white,
                              "enabled again: the collider and the normal look");
                UIControlScene.Send(b.Go, "OnClick");
                Assert.AreEqual(1, clicks, "clicks once");
                b.button.IsEnabled = false;
                Assert.IsTrue(!b.Go.GetComponent<BoxCollider>().enabled && b.button.State == UIControlState.Disabled,
                              "switched off through its collider");

                Object.DestroyImmediate(b.Go.GetComponent<BoxCollider>());
                Assert.IsTrue(!b.button.IsEnabled, "no collider: not enabled");
                b.button.IsEnabled = true;
                Assert.IsTrue(b.button.enabled && b.button.State == UIControlState.Disabled,
                              "no collider: only the component's flag, the state untouched");
                b.button.IsEnabled = false;
                Assert.IsTrue(b.button.enabled, "the test already answers false: nothing changes");
            }
        }

        [Test]
        public void AClickDuringAnotherClickRunsNothing()
        {
            using (SpriteButton a = new SpriteButton("a"))
            {
                GameObject panel = a.sprite.transform.parent.gameObject;
                GameObject other = a.input.scratch.Make("b", panel);
                other.AddComponent<BoxCollider>();
                other.AddComponent<MaterialWidget>();
                UIClickButton b = other.AddComponent<UIClickButton>();
                List<string> log = new List<string>();
                UIEventCallback.Add(b.ClickHandlers, () => log.Add("b"));
                UIEventCallback.Add(a.button.ClickHandlers, () =>
                {
                    log.Add("a:" + (UIClickButton.Current == a.button));
                    UIControlScene.Send(other, "OnClick");
                    UIControlScene.Send(a.Go, "OnClick");
                });
                UIScene.Frame();
                UIControlScene.Send(a.Go, "OnClick");
                Assert.AreEqual("a:True", string.Join(" ", log.ToArray()), "only the first button's list");
                Assert.IsTrue(UIClickButton.Current == null, "no button current afterwards");
                UIControlScene.Send(other, "OnClick");
                Assert.AreEqual("a:True b", string.Join(" ", log.ToArray()), "the other clicks afterwards");
                b.OnClick();
                Assert.AreEqual("a:True b b", string.Join(" ", log.ToArray()), "a caller clicks it too");
            }
        }

        [Test]
        public void SpritesFollowTheState()
        {
            string[] table = {
                // hover sprite, pressed sprite, steps, sprite shown
                "over", "down", "H", "over",
                "over", "down", "HP", "down",
                "", "", "H", "up",
                "", "", "P", "up",
                "over", "", "HP", "over",
                "over", "down", "HPe", "up",
            };
            for (int i = 0; i < table.Length; i += 4)
            {
                using (SpriteButton b = new SpriteButton())
                {
                    b.button.HoverSprite = table[i];
                    b.button.PressedSprite = table[i + 1];
                    UIScene.Frame();
                    foreach (char step in table[i + 2])
                    {
                        UIControlScene.Touch(UICamera.ControlScheme.Touch, b.Go, step == 'e' ? null : b.Go);
                        if (step == 'H')
                            UIControlScene.Send(b.Go, "OnHover", true);
                        else
                            UIControlScene.Send(b.Go, "OnPress", step == 'P');
                    }
                    Assert.AreEqual(table[i + 3], b.sprite.SpriteName,
                                    "hover '" + table[i] + "' pressed '" + table[i + 1] + "' " + table[i + 2]);
                }
            }
        }

        [Test]
        public void TheNormalSpriteFollowsWhenShownElseWaits()
        {
            using (SpriteButton b = new SpriteButton())
            {
                b.button.HoverSprite = "over";
                b.button.PixelSnap = true;
                UIScene.Frame();
                Assert.AreEqual("up", b.button.NormalSprite, "read from the sprite");
                b.button.NormalSprite = "up2";
                Assert.AreEqual("up2", b.sprite.SpriteName, "shown at once");

                UIControlScene.Touch(UICamera.ControlScheme.Mouse, null, b.Go);
                UIControlScene.Send(b.Go, "OnHover", true);
                b.button.NormalSprite = "up";
                Assert.AreEqual("over", b.sprite.SpriteName, "hovered: the widget keeps the hover sprite");
                UIControlScene.Send(b.Go, "OnHover", false);
                Assert.AreEqual("up", b.sprite.SpriteName, "the new name at the return to Normal");
            }
        }

        [Test]
        public void DragHighlightDecidesWhetherAForeignTouchCounts()
        {
            foreach (bool highlight in new[] { false, true })
            {
                using (SpriteButton b = new SpriteButton())
                {
                    b.button.DragHighlight = highlight;
                    UIScene.Frame();
                    GameObject elsewhere = b.input.scratch.Make("elsewhere");
                    UIControlScene.Touch(UICamera.ControlScheme.Touch, elsewhere, b.Go);
                    UIControlScene.Send(b.Go, "OnDragOver", elsewhere);
                    Assert.AreEqual(highlight ? UIControlState.Pressed : UIControlState.Normal, b.button.State,
                                    "dragged over, highlight " + highlight);
                    UIControlScene.Send(b.Go, "OnDragOut", elsewhere);
                    Assert.AreEqual(UIControlState.Normal, b.button.State, "dragged out");
                    UIControlScene.Touch(UICamera.ControlScheme.Touch, b.Go, b.Go);
                    UIControlScene.Send(b.Go, "OnDragOver", b.Go);
                    Assert.AreEqual(UIControlState.Pressed, b.button.State, "its own touch always counts");
                }
            }
        }

        [Test]
        public void EngineSpritesSwapToo()
        {
            using (UIInputScene input = new UIInputScene())
            {
                GameObject panel = UIScene.Panel(input.scratch, "panel").gameObject;
                Texture2D texture = UIScene.Texture(16, 16, Color.white);
                Sprite up = null, over = null;
                try
                {
                    Rect rect = new Rect(0, 0, 8, 8);
                    Vector2 offset = Vector2.zero;
                    up = TestPlatform.NewSprite(texture, ref rect, 1, 0, ref offset);
                    over = TestPlatform.NewSprite(texture, ref rect, 1, 0, ref offset);
                    UIEngineSprite widget = UIScene.Widget<UIEngineSprite>(input.scratch, "engine", panel, 1);
                    widget.Sprite = up;
                    widget.gameObject.AddComponent<BoxCollider>();
                    UIClickButton button = widget.gameObject.AddComponent<UIClickButton>();
                    button.HoverSprite2D = over;
                    UIScene.Frame();
                    UIControlScene.Touch(UICamera.ControlScheme.Mouse, null, widget.gameObject);
                    UIControlScene.Send(widget.gameObject, "OnHover", true);
                    Assert.IsTrue(widget.Sprite == over, "the hover sprite");
                    UIControlScene.Send(widget.gameObject, "OnPress", true);
                    Assert.IsTrue(widget.Sprite == over, "no pressed sprite: unchanged");
                    button.NormalSprite2D = over;
                    UIControlScene.Send(widget.gameObject, "OnHover", false);
                    Assert.IsTrue(button.NormalSprite2D == over && widget.Sprite == over, "the new normal sprite");
                }
                finally
                {
                    Object.DestroyImmediate(up);
                    Object.DestroyImmediate(over);
                    Object.DestroyImmediate(texture);
                }
            }
        }
    }
}
