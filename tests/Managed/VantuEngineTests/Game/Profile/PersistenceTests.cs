using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameProfile
{
    // A plain object with fields marked one by one, a nested list and a reference.
    public class MarkedFields
    {
        [PersistentField] public int n;
        [PersistentField] public List<string> names;
        [PersistentField] public ItemReward asset;
        public int notStored = 7;
    }

    // A plain object that can lead back to itself.
    [PersistentClass]
    public class LinkedFields
    {
        public int n;
        public LinkedFields next;
    }

    public class PersistenceTests
    {
        private static string Describe<T>(List<T> list)
        {
            if (list == null)
                return "null";
            List<string> parts = new List<string>();
            foreach (T item in list)
                parts.Add(item == null ? "null" : item is ItemRecord ? ((item as ItemRecord).asset != null ? (item as ItemRecord).asset.name : "none") + "@" + (item as ItemRecord).level : item.ToString());
            return "[" + string.Join(",", parts.ToArray()) + "]";
        }

        [Test]
        public void EveryKindRoundTripsThroughAnotherStore()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ItemReward a = f.Item("A", f.Asset<ElementType>("Fire"));
                ItemReward lost = f.Item("Lost", f.Asset<ElementType>("Water"));
                NamedObjectGroup[] catalogue = ProfileFixture.Catalogue(a);
                Persistence writer = new Persistence("W", catalogue);
                Persistence reader = new Persistence("R", catalogue);
                DateTime when = new DateTime(2023, 2, 28, 10, 20, 30, 750);
                writer.Set("b", true);
                writer.Set("i", -42);
                writer.Set("f", 2.5f);
                writer.Set("s", "text");
                writer.Set("d", when);
                Assert.IsTrue(reader.Get("b", false) && reader.Get("i", 0) == -42 && reader.Get("f", 0f) == 2.5f && reader.Get("s", "") == "text", "the primitives");
                Assert.AreEqual(new DateTime(2023, 2, 28, 10, 20, 30), reader.Get<DateTime>("d"), "a date-time in whole seconds");
                Assert.IsTrue(reader.Get("missing", true) && reader.Get<DateTime>("missing") == f.now, "missing keys read as the defaults (now for a date-time)");

                object[][] lists = {
                    new object[] { new List<bool> { true, false, true }, "[True,False,True]" },
                    new object[] { new List<int> { 3, -1, 0 }, "[3,-1,0]" },
                    new object[] { new List<float> { 0.5f, -2f }, "[0.5,-2]" },
                    new object[] { new List<string> { "x", "", "z" }, "[x,,z]" },
                };
                writer.Set("list", (List<bool>)lists[0][0]);
                Assert.AreEqual(lists[0][1], Describe(reader.Get<List<bool>>("list")), "a list of booleans");
                writer.Set("list", (List<int>)lists[1][0]);
                Assert.AreEqual(lists[1][1], Describe(reader.Get<List<int>>("list")), "a list of integers");
                writer.Set("list", (List<float>)lists[2][0]);
                Assert.AreEqual(lists[2][1], Describe(reader.Get<List<float>>("list")), "a list of floats");
                writer.Set("list", (List<string>)lists[3][0]);
                Assert.AreEqual(lists[3][1], Describe(reader.Get<List<string>>("list")), "a list of strings");
                writer.Set("list", new List<DateTime> { when, DateTime.MinValue });
                List<DateTime> times = reader.Get<List<DateTime>>("list");
                Assert.IsTrue(times.Count == 2 && times[0] == new DateTime(2023, 2, 28, 10, 20, 30) && times[1] == DateTime.MinValue, "a list of date-times");
                Assert.IsTrue(reader.Get<List<int>>("never") == null, "a list never saved reads as the default, not as an empty list");

                writer.Set("o", a);
                Assert.IsTrue(reader.Get<ItemReward>("o") == a, "a registered reference");
                writer.Set<ItemReward>("o", null);
                Assert.IsTrue(PlayerPrefs.GetString("o", "?") == "" && reader.Get<ItemReward>("o") == null, "null stores the empty name");
                writer.Set("o", lost);
                Assert.IsTrue(PlayerPrefs.GetString("o", "?") == "" && reader.Get<ItemReward>("o") == null, "an unregistered object stores no name");
                PlayerPrefs.SetString("o", "Gone");
                Assert.IsTrue(reader.Get<ItemReward>("o", a) == a, "a stored name the catalogue does not hold reads as the default");

                writer.Set("list", new List<ItemRecord> { new ItemRecord { asset = a, level = 3 }, null, new ItemRecord { asset = a, level = 1 } });
                Assert.AreEqual("[A@3,null,A@1]", Describe(reader.Get<List<ItemRecord>>("list")), "a list of plain objects with references");
                writer.Set("k", new MarkedFields { n = 5, names = new List<string> { "p", "q" }, asset = a, notStored = 1 });
                MarkedFields back = reader.Get<MarkedFields>("k", null);
                Assert.IsTrue(back.n == 5 && Describe(back.names) == "[p,q]" && back.asset == a && back.notStored == 7, "marked fields only, nested list and reference");
                writer.Set("k", new MarkedFields { n = 1 });
                back = reader.Get<MarkedFields>("k", null);
                Assert.IsTrue(back.names == null && back.n == 1, "a null nested list reads back as none");
            }
        }

        [Test]
        public void TheLayoutIsTheStoresOwn()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ItemReward a = f.Item("A", f.Asset<ElementType>("Fire"));
                Persistence store = new Persistence("W", ProfileFixture.Catalogue(a));
                store.Set("b", false);
                store.Set("d", new DateTime(2020, 1, 2, 3, 4, 5));
                store.Set("list", new List<ItemRecord> { new ItemRecord { asset = a, level = 4 } });
                store.Set("k", new StageRecord { stage = 9 });
                string[][] expected = {
                    new[] { "b", "0" },
                    new[] { "~d", "1" }, new[] { "~d.year", "2020" }, new[] { "~d.month", "1" }, new[] { "~d.day", "2" },
                    new[] { "~d.hour", "3" }, new[] { "~d.minute", "4" }, new[] { "~d.second", "5" },
                    new[] { "$list#count", "1" }, new[] { "~$list#0", "1" }, new[] { "~$list#0.level", "4" },
                    new[] { "~k", "1" }, new[] { "~k.stage", "9" },
                };
                foreach (string[] pair in expected)
                    Assert.AreEqual(pair[1], PlayerPrefs.GetInt(pair[0], -99).ToString(), "the raw value of " + pair[0]);
                Assert.AreEqual("A", PlayerPrefs.GetString("~$list#0.asset", "?"), "a reference is its registered name");

                store.Delete<List<ItemRecord>>("list");
                Assert.IsTrue(!PlayerPrefs.HasKey("$list#count") && !PlayerPrefs.HasKey("$list#0"), "a list's delete takes its count and element keys");
                Assert.IsTrue(PlayerPrefs.HasKey("~$list#0.level"), "an element's own keys stay behind");
                store.Delete<DateTime>("d");
                Assert.IsTrue(!PlayerPrefs.HasKey("~d") && !PlayerPrefs.HasKey("~d.second"), "a date-time's delete takes the flag and components");
                store.Delete<StageRecord>("k");
                Assert.IsTrue(!PlayerPrefs.HasKey("~k") && !PlayerPrefs.HasKey("~k.stage") && store.Get<StageRecord>("k", null) == null, "a plain object's delete");
            }
        }

        [Test]
        public void TheCloudObjectMirrorsAndAnswersReads()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                CloudObject cloud = new CloudObject("Progress");
                Persistence store = new Persistence(cloud, null);
                store.Set("i", 3);
                store.Set("s", "x");
                store.Set("k", new StageRecord { stage = 2 });
                Assert.IsTrue(cloud.Get<int>("i") == 3 && cloud.Get<string>("s") == "x" && cloud.Get<int>("~k.stage") == 2, "primitives are mirrored");
                store.DetachCloudObject();
                store.Set("i", 4);
                Assert.IsTrue(cloud.Get<int>("i") == 3 && PlayerPrefs.GetInt("i", 0) == 4, "a detached object is left alone");
                store.AttachCloudObject(cloud);
                store.cloudReadsEnabled = true;
                PlayerPrefs.SetInt("b", 1);
                Assert.IsTrue(store.Get("i", 0) == 3 && store.Get("b", false) == false && store.Get("f", 1.5f) == 1.5f, "reads come from the cloud, absent keys read the default");
                Assert.AreEqual(2, store.Get<StageRecord>("k", null).stage, "plain objects read from the cloud too");
                cloud["f"] = "not a float";
                List<string> lines = ProfileFixture.Logged(() => Assert.AreEqual(0.25f, store.Get("f", 0.25f), "a cloud value of another kind reads the default"));
                Assert.IsTrue(ProfileFixture.Count(lines, "\"f\"") == 1, "and is reported");
                store.Delete<int>("i");
                store.Delete<StageRecord>("k");
                Assert.IsTrue(cloud.ContainsKey("i") && cloud.ContainsKey("~k") && !PlayerPrefs.HasKey("i"), "deletes leave the cloud object alone");

                CloudTask task = store.SaveToCloud();
                Assert.IsTrue(task != null && cloud.ACL != null && cloud.ACL.PublicRead && !cloud.ACL.PublicWrite, "the save's access list");
                Assert.IsTrue(new Persistence((CloudObject)null, null).SaveToCloud() == null, "no cloud object, no task");
                List<string> answers = new List<string>();
                new Persistence((CloudObject)null, null).SaveToCloud((s, ok) => answers.Add("none " + ok));
                store.SaveToCloud((s, ok) => answers.Add("faulted " + ok));
                Assert.AreEqual("none False", string.Join(";", answers.ToArray()), "no task answers at once");
                ProfileFixture.Step(2);
                Assert.AreEqual("none False;faulted False", string.Join(";", answers.ToArray()), "a faulted task (the backend is not started) answers false");
            }
        }

        [Test]
        public void DamagedStoredValuesReadAsDefaults()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persistence store = new Persistence("W");
                bool refused = false;
                try
                {
                    store.Set("i", 1.5);
                }
                catch (NotSupportedException e)
                {
                    refused = e.Message.Contains("System.Double");
                }
                Assert.IsTrue(refused, "an unsupported primitive fails naming the type");
                PlayerPrefs.SetString(Persistence.CountKey("list"), "three");
                Assert.IsTrue(store.Get<List<int>>("list") == null, "a count of another kind");
                PlayerPrefs.SetInt(Persistence.CountKey("list"), int.MaxValue);
                Assert.IsTrue(store.Get<List<int>>("list") == null, "a count no list has");
                PlayerPrefs.SetInt(Persistence.CountKey("list"), -5);
                Assert.IsTrue(store.Get<List<int>>("list") == null, "a negative count");
                store.Set("gap", new List<int> { 1, 2, 3 });
                PlayerPrefs.DeleteKey(Persistence.ElementKey("gap", 1));
                Assert.AreEqual("1,0,3", string.Join(",", store.Get<List<int>>("gap").ConvertAll(v => v.ToString()).ToArray()),
                                "a missing element reads as the default and the rest are kept");
                PlayerPrefs.SetInt(Persistence.CountKey("gap"), 1000000);
                Assert.AreEqual("1,0,3", string.Join(",", store.Get<List<int>>("gap").ConvertAll(v => v.ToString()).ToArray()),
                                "a damaged count makes up no elements past the last one stored");
                PlayerPrefs.SetInt(Persistence.CountKey("gap"), -1);
                Assert.IsTrue(store.Get<List<int>>("gap") == null, "the count of a null list, whatever elements are stored");
                store.Set("d", new DateTime(2020, 1, 31));
                PlayerPrefs.SetInt(Persistence.FieldKey("d", "month"), 2);
                DateTime fallback = new DateTime(2001, 1, 1);
                Assert.AreEqual(fallback, store.Get("d", fallback), "a date that does not exist");
                PlayerPrefs.SetString(Persistence.FieldKey("d", "month"), "May");
                Assert.AreEqual(fallback, store.Get("d", fallback), "a component of another kind");
                // A value of another kind than the one asked reads as the default, with a warning
                // naming the key.
                PlayerPrefs.SetString("i", "777");
                PlayerPrefs.SetInt("s", 5);
                PlayerPrefs.SetFloat("b", 1f);
                PlayerPrefs.SetInt("f", 3);
                int number = 0;
                string text = null;
                bool flag = true;
                float real = 0f;
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    number = store.Get("i", 50);
                    text = store.Get("s", "none");
                    flag = store.Get("b", false);
                    real = store.Get("f", 0.5f);
                });
                Assert.IsTrue(number == 50 && text == "none" && !flag && real == 0.5f, "the defaults");
                foreach (string key in new[] { "\"i\" is not a Int32", "\"s\" is not a String", "\"b\" is not a Boolean", "\"f\" is not a Single" })
                    Assert.IsTrue(ProfileFixture.Count(lines, key) == 1, "a warning: " + key + " in " + string.Join(" | ", lines.ToArray()));
            }
        }

        [Test]
        public void ObjectsThatLeadBackOrNestTooDeeplyAreRefused()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persistence store = new Persistence("W");
                LinkedFields a = new LinkedFields { n = 1 }, b = new LinkedFields { n = 2 };
                a.next = b;
                b.next = a;
                List<string> lines = ProfileFixture.Logged(() => store.Set("cycle", a));
                Assert.AreEqual(1, ProfileFixture.Count(lines, "Error: " + Persistence.CycleText), "one error for the cycle");
                LinkedFields read = store.Get<LinkedFields>("cycle", null);
                Assert.IsTrue(read != null && read.n == 1 && read.next != null && read.next.n == 2 && read.next.next == null,
                              "everything up to the reference back is stored");

                a.next = a;
                lines = ProfileFixture.Logged(() => store.Set("self", a));
                Assert.AreEqual(1, ProfileFixture.Count(lines, "Error: " + Persistence.CycleText), "an object holding itself");

                LinkedFields chain = null;
                for (int i = 0; i < Persistence.MaxFieldDepth + 5; i++)
                    chain = new LinkedFields { n = i, next = chain };
                lines = ProfileFixture.Logged(() => store.Set("deep", chain));
                Assert.AreEqual(1, ProfileFixture.Count(lines, "Error: " + Persistence.DepthText), "one error for a nesting too deep");
                int depth = 0;
                for (LinkedFields at = store.Get<LinkedFields>("deep", null); at != null; at = at.next)
                    depth++;
                Assert.AreEqual(Persistence.MaxFieldDepth, depth, "the nesting is kept down to the limit");
            }
        }

        // Every preference key a profile key can expand to (the value itself, a list's count and
        // elements, a flag with its fields and date components), as the preferences store it.
        private static List<string> Expansions(string key)
        {
            List<string> keys = new List<string> { key, Persistence.CountKey(key), Persistence.FlagKey(key) };
            for (int i = 0; i < 200; i++)
            {
                string element = Persistence.ElementKey(key, i);
                keys.Add(element);
                keys.Add(Persistence.FlagKey(element));
                foreach (string field in new[] { "asset", "level" })
                    keys.Add(Persistence.FieldKey(element, field));
            }
            foreach (string field in Persistence.DateTimeComponents)
                keys.Add(Persistence.FieldKey(key, field));
            keys.Add(Persistence.FieldKey(key, "stage"));
            for (int i = 0; i < keys.Count; i++)
                keys[i] = keys[i].Replace("@", "_");
            return keys;
        }

        [Test]
        public void NoProfileKeyEqualsAnother()
        {
            Assert.IsTrue(Persistence.ElementKey("A1", 2) != Persistence.ElementKey("A", 12), "a key ending in digits with an index");
            Assert.IsTrue(Persistence.ElementKey("A", 1) != Persistence.CountKey("A1"), "an element and a count");
            Dictionary<string, string> owners = new Dictionary<string, string>();
            List<string> clashes = new List<string>();
            foreach (Type type in new[] { typeof(PlayerData), typeof(ProfileBase), typeof(SaveManager) })
                foreach (System.Reflection.FieldInfo field in type.GetFields(System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.DeclaredOnly))
                {
                    if (!field.IsLiteral || field.FieldType != typeof(string) || !(field.Name.EndsWith("Key") || field.Name.EndsWith("Prefix")))
                        continue;
                    string key = (string)field.GetValue(null);
                    foreach (string stored in Expansions(key))
                    {
                        string owner;
                        if (owners.TryGetValue(stored, out owner) && owner != key)
                            clashes.Add(stored + " (" + owner + ", " + key + ")");
                        owners[stored] = key;
                    }
                }
            Assert.IsTrue(owners.Count > 1000, "the profile's keys were found");
            Assert.AreEqual("", string.Join("; ", clashes.ToArray()), "keys that equal another");
        }

        // No fuzz harness drives managed code: random values of every kind under the profile's
        // keys (and random counts and components) are loaded as a profile, which must always load.
        [Test]
        public void RandomStoredProfilesAlwaysLoad()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ItemReward a = f.Item("A", f.Asset<ElementType>("Fire"));
                NamedObjectGroup[] catalogue = ProfileFixture.Catalogue(a);
                string[] keys = {
                    PlayerData.VersionKey, PlayerData.CoinsKey, PlayerData.CappedMaximumKey, PlayerData.CappedBalanceKey,
                    PlayerData.SecondBalanceKey, PlayerData.CoinsInWindowKey, PlayerData.ResourceCountKey + "0",
                    Persistence.CountKey(PlayerData.OwnedRecordsKey), Persistence.FlagKey(Persistence.ElementKey(PlayerData.OwnedRecordsKey, 0)),
                    Persistence.FieldKey(Persistence.ElementKey(PlayerData.OwnedRecordsKey, 0), "asset"),
                    Persistence.FieldKey(Persistence.ElementKey(PlayerData.OwnedRecordsKey, 0), "level"),
                    Persistence.CountKey(PlayerData.LineupKey), Persistence.ElementKey(PlayerData.LineupKey, 0),
                    Persistence.CountKey("UnlockedIds"), Persistence.ElementKey("UnlockedIds", 0),
                    Persistence.FlagKey(PlayerData.RefillStartKey), Persistence.FieldKey(PlayerData.RefillStartKey, "year"),
                    Persistence.FieldKey(PlayerData.RefillStartKey, "month"), Persistence.FieldKey(PlayerData.RefillStartKey, "day"),
                    Persistence.FlagKey(PlayerData.CoinWindowStartKey), Persistence.FieldKey(PlayerData.CoinWindowStartKey, "hour"),
                };
                int[] ints = { 0, 1, -1, 2, 13, 32, 60, 9999, 10000, int.MaxValue, int.MinValue, 1 << 21 };
                string[] texts = { "", "A", "Gone", "1", "2", "\u0000", "id:x" };
                System.Random random = new System.Random(23);
                for (int round = 0; round < 300; round++)
                {
                    foreach (string key in keys)
                    {
                        switch (random.Next(4))
                        {
                        case 0: PlayerPrefs.DeleteKey(key); break;
                        case 1: PlayerPrefs.SetInt(key, ints[random.Next(ints.Length)]); break;
                        case 2: PlayerPrefs.SetFloat(key, (float)(random.NextDouble() * 1e6 - 5e5)); break;
                        default: PlayerPrefs.SetString(key, texts[random.Next(texts.Length)]); break;
                        }
                    }
                    PlayerData data = new PlayerData();
                    Persistence progress = new Persistence("P", catalogue);
                    Persistence wallet = new Persistence("W");
                    List<string> lines = ProfileFixture.Logged(() => data.Load(progress, wallet));
                    Assert.IsTrue(ProfileFixture.Count(lines, "Exception") == 0, "no exception in round " + round);
                    Assert.IsTrue(data.lineupAssets.Count == data.lineupRecords.Count, "the lineup lists stay one slot each");
                    foreach (ItemRecord record in data.ownedRecords)
                        Assert.IsTrue(record.asset == a, "only records of the catalogue's items");
                    data.UpdateRefillIfBelowMaximum();
                    data.CanEarnCoins();
                    data.Save(progress, wallet);
                }
            }
        }
    }
}
