using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class BetterListTests
    {
        private static BetterList<int> Of(params int[] values)
        {
            BetterList<int> list = new BetterList<int>();
            foreach (int v in values)
                list.Add(v);
            return list;
        }

        private static string Text<T>(BetterList<T> list)
        {
            string text = "";
            for (int i = 0; i < list.count; ++i)
                text += (i > 0 ? "," : "") + list.items[i];
            return text;
        }

        [Test]
        public void GrowsFrom32ByDoublingAndFromATrimmedSize()
        {
            BetterList<int> list = new BetterList<int>();
            Assert.IsTrue(list.items == null && list.count == 0, "a new list has no storage");
            list.Add(1);
            Assert.AreEqual(32, list.items.Length, "the first append");
            for (int i = 2; i <= 33; ++i)
                list.Add(i);
            Assert.AreEqual(64, list.items.Length, "the 33rd append");
            Assert.AreEqual(32, list.items[31], "the first 32 copied");
            Assert.AreEqual(33, list.count, "count");

            // (trimmed size, capacity after the next append)
            int[,] trims = { { 5, 32 }, { 20, 40 } };
            for (int row = 0; row < trims.GetLength(0); ++row)
            {
                BetterList<int> trimmed = new BetterList<int>();
                for (int i = 0; i < trims[row, 0]; ++i)
                    trimmed.Add(i);
                trimmed.TrimToSize();
                Assert.AreEqual(trims[row, 0], trimmed.items.Length, "trimmed to " + trims[row, 0]);
                trimmed.Add(99);
                Assert.AreEqual(trims[row, 1], trimmed.items.Length, "grown from " + trims[row, 0]);
                Assert.AreEqual(trims[row, 0] - 1, trimmed.items[trims[row, 0] - 1], "kept its elements");
            }
        }

        [Test]
        public void InsertAndRemoveAtTheEdges()
        {
            // (index, result): -1, count and above count append; 0 goes first.
            object[,] inserts = { { -1, "1,2,9" }, { 2, "1,2,9" }, { 7, "1,2,9" }, { 0, "9,1,2" }, { 1, "1,9,2" } };
            for (int row = 0; row < inserts.GetLength(0); ++row)
            {
                BetterList<int> list = Of(1, 2);
                list.Insert((int)inserts[row, 0], 9);
                Assert.AreEqual(inserts[row, 1], Text(list), "insert at " + inserts[row, 0]);
            }
            BetterList<int> first = new BetterList<int>();
            first.Insert(5, 3);
            Assert.AreEqual("3", Text(first), "an insert into a list without storage appends");

            BetterList<string> names = new BetterList<string>();
            names.Add("a");
            names.Add("b");
            names.Add("c");
            names.RemoveAt(2);
            Assert.AreEqual("a,b", Text(names), "the last removed");
            Assert.AreEqual(null, names.items[2], "the vacated slot holds the default");
            names.RemoveAt(0);
            Assert.AreEqual("b", Text(names), "the first removed");
            Assert.AreEqual(null, names.items[1], "the moved-down element's old slot is cleared");
            names.RemoveAt(-1);
            names.RemoveAt(1);
            Assert.AreEqual("b", Text(names), "indexes outside the count change nothing");

            BetterList<int> popped = Of(4, 5);
            Assert.AreEqual(5, popped.Pop(), "Pop gives the last");
            Assert.AreEqual(0, popped.items[1], "and clears its slot");
            popped.Pop();
            Assert.AreEqual(0, popped.Pop(), "an empty list pops the default");
        }

        [Test]
        public void SlotsAreCheckedAgainstTheCapacity()
        {
            BetterList<int> list = Of(7, 8);
            list.Clear();
            Assert.AreEqual(0, list.count, "cleared");
            Assert.AreEqual(7, list[0], "Clear keeps the old elements in storage");
            list[31] = 4;
            Assert.AreEqual(4, list.items[31], "a slot past the count is written");
            MathCheck.Throws<IndexOutOfRangeException>(() => { int x = list[32]; }, "past the capacity");
            MathCheck.Throws<IndexOutOfRangeException>(() => list[-1] = 0, "a negative index");
            list.FreeStorage();
            Assert.IsTrue(list.items == null, "FreeStorage drops the array");
            MathCheck.Throws<IndexOutOfRangeException>(() => { int x = list[0]; }, "no storage");
        }

        [Test]
        public void ToArrayHandsOutTheListsOwnArray()
        {
            BetterList<int> list = Of(1, 2, 3);
            int[] array = list.ToArray();
            Assert.AreEqual(3, array.Length, "trimmed to the count");
            list[0] = 10;
            Assert.AreEqual(10, array[0], "the list writes into the array it handed out");
            list.Add(4);
            Assert.IsTrue(!ReferenceEquals(array, list.items), "an append on the full list grows away from it");
            Assert.AreEqual(3, array[2], "and leaves it alone");
            BetterList<int> empty = new BetterList<int>();
            empty.Add(1);
            empty.Clear();
            Assert.IsTrue(empty.ToArray() == null && empty.items == null, "an empty list gives none and drops its storage");
        }

        [Test]
        public void EqualityFollowsTheElementKind()
        {
            BetterList<float> floats = new BetterList<float>();
            floats.Add(1f);
            floats.Add(float.NaN);
            floats.Add(float.NaN);
            Assert.AreEqual(1, floats.IndexOf(float.NaN), "not-a-number finds not-a-number");
            Assert.IsTrue(floats.Remove(float.NaN) && floats.count == 2 && float.IsNaN(floats.items[1]),
                          "only the first of two is removed");

            BetterList<Vector3> vectors = new BetterList<Vector3>();
            vectors.Add(new Vector3(1, 2, 3));
            vectors.Add(new Vector3(1, float.NaN, 3));
            Assert.AreEqual(1, vectors.IndexOf(new Vector3(1, float.NaN, 3)), "a vector holding not-a-number");
            Assert.IsTrue(!vectors.Contains(new Vector3(1, 2, 3.0001f)), "components compare exactly");

            BetterList<Color32> colors = new BetterList<Color32>();
            colors.Add(new Color32(1, 2, 3, 4));
            Assert.IsTrue(colors.Contains(new Color32(1, 2, 3, 4)) && !colors.Contains(new Color32(1, 2, 3, 5)),
                          "colour bytes");

            BetterList<string> refs = new BetterList<string>();
            refs.Add("a");
            refs.Add(null);
            Assert.AreEqual(1, refs.IndexOf(null), "an absent item finds the absent element");
            Assert.AreEqual(0, refs.IndexOf(new string('a', 1)), "the element's own equality");
            refs.RemoveAt(1);
            Assert.AreEqual(-1, refs.IndexOf(null), "an absent item equals only an absent element");

            BetterList<int> none = new BetterList<int>();
            Assert.IsTrue(!none.Contains(0) && none.IndexOf(0) == -1 && !none.Remove(0), "searches without storage");
        }

        private struct Keyed
        {
            public int key;
            public string name;
        }

        [Test]
        public void SortIsStableAndCountsItsComparisons()
        {
            int calls = 0;
            BetterList<Keyed>.CompareCallback byKey = (a, b) =>
            {
                ++calls;
                return a.key.CompareTo(b.key);
            };
            // (keys, sorted names, comparisons or -1 when not checked)
            object[,] cases = {
                { new[] { 3, 1, 2 }, "b,c,a", -1 },
                { new[] { 2, 1, 2, 1 }, "b,d,a,c", -1 },
                { new[] { 1, 2, 3, 4, 5 }, "a,b,c,d,e", 4 },
                { new[] { 7 }, "a", 0 },
                { new int[0], "", 0 },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                int[] keys = (int[])cases[row, 0];
                BetterList<Keyed> list = new BetterList<Keyed>();
                for (int i = 0; i < keys.Length; ++i)
                    list.Add(new Keyed { key = keys[i], name = ((char)('a' + i)).ToString() });
                calls = 0;
                list.Sort(byKey);
                string names = "";
                for (int i = 0; i < list.count; ++i)
                    names += (i > 0 ? "," : "") + list.items[i].name;
                Assert.AreEqual(cases[row, 1], names, "sorted " + row);
                if ((int)cases[row, 2] >= 0)
                    Assert.AreEqual(cases[row, 2], calls, "comparisons " + row);
            }

            BetterList<int> stubborn = Of(1, 2, 3);
            int answers = 0;
            stubborn.Sort((a, b) => { ++answers; return 1; });
            Assert.IsTrue(answers > 0 && answers <= 3 * 2, "an order that is never satisfied ends after count passes");
        }

        [Test]
        public void WalksFollowTheLiveList()
        {
            BetterList<string> list = new BetterList<string>();
            Assert.IsTrue(!list.GetEnumerator().MoveNext(), "a list without storage walks nothing");
            list.Add("a");
            list.Add("b");
            list.Add("c");
            List<string> seen = new List<string>();
            foreach (string s in list)
            {
                seen.Add(s);
                if (s == "a")
                    list.Remove("c");
            }
            Assert.AreEqual("a,b", string.Join(",", seen.ToArray()), "a removal during the walk");

            list.Add("c");
            seen.Clear();
            foreach (string s in list)
            {
                seen.Add(s);
                if (s == "c")
                    list.Add("d");
            }
            Assert.AreEqual("a,b,c,d", string.Join(",", seen.ToArray()), "an append during the walk");

            BetterList<string>.Enumerator walk = list.GetEnumerator();
            Assert.AreEqual(null, walk.Current, "before the first step");
            while (walk.MoveNext())
            {
            }
            Assert.AreEqual("d", walk.Current, "after the end the last element stays");
            MathCheck.Throws<NotSupportedException>(() => walk.Reset(), "Reset");
            walk = list.GetEnumerator();
            walk.Dispose();
            Assert.IsTrue(!walk.MoveNext(), "a disposed walk ends");
        }
    }
}
