using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIScrollingTextListTests
    {
        private static UIScrollingTextList List(Scratch scratch, string name, UIBitmapFont font,
                                                UIScrollingTextList.Style style)
        {
            GameObject go = scratch.Make(name);
            go.AddComponent<UIPanel>();
            UITextLabel label = UILabels.Make<UITextLabel>(scratch, go, "text", font, 400, 100);
            label.lineSpacing = 10;
            UIScrollingTextList list = go.AddComponent<UIScrollingTextList>();
            list.style = style;
            list.label = label;
            UIScene.Frame();
            return list;
        }

        // A label 100 high with lines 20 apart shows 5 of 12 lines; the scroll value picks
        // which, a full history reuses its oldest paragraph, and the chat style starts at the end.
        [Test]
        public void LinesShownFollowTheScrollValueAndTheHistory()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                UIBitmapFont font = UILabels.TenFont(scratch);
                UIScrollingTextList list = List(scratch, "list", font, UIScrollingTextList.Style.Text);
                for (int i = 0; i < 12; ++i)
                    list.Add(((char)('a' + i % 10)).ToString() + i);
                UIScene.Frame();
                Assert.AreEqual("20 7 12", list.RowHeight + " " + list.ScrollHeight + " " + list.totalLines,
                                "line height, scroll height, lines");
                Assert.AreEqual("a0|b1|c2|d3|e4", UILabels.Shown(list.label.Text), "from the top");
                list.ScrollValue = 0.3f;
                Assert.AreEqual("c2|d3|e4|f5|g6", UILabels.Shown(list.label.Text), "0.3 of 7 skips 2 lines");

                list.paragraphHistory = 12;
                UIScrollingTextList.Paragraph oldest = list.paragraphs.items[0];
                list.Add("j");
                Assert.IsTrue(list.paragraphs.count == 12 && list.paragraphs.items[11] == oldest,
                              "the oldest paragraph is reused at the end");

                UIScrollingTextList chat = List(scratch, "chat", font, UIScrollingTextList.Style.Chat);
                Assert.AreEqual(1f, chat.ScrollValue, "a chat starts at the end");

                UIScrollingTextList bare = List(scratch, "bare", null, UIScrollingTextList.Style.Text);
                bare.Add("abc");
                Assert.IsTrue(bare.paragraphs.count == 1 && string.IsNullOrEmpty(bare.label.Text),
                              "without a font only the paragraph list changes");
            }
        }
    }
}
