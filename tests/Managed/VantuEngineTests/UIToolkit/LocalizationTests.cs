using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class LocalizationTests
    {
        private const string English = "greeting = Hello\n" +
                                       "greeting Mobile = Hello, phone\n" +
                                       "plain = Plain\n" +
                                       "// note = not a text\n" +
                                       "under = __twice\n" +
                                       "args = %1 and %3\n" +
                                       "ten = [%1|%10|%2]\n" +
                                       "lines = one\\ntwo\n" +
                                       "braces = {0} of {1}\n";
        private const string French = "greeting = Bonjour\nplain = Simple\n";

        // The store's state and the preference, as before the test; the loads asked for.
        internal static void WithLanguages(Action<List<string>> use)
        {
            FieldInfo[] fields = typeof(Localization).GetFields(BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public);
            object[] saved = new object[fields.Length];
            for (int i = 0; i < fields.Length; ++i)
                if (!fields[i].IsLiteral)
                    saved[i] = fields[i].GetValue(null);
            bool hadPreference = PlayerPrefs.HasKey(Localization.languagePrefKey);
            string preference = PlayerPrefs.GetString(Localization.languagePrefKey, "");
            List<string> loads = new List<string>();
            try
            {
                Reset();
                PlayerPrefs.DeleteKey(Localization.languagePrefKey);
                Localization.loadFunction = language =>
                {
                    loads.Add(language);
                    return language == "English" ? Encoding.UTF8.GetBytes(English)
                         : language == "French"  ? Encoding.UTF8.GetBytes(French)
                         : language == "Empty"   ? new byte[0]
                                                 : null;
                };
                use(loads);
            }
            finally
            {
                for (int i = 0; i < fields.Length; ++i)
                    if (!fields[i].IsLiteral && !fields[i].IsInitOnly)
                        fields[i].SetValue(null, saved[i]);
                if (hadPreference)
                    PlayerPrefs.SetString(Localization.languagePrefKey, preference);
                else
                    PlayerPrefs.DeleteKey(Localization.languagePrefKey);
            }
        }

        // The state of a run that has not looked anything up yet.
        private static void Reset()
        {
            Localization.isLoaded = false;
            Localization.languageList = null;
            Localization.languageTable = new Dictionary<string, string>();
            Localization.csvTable = new Dictionary<string, string[]>();
            Localization.languageIndex = -1;
            Localization.currentLanguage = null;
            Localization.loadFunction = null;
        }

        [Test]
        public void LookupsAndArguments()
        {
            WithLanguages(loads =>
            {
                object[,] cases = {
                    { Localization.Lookup("greeting"), "Hello, phone", "the device's variant first" },
                    { Localization.Lookup("plain"), "Plain", "a plain key" },
                    { Localization.Lookup("note"), "note", "a comment is no text" },
                    { Localization.Lookup("absent"), "absent", "a missing key gives itself" },
                    { Localization.Localize("lines"), "one\ntwo", "the line-break escape" },
                    { Localization.Get("under"), "_twice", "one underscore removed" },
                    { Localization.Get("args", "a", "b", "c"), "a and %3", "stops at the first absent placeholder" },
                    { Localization.Get("ten", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "[1|10|2]", "1 is found inside 10" },
                    { Localization.Get("args", "%1%1", "x"), "%1%1 and %3", "an argument holding its own placeholder" },
                    { Localization.Get("args", null, "x"), " and %3", "an absent argument is empty" },
                    { Localization.Format("braces", 3, 4), "3 of 4", "composite formatting" },
                };
                for (int row = 0; row < cases.GetLength(0); ++row)
                    Assert.AreEqual(cases[row, 1], cases[row, 0], (string)cases[row, 2]);
                Assert.IsTrue(Localization.Exists("greeting") && Localization.Exists("plain") && !Localization.Exists("absent"),
                              "Exists");
                Assert.AreEqual("English", string.Join(",", loads.ToArray()), "one load of the default language");
                Assert.AreEqual("English", Localization.Language, "the current language");
                Assert.AreEqual("English", PlayerPrefs.GetString(Localization.languagePrefKey, ""), "remembered");
                Assert.AreEqual("English", string.Join(",", Localization.LanguageList), "the list");
                Assert.IsTrue(Localization.IsActive, "always active");
            });
        }

        // A key that is none (content may give one) is no text: none from the lookups, false from
        // Exists, and nothing logged; the store itself still answers.
        [Test]
        public void ANullKeyIsNoText()
        {
            WithLanguages(loads =>
            {
                object[,] cases = {
                    { "Lookup", (Func<object>)(() => Localization.Lookup(null)), null },
                    { "Localize", (Func<object>)(() => Localization.Localize(null)), null },
                    { "Get", (Func<object>)(() => Localization.Get(null)), null },
                    { "Get with arguments", (Func<object>)(() => Localization.Get(null, 1, "two")), null },
                    { "Format", (Func<object>)(() => Localization.Format(null, 1)), null },
                    { "Exists", (Func<object>)(() => Localization.Exists(null)), false },
                };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    object value = "(not called)";
                    string failure = null;
                    List<string> lines = LogCapture.During(() =>
                    {
                        try
                        {
                            value = ((Func<object>)cases[row, 1])();
                        }
                        catch (Exception e)
                        {
                            failure = e.GetType().Name;
                        }
                    });
                    Assert.IsTrue(failure == null && Equals(value, cases[row, 2]) && lines.Count == 0,
                                  cases[row, 0] + ": " + (failure ?? "" + value) + ", " + lines.Count + " lines logged");
                }
                Assert.AreEqual("Hello, phone", Localization.Lookup("greeting"), "then a key as before");
            });
        }

        [Test]
        public void SwitchingLanguages()
        {
            WithLanguages(loads =>
            {
                Localization.Language = "French";
                Assert.AreEqual("Bonjour", Localization.Lookup("greeting"), "the second language");
                Localization.Language = "French";
                Assert.AreEqual("French", string.Join(",", loads.ToArray()), "the current name again loads nothing");

                Localization.Language = "Klingon";
                Assert.AreEqual("Bonjour", Localization.Lookup("greeting"), "a missing language keeps the table");
                Assert.AreEqual("Klingon", Localization.Language, "and is current");
                Assert.AreEqual("French", PlayerPrefs.GetString(Localization.languagePrefKey, ""), "but not remembered");

                Localization.Language = "";
                Assert.AreEqual("French", PlayerPrefs.GetString(Localization.languagePrefKey, ""), "an empty name keeps a filled table's preference");
                Localization.Language = "Empty";
                Localization.Language = "";
                Assert.IsTrue(!PlayerPrefs.HasKey(Localization.languagePrefKey), "and removes an empty table's");

                Localization.Load("Manual", Encoding.UTF8.GetBytes("greeting=Hi"));
                Assert.AreEqual("Hi", Localization.Lookup("greeting"), "a table loaded from bytes");
                Assert.AreEqual("Manual", Localization.Language, "is current");
                Localization.Load((TextAsset)null);
                Assert.AreEqual("Manual", Localization.Language, "a missing asset installs nothing");
                Assert.IsTrue(!Localization.LoadTable((TextAsset)null) && !Localization.LoadTable((byte[])null), "nor a table");
            });
        }

        [Test]
        public void AMissingDefaultIsLoadedOnce()
        {
            WithLanguages(loads =>
            {
                Localization.loadFunction = language =>
                {
                    loads.Add(language);
                    return null;
                };
                Assert.AreEqual("greeting", Localization.Lookup("greeting"), "the key");
                Assert.AreEqual("plain", Localization.Lookup("plain"), "again");
                Assert.AreEqual("English", string.Join(",", loads.ToArray()), "no second load");
            });
            WithLanguages(loads =>
            {
                Localization.loadFunction = null;
                Assert.AreEqual("greeting", Localization.Lookup("greeting"), "no language resource in the test data");
            });
        }

        [Test]
        public void MultiLanguageTables()
        {
            WithLanguages(loads =>
            {
                string table = "KEY,English,Deutsch\n" +
                               "yes,Yes,Ja\n" +
                               "yes,Again,Wieder\n" +
                               "lonely\n" +
                               "short,Only English\n" +
                               "\"quoted, key\",\"a, b\",\"c \"\"d\"\"\"\n";
                // No language file: the table is all there is.
                Localization.loadFunction = language =>
                {
                    loads.Add(language);
                    return null;
                };
                List<string> log = LogCapture.During(() =>
                    Assert.IsTrue(Localization.LoadTable(Encoding.UTF8.GetBytes(table)), "loaded"));
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "a repeated key is an error");
                Assert.IsTrue(log[0].Contains("yes"), "naming the key: " + log[0]);

                Assert.IsTrue(Localization.SelectLanguage("Deutsch"), "a column");
                Assert.AreEqual("English,Deutsch", string.Join(",", Localization.LanguageList), "the header's languages");
                Dictionary<string, string[]> rows = Localization.Dictionary;
                Assert.IsTrue(rows.ContainsKey("KEY") && !rows.ContainsKey("lonely"), "the header is a row; a short row is skipped");
                Assert.AreEqual("Yes", rows["yes"][0], "the first row kept");
                Assert.AreEqual("Ja", Localization.Lookup("yes"), "its text");
                Assert.AreEqual("c \"d\"", Localization.Lookup("quoted, key"), "a quoted cell");
                Assert.AreEqual("short", Localization.Lookup("short"), "a row too short for the column");
                Assert.AreEqual("Deutsch", Localization.Language, "current");
                Assert.AreEqual("Deutsch", PlayerPrefs.GetString(Localization.languagePrefKey, ""), "remembered");
                Assert.IsTrue(!Localization.SelectLanguage("Klingon"), "no such column");
                Assert.AreEqual("yes", Localization.Lookup("yes"), "then no column is selected");
                Assert.IsTrue(!Localization.LoadTable(Encoding.UTF8.GetBytes("onlykey\n")), "a header of one cell");
                Assert.AreEqual("Ja", Localization.Dictionary["yes"][1], "changes nothing");
            });
        }

        [Test]
        public void TheChoiceSurvivesARestart()
        {
            WithLanguages(loads =>
            {
                try
                {
                    ChoiceAfterRestart(loads);
                }
                finally
                {
                    PlayerPrefs.DeleteKey(Localization.languagePrefKey);
                    PlayerPrefs.Save();
                }
            });
        }

        private static void ChoiceAfterRestart(List<string> loads)
        {
            {
                Localization.Language = "French";
                PlayerPrefs.Save();
                TestPlatform.ReloadPreferences();
                Func<string, byte[]> files = language => language == "French" ? Encoding.UTF8.GetBytes(French) : null;
                Reset();
                Localization.loadFunction = language =>
                {
                    loads.Add(language);
                    return files(language);
                };
                Assert.AreEqual("Bonjour", Localization.Lookup("greeting"), "the remembered language after a new start");
                Assert.AreEqual("French,French", string.Join(",", loads.ToArray()), "loaded from the preference");
            }
        }
    }
}
