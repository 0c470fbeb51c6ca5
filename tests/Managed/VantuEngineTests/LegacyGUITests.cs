using System;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests.Fixtures
{
    public class OffsetHolder : MonoBehaviour
    {
        public RectOffset margin;
    }
}

namespace VantuTests
{
    public class LegacyGUITests
    {
        [Test]
        public void GUITextKeepsItsTextAndFailsOnceDestroyed()
        {
            GameObject holder = new GameObject("label");
            GUIText text = holder.AddComponent<GUIText>();
            Assert.IsTrue(holder.guiText == text, "the game object's GUI text");
            Assert.AreEqual("", text.text, "a new text is empty");
            text.text = "Frame 1 \u00e9";
            Assert.AreEqual("Frame 1 \u00e9", text.text, "non-ASCII text");
            text.text = null;
            Assert.AreEqual("", text.text, "null clears");
            text.alignment = TextAlignment.Right;
            text.anchor = TextAnchor.LowerRight;
            VantuEngine.Object.DestroyImmediate(holder);
            Assert.IsTrue(Scene.Throws(() => { string s = text.text; }).StartsWith("System.NullReferenceException"),
                          "a destroyed text");
        }

        [Test]
        public void RectOffsetGrowsAndShrinksRectangles()
        {
            RectOffset offset = new RectOffset();
            Assert.AreEqual(0, offset.left + offset.right + offset.top + offset.bottom, "all zero");
            Assert.AreEqual(0, offset.horizontal + offset.vertical, "no sums");
            offset.left = 2;
            offset.right = 3;
            offset.top = 4;
            offset.bottom = 5;
            Assert.AreEqual(5, offset.horizontal, "left + right");
            Assert.AreEqual(9, offset.vertical, "top + bottom");
            Rect grown = offset.Add(new Rect(10, 10, 100, 100));
            Assert.AreEqual(new Rect(8, 6, 105, 109), grown, "added");
            Assert.AreEqual(new Rect(10, 10, 100, 100), offset.Remove(grown), "removed again");
            Assert.AreEqual("RectOffset (l:2 r:3 t:4 b:5)", offset.ToString(), "text");
        }

        [Test]
        public void ARectOffsetFieldIsCopiedWithItsScript()
        {
            GameObject holder = new GameObject("holder");
            try
            {
                OffsetHolder original = holder.AddComponent<OffsetHolder>();
                original.margin = new RectOffset();
                original.margin.left = 7;
                original.margin.bottom = -3;
                OffsetHolder copy = (OffsetHolder)VantuEngine.Object.Instantiate(original);
                try
                {
                    Assert.IsTrue(copy.margin != null && copy.margin != original.margin, "an offset of its own");
                    Assert.AreEqual(7, copy.margin.left, "left");
                    Assert.AreEqual(-3, copy.margin.bottom, "bottom");
                    copy.margin.left = 1;
                    Assert.AreEqual(7, original.margin.left, "the original's untouched");
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(copy.gameObject);
                }
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(holder);
            }
        }
    }
}
