using System.Collections.Generic;
using Game;

namespace VantuTests.GameStartup
{
    public class LocalizedTextTests
    {
        // Answers from a table of the current language and counts every lookup.
        private sealed class CountingLookup : ITextLookup
        {
            public readonly Dictionary<string, string> table = new Dictionary<string, string>();
            public int lookups;

            public string Text(string key)
            {
                lookups++;
                string text;
                return table.TryGetValue(key, out text) ? text : key;
            }

            public string Format(string key, object[] arguments)
            {
                return string.Format(Text(key), arguments);
            }
        }

        [Test]
        public void TextsAreLookedUpWhenReadAndEmptyKeysNever()
        {
            CountingLookup lookup = new CountingLookup();
            LocalizedText.Lookup = lookup;
            try
            {
                foreach (LocalizedText empty in new[] { new LocalizedText(), new LocalizedText(""), (LocalizedText)"" })
                {
                    Assert.IsTrue(empty.ToString() == "" && empty.Get() == "" && empty.Format(1, 2) == "", "the empty text");
                }
                Assert.AreEqual(0, lookup.lookups, "no lookup for an empty key");

                LocalizedText title = "menu.title";
                Assert.IsTrue(title.key == "menu.title" && lookup.lookups == 0, "a string becomes a key, nothing looked up yet");
                lookup.table["menu.title"] = "Play";
                lookup.table["menu.score"] = "Score {0}";
                Assert.AreEqual("Play", title.ToString(), "read in the first language");
                lookup.table["menu.title"] = "Jouer";
                Assert.AreEqual("Jouer", title.ToString(), "read again after the language changed");
                LocalizedText score = "menu.score";
                Assert.IsTrue(score.Format(12) == "Score 12" && title.Get() == "Jouer", "formatted");
                Assert.AreEqual(4, lookup.lookups, "one lookup per read");
            }
            finally
            {
                LocalizedText.Lookup = LocalizedText.Default;
            }
        }
    }
}
