using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    // Characters with per-level pictures, character settings with their reference sizes and a
    // panel to put the screens under; every global put back at the end.
    public sealed class CharacterRig : IDisposable
    {
        public readonly MapFixture m = new MapFixture();
        public readonly GameObject root;
        public readonly CharacterSettings settings;
        public readonly VantuTests.GameScreens.TableLookup texts = new VantuTests.GameScreens.TableLookup();
        private readonly CharacterSettings m_Settings = CharacterSettings.instance;
        private readonly ITextLookup m_Lookup = LocalizedText.Lookup;

        public CharacterRig()
        {
            CharacterSettings.instance = null;
            LocalizedText.Lookup = texts;
            settings = m.startup.Woken<CharacterSettings>("Settings", s =>
            {
                s.pictureReferenceWidth = 100f;
                s.pictureReferenceHeight = 100f;
                s.powerCurve = new PowerCurve { @base = 10f, perLevel = 2f };
            });
            root = m.startup.Object("Root");
            root.AddComponent<UIPanel>();
        }

        // A character of the colour set whose level table starts a picture of the given size at
        // every listed level.
        public ItemReward Character(string name, ElementType colors, int[] levels, int pictureHeight)
        {
            ItemReward item = m.profile.Item(name, colors);
            TeamCharacterDefinition def = item.target;
            def.nameText = new LocalizedText { key = name + ".name" };
            def.levelTable = new TeamLevelEntry[levels.Length];
            for (int i = 0; i < levels.Length; i++)
            {
                Texture2D picture = new Texture2D(100, pictureHeight);
                m.profile.made.Add(picture);
                def.levelTable[i] = new TeamLevelEntry { threshold = levels[i], picture = picture,
                                                         abilityText = new LocalizedText { key = name + ".ability" + levels[i] } };
            }
            return item;
        }

        public ElementType Colors(string name, Color first)
        {
            ElementType colors = m.profile.Asset<ElementType>(name);
            colors.color1 = first;
            colors.color2 = new Color(0f, 1f, 0f, 1f);
            colors.color3 = new Color(0f, 0f, 1f, 0.5f);
            return colors;
        }

        public static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        public static T Widget<T>(GameObject parent, string name) where T : Component
        {
            return Child(parent, name).AddComponent<T>();
        }

        // A cell prefab-like object: every reference of the cell under it.
        public CollectionCell Cell(GameObject parent)
        {
            GameObject go = Child(parent, "Cell");
            CollectionCell cell = go.AddComponent<CollectionCell>();
            cell.portrait = Widget<UISprite>(go, "Portrait");
            cell.picture = Widget<UITextureWidget>(go, "Picture");
            cell.picture.gameObject.AddComponent<BoxCollider>();
            cell.picture.Width = 80;
            cell.picture.Height = 60;
            cell.picture.transform.localPosition = new Vector3(5f, 10f, 0f);
            cell.levelLabel = Widget<UITextLabel>(go, "Level");
            cell.nameLabel = Widget<UITextLabel>(go, "Name");
            cell.levelBadge = Widget<UISprite>(go, "LevelBadge");
            cell.frameWidget = Widget<UISprite>(go, "Frame");
            cell.openUpgradeButton = Widget<UIClickButton>(go, "Upgrade");
            cell.openCardButton = Widget<UIClickButton>(go, "Card");
            cell.ownedDecoration = Child(go, "Owned").transform;
            cell.upgradeBadge = Widget<UISprite>(go, "UpgradeBadge");
            cell.newMarker = Widget<UISprite>(go, "New");
            cell.levelBadgeSlot = 1;
            cell.frameSlot = 2;
            return cell;
        }

        public void Dispose()
        {
            m.Dispose();
            if (settings != null)
                Object.DestroyImmediate(settings.gameObject);
            CharacterSettings.instance = m_Settings;
            LocalizedText.Lookup = m_Lookup;
        }
    }

    public class CollectionCellTests
    {
        [Test]
        public void ACellShowsOwnedAndLockedCharacters()
        {
            // owned level (0: not owned); level text, picture colour, badge, collider, owned decoration;
            // the portrait mode and the portrait's aspect source it gives.
            var cases = new[] {
                new { level = 0, text = CollectionCell.LockedLevelText, color = Color.black, badge = false, collider = false,
                      portraitMode = true, aspect = UIWidget.AspectRatioSource.BasedOnWidth },
                new { level = 3, text = "3", color = Color.white, badge = true, collider = true,
                      portraitMode = false, aspect = UIWidget.AspectRatioSource.Free },
            };
            foreach (var c in cases)
                using (CharacterRig r = new CharacterRig())
                {
                    ElementType red = r.Colors("Red", Color.red);
                    ItemReward item = r.Character("Hero", red, new[] { 1, 3 }, 100);
                    ItemRecord entry = c.level > 0 ? r.m.Data.AddItemRecord(item, c.level) : null;
                    r.m.Data.newCharacters.Add(new ItemRecord { asset = item, level = 1 });
                    r.texts.table["Hero.name"] = "Hero";
                    CollectionCell cell = r.Cell(r.root);
                    cell.portrait.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnHeight;
                    cell.Setup(item.target, entry, null, "hero", c.portraitMode, new CellColors(), 0.5f);
                    string what = "level " + c.level;
                    Assert.AreEqual(c.aspect, cell.portrait.keepAspectRatio, what + ": the portrait mode");
                    Assert.AreEqual(c.text, cell.levelLabel.Text, what + ": level text");
                    Assert.AreEqual("Hero", cell.nameLabel.Text, what + ": name");
                    Assert.IsTrue(cell.picture.MainTexture == item.target.GetLevelTexture(Math.Max(1, c.level)), what + ": picture");
                    Assert.AreEqual(c.color, cell.picture.Color, what + ": picture colour");
                    Assert.AreEqual(c.color, cell.portrait.Color, what + ": portrait colour");
                    Assert.AreEqual(c.badge, cell.levelBadge.gameObject.activeSelf, what + ": level badge");
                    Assert.AreEqual(c.badge, cell.ownedDecoration.gameObject.activeSelf, what + ": owned decoration");
                    Assert.AreEqual(c.collider, cell.picture.GetComponent<Collider>().enabled, what + ": collider");
                    Assert.AreEqual(c.level > 0, cell.newMarker.gameObject.activeSelf, what + ": new marker");
                    Assert.AreEqual(c.level == 0, cell.Locked, what + ": locked");
                    Assert.AreEqual(Color.green, cell.frameWidget.Color, what + ": frame in slot 2");
                }
        }

        [Test]
        public void ThePictureFollowsItsTextureAndKeepsItsBottomEdge()
        {
            // picture height, reference height; width, height, centre y after two refreshes.
            var cases = new[] {
                new { texture = 200, reference = 100f, width = 80, height = 120, y = 40f },
                new { texture = 50, reference = 100f, width = 80, height = 30, y = -5f },
                new { texture = 200, reference = 0f, width = 80, height = 60, y = 10f },
            };
            foreach (var c in cases)
                using (CharacterRig r = new CharacterRig())
                {
                    r.settings.pictureReferenceHeight = c.reference;
                    ItemReward item = r.Character("Hero", r.Colors("Red", Color.red), new[] { 1 }, c.texture);
                    ItemRecord entry = r.m.Data.AddItemRecord(item, 1);
                    CollectionCell cell = r.Cell(r.root);
                    cell.Setup(item.target, entry, null, "", false, new CellColors(), 0.5f);
                    cell.Refresh();
                    string what = "texture " + c.texture + " over " + c.reference;
                    Assert.AreEqual(c.width, cell.picture.Width, what + ": width");
                    Assert.AreEqual(c.height, cell.picture.Height, what + ": height");
                    Assert.AreEqual(c.y, cell.picture.transform.localPosition.y, what + ": centre");
                    Assert.AreEqual(60f, cell.baseHeight, what + ": the base size is captured once");
                }
            using (CharacterRig r = new CharacterRig())
            {
                ItemReward item = r.Character("Hero", r.Colors("Red", Color.red), new int[0], 100);
                CollectionCell cell = r.Cell(r.root);
                cell.Setup(item.target, r.m.Data.AddItemRecord(item, 2), null, "", false, new CellColors(), 0.5f);
                Assert.IsTrue(cell.picture.Width == 80 && cell.picture.Height == 60, "no picture at the level: the base size");
                cell.Setup(null, null, null, "", false, new CellColors(), 0.5f);
                Assert.IsTrue(!cell.picture.GetComponent<Collider>().enabled && !cell.levelBadge.gameObject.activeSelf &&
                              !cell.frameWidget.gameObject.activeSelf, "no character: collider off, badge and frame hidden");
            }
        }

        [Test]
        public void DimmingTweensOnlyOnAChangeOfAnOwnedCell()
        {
            using (CharacterRig r = new CharacterRig())
            {
                ElementType red = r.Colors("Red", Color.red);
                ItemReward owned = r.Character("Hero", red, new[] { 1 }, 100);
                ItemReward other = r.Character("Other", red, new[] { 1 }, 100);
                CollectionCell cell = r.Cell(r.root);
                cell.Setup(owned.target, r.m.Data.AddItemRecord(owned, 1), null, "hero", false, new CellColors(), 0.5f);
                cell.SetDimmed(true);
                Assert.IsTrue(cell.Dimmed && cell.pictureTween.to == cell.colors.pictureDimmed && cell.pictureTween.enabled, "dimming tweens");
                cell.pictureTween.to = Color.red;
                cell.SetDimmed(true);
                Assert.AreEqual(Color.red, cell.pictureTween.to, "dimming again plays nothing");
                cell.SetDimmed(false);
                Assert.IsTrue(!cell.Dimmed && cell.pictureTween.to == cell.colors.pictureNormal, "restoring tweens back");

                CollectionCell locked = r.Cell(r.root);
                locked.Setup(other.target, null, null, "other", false, new CellColors(), 0.5f);
                locked.SetDimmed(true);
                Assert.IsTrue(!locked.Dimmed && locked.pictureTween.to == Color.black, "a locked cell is never dimmed");
            }
        }
    }
}
