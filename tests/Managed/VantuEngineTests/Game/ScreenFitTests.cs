using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameServices
{
    public class ScreenFitTests
    {
        private struct SizeCase
        {
            public FitSource width, height;
            public Vector2 fixedSize, reference;
            public Vector3 startScale;
            public Vector2 expected;
            public string what;
        }

        private static SizeCase Size(FitSource width, FitSource height, float fx, float fy, float rx, float ry,
                                     float ex, float ey, string what)
        {
            SizeCase c = new SizeCase();
            c.width = width;
            c.height = height;
            c.fixedSize = new Vector2(fx, fy);
            c.reference = new Vector2(rx, ry);
            c.startScale = new Vector3(3f, 4f, 1f);
            c.expected = new Vector2(ex, ey);
            c.what = what;
            return c;
        }

        private static ScreenFit Fitted(SceneHelperFixture f, Vector3 startScale)
        {
            GameObject go = f.Object("fitted");
            go.transform.localScale = startScale;
            return go.AddComponent<ScreenFit>();
        }

        [Test]
        public void EachAxisTakesItsSourceAndIsScaledFromTheDesignScreen()
        {
            SizeCase[] cases =
            {
                Size(FitSource.Fixed, FitSource.MatchOther, 100, 0, 320, 480, 200, 200, "fixed width, height matched after scaling"),
                Size(FitSource.MatchOther, FitSource.Fixed, 0, 50, 0, 480, 100, 100, "the height is scaled before it is copied"),
                Size(FitSource.MatchOther, FitSource.MatchOther, 10, 10, 0, 0, 0, 0, "both matched"),
                Size(FitSource.Fixed, FitSource.Fixed, 30, 40, 0, 0, 30, 40, "no design size"),
                Size(FitSource.StartScale, FitSource.StartScale, 0, 0, 320, 0, 6, 4, "start scale, only x scaled"),
                Size(FitSource.FixedTimesBase, FitSource.FixedTimesBase, 0.5f, 0.25f, 0, 0, 320, 240, "times the screen"),
                Size(FitSource.Screen, FitSource.Screen, 0, 0, 1280, 0, 320, 960, "the screen, x scaled"),
                Size((FitSource)6, FitSource.Fixed, 5, 5, 0, 0, 0, 5, "a source above the range"),
            };
            using (SceneHelperFixture f = new SceneHelperFixture())
                foreach (SizeCase c in cases)
                {
                    TestPlatform.SetScreenSize(640, 960);
                    ScreenFit fit = Fitted(f, c.startScale);
                    fit.WidthSource = c.width;
                    fit.HeightSource = c.height;
                    fit.FixedSize = c.fixedSize;
                    fit.ReferenceSize = c.reference;
                    SceneHelperFixture.Step();
                    Vector3 scale = fit.transform.localScale;
                    Assert.IsTrue(SceneHelperFixture.Near(new Vector2(scale.x, scale.y), c.expected) && scale.z == 1f,
                                  c.what + ": " + scale);
                }
        }

        [Test]
        public void TheTextureSourceReadsTheMainTextureOrGivesZeroWithAnError()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                TestPlatform.SetScreenSize(640, 960);
                ScreenFit fit = Fitted(f, Vector3.one);
                fit.gameObject.AddComponent<MeshRenderer>().sharedMaterial = f.Textured(16, 8);
                fit.WidthSource = fit.HeightSource = FitSource.TextureSize;
                SceneHelperFixture.Step();
                Assert.IsTrue(fit.transform.localScale == new Vector3(16, 8, 1), "the texture's size");

                ScreenFit bare = Fitted(f, Vector3.one);
                bare.WidthSource = FitSource.TextureSize;
                bare.HeightSource = FitSource.Fixed;
                bare.FixedSize = new Vector2(7, 9);
                List<string> lines = SceneHelperFixture.Logged(SceneHelperFixture.Step);
                Assert.IsTrue(bare.transform.localScale == new Vector3(0, 9, 1), "no texture: 0 on that axis");
                Assert.AreEqual(1, lines.Count, "one error line");
            }
        }

        private struct AnchorCase
        {
            public int anchor;
            public bool byCentre;
            public float x, y;

            public AnchorCase(int anchor, bool byCentre, float x, float y)
            {
                this.anchor = anchor;
                this.byCentre = byCentre;
                this.x = x;
                this.y = y;
            }
        }

        [Test]
        public void AnchorsPinTheEdgeOrTheCentre()
        {
            // A 100 x 50 object on a 640 x 960 screen.
            AnchorCase[] cases =
            {
                new AnchorCase(1, false, -270, 455), new AnchorCase(2, false, 0, 455), new AnchorCase(3, false, 270, 455),
                new AnchorCase(4, false, -270, 0), new AnchorCase(5, false, 0, 0), new AnchorCase(6, false, 270, 0),
                new AnchorCase(7, false, -270, -455), new AnchorCase(8, false, 0, -455), new AnchorCase(9, false, 270, -455),
                new AnchorCase(1, true, -320, 480), new AnchorCase(6, true, 320, 0), new AnchorCase(9, true, 320, -480),
                new AnchorCase(12, false, 270, -455),
            };
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                TestPlatform.SetScreenSize(640, 960);
                foreach (AnchorCase c in cases)
                {
                    ScreenFit fit = Fitted(f, Vector3.one);
                    fit.WidthSource = fit.HeightSource = FitSource.Fixed;
                    fit.FixedSize = new Vector2(100, 50);
                    fit.Anchor = (FitAnchor)c.anchor;
                    fit.AnchorByCentre = c.byCentre;
                    fit.transform.position = new Vector3(11, 12, 13);
                    SceneHelperFixture.Step();
                    Assert.IsTrue(SceneHelperFixture.Near(fit.transform.position, new Vector3(c.x, c.y, 13)),
                                  "anchor " + c.anchor + (c.byCentre ? " by centre" : "") + ": " + fit.transform.position);
                }

                ScreenFit fractions = Fitted(f, Vector3.one);
                fractions.WidthSource = fractions.HeightSource = FitSource.StartScale;
                fractions.PositionInScreenFractions = true;
                fractions.transform.position = new Vector3(0.25f, 0.5f, 3);
                SceneHelperFixture.Step();
                Assert.IsTrue(SceneHelperFixture.Near(fractions.transform.position, new Vector3(160, 480, 3)),
                              "fractions of the screen without an anchor");

                // Against the parent's scale: the base is (200, 100) and the object 100 x 50.
                GameObject parent = f.Object("parent");
                parent.transform.localScale = new Vector3(200, 100, 1);
                ScreenFit child = Fitted(f, Vector3.one);
                child.transform.parent = parent.transform;
                child.UseParentScale = true;
                child.WidthSource = child.HeightSource = FitSource.Fixed;
                child.FixedSize = new Vector2(0.5f, 0.5f);
                child.Anchor = FitAnchor.TopRight;
                SceneHelperFixture.Step();
                Assert.IsTrue(SceneHelperFixture.Near(child.transform.position, new Vector3(50, 25, 0)),
                              "top right of the parent's scale: " + child.transform.position);
            }
        }
    }

    public class ThresholdListTests
    {
        private class Tier : ThresholdEntry
        {
            public Tier(int threshold) { this.threshold = threshold; }
        }

        private static Tier[] Tiers(params int[] thresholds)
        {
            Tier[] tiers = new Tier[thresholds.Length];
            for (int i = 0; i < thresholds.Length; i++)
                tiers[i] = thresholds[i] == int.MinValue ? null : new Tier(thresholds[i]);
            return tiers;
        }

        [Test]
        public void TheLookupTakesTheLastEntryNotAboveTheValue()
        {
            // thresholds, value, expected index (-1: none)
            object[][] cases =
            {
                new object[] { Tiers(0, 10, 50), 9, 0 }, new object[] { Tiers(0, 10, 50), 10, 1 },
                new object[] { Tiers(0, 10, 50), 1000, 2 }, new object[] { Tiers(0, 10, 50), -1, -1 },
                new object[] { Tiers(0, 10, 10), 10, 2 }, new object[] { Tiers(50, 10, 0), 20, 2 },
                new object[] { Tiers(0, 60, 10), 20, 2 }, new object[] { Tiers(), 5, -1 },
                new object[] { Tiers(0, int.MinValue, 10), 5, 0 }, new object[] { Tiers(0, 10, int.MinValue), 50, 1 },
            };
            foreach (object[] c in cases)
            {
                Tier[] tiers = (Tier[])c[0];
                Tier found = ThresholdList.FindForValue(tiers, (int)c[1]);
                int index = found == null ? -1 : System.Array.IndexOf(tiers, found);
                Assert.AreEqual(c[2], index, "value " + c[1] + " over " + tiers.Length + " entries");
            }
            Assert.IsTrue(ThresholdList.FindForValue<Tier>(null, 3) == null, "no list");
        }

        [Test]
        public void ValidationReportsEveryPairOutOfOrder()
        {
            // thresholds, label, expected error lines
            object[][] cases =
            {
                new object[] { Tiers(0, 10, 50), null, new string[0] },
                new object[] { Tiers(), "empty", new string[0] },
                new object[] { Tiers(0, 10, 10), null, new[] { "threshold not above an earlier one at index 2" } },
                new object[] { Tiers(5, 3, 1), "levels", new[] { "levels: threshold not above an earlier one at index 1",
                                                                  "levels: threshold not above an earlier one at index 2",
                                                                  "levels: threshold not above an earlier one at index 2" } },
                new object[] { Tiers(10, 20, 5), "", new[] { "threshold not above an earlier one at index 2",
                                                             "threshold not above an earlier one at index 2" } },
                new object[] { Tiers(1, int.MinValue, 0), "gaps", new[] { "gaps: threshold not above an earlier one at index 2" } },
            };
            foreach (object[] c in cases)
            {
                Tier[] tiers = (Tier[])c[0];
                string label = (string)c[1];
                bool valid = true;
                List<string> lines = SceneHelperFixture.Logged(() => valid = label == null ? ThresholdList.Validate(tiers)
                                                                                           : ThresholdList.Validate(tiers, label));
                string[] expected = (string[])c[2];
                Assert.AreEqual(string.Join("|", expected), string.Join("|", lines.ToArray()), "lines for " + label);
                Assert.AreEqual(expected.Length == 0, valid, "the answer for " + label);
            }
        }

        public class Holder : MonoBehaviour
        {
            public float field = 1.5f;
            public int count = 3;
            public float Property { get { return 2.5f; } }
            public float Method() { return 3.5f; }
        }

        [Test]
        public void TheMemberReaderReadsEachKindAndRefusesOtherTypes()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Holder holder = f.Object("holder").AddComponent<Holder>();
                Assert.AreEqual(1.5f, MemberReader.ReadFloatMember(holder, "field", 0), "a field");
                Assert.AreEqual(2.5f, MemberReader.ReadFloatMember(holder, "Property", 1), "a property");
                Assert.AreEqual(3.5f, MemberReader.ReadFloatMember(holder, "Method", 2), "a method");
                Assert.AreEqual(0f, MemberReader.ReadFloatMember(null, "field", 3), "kind 3 looks at nothing");
                Assert.AreEqual(0f, MemberReader.ReadFloatMember(holder, "Property", 0), "a property is no field");
                bool refused = false;
                try
                {
                    MemberReader.ReadFloatMember(holder, "count", 0);
                }
                catch (System.InvalidCastException)
                {
                    refused = true;
                }
                Assert.IsTrue(refused, "an int is an invalid cast");

                float value = 1f;
                List<string> lines = SceneHelperFixture.Logged(() => value = MemberReader.ReadFloatMember(holder, "missing", 1));
                Assert.IsTrue(value == 0f && lines.Count == 1, "a missing member: 0 and one line");
                lines = SceneHelperFixture.Logged(() => value = MemberReader.ReadFloatMember(null, "field", 0));
                Assert.IsTrue(value == 0f && lines.Count == 1, "no target: 0 and one line");
            }
        }
    }
}
