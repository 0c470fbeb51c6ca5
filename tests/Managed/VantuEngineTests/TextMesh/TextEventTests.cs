using System;
using System.Collections.Generic;
using System.Threading;
using Kerno;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    public class TextEventTests
    {
        [Test]
        public void EventsReachTheirSubscribersInOrder()
        {
            List<string> calls = new List<string>();
            Action<bool, KernoText> first = (changed, text) => calls.Add("first " + changed);
            Action<bool, KernoText> second = (changed, text) => calls.Add("second " + changed);
            KernoEvents.OnTextPropertyChanged(true, null);
            try
            {
                KernoEvents.TextPropertyEvent += first;
                KernoEvents.TextPropertyEvent += second;
                KernoEvents.TextPropertyEvent += first;
                KernoEvents.OnTextPropertyChanged(true, null);
                Assert.AreEqual("first True|second True|first True", string.Join("|", calls.ToArray()), "in the order added");
                calls.Clear();
                KernoEvents.TextPropertyEvent -= first;
                KernoEvents.OnTextPropertyChanged(false, null);
                Assert.AreEqual("first False|second False", string.Join("|", calls.ToArray()), "added twice, removed once");
            }
            finally
            {
                KernoEvents.TextPropertyEvent -= first;
                KernoEvents.TextPropertyEvent -= second;
            }

            Compute_DT_EventArgs seen = null;
            Action<object, Compute_DT_EventArgs> compute = (sender, args) => seen = args;
            KernoEvents.ComputeEvent += compute;
            try
            {
                KernoEvents.OnComputeEvent(null, new Compute_DT_EventArgs(2, 0.5f));
                Assert.AreEqual("2 0.5 True", seen.eventType + " " + seen.progress + " " + (seen.payload == null), "the arguments");
                KernoEvents.OnComputeEvent(null, new Compute_DT_EventArgs(3, "data"));
                Assert.AreEqual("3 data", seen.eventType + " " + seen.payload, "with a payload");
            }
            finally
            {
                KernoEvents.ComputeEvent -= compute;
            }

            // Subscriptions from several threads at once are all kept.
            int count = 0;
            Action<bool, Material> counter = (changed, material) => Interlocked.Increment(ref count);
            Thread[] threads = new Thread[4];
            for (int t = 0; t < threads.Length; ++t)
            {
                threads[t] = new Thread(() =>
                {
                    for (int k = 0; k < 200; ++k)
                        KernoEvents.MaterialPropertyEvent += counter;
                });
                threads[t].Start();
            }
            foreach (Thread thread in threads)
                thread.Join();
            KernoEvents.OnMaterialPropertyChanged(true, null);
            for (int k = 0; k < 800; ++k)
                KernoEvents.MaterialPropertyEvent -= counter;
            Assert.AreEqual(800, count, "every subscription");
            count = 0;
            KernoEvents.OnMaterialPropertyChanged(true, null);
            Assert.AreEqual(0, count, "all removed");
        }

        [Test]
        public void UtilitiesCompareByTruncatedComponents()
        {
            Assert.AreEqual("hi", KernoUtilities.CharArrayToString(new[] { 'h', 'i', '\0', 'x' }), "up to the first 0");
            Assert.AreEqual("hix", KernoUtilities.CharArrayToString(new[] { 'h', 'i', 'x' }), "the whole array");
            MathCheck.Throws<System.NullReferenceException>(() => KernoUtilities.CharArrayToString(null), "no array");
            Assert.IsTrue(KernoUtilities.CompareColor32(new Color32(1, 2, 3, 4), new Color32(1, 2, 3, 4)), "equal colours");
            Assert.IsTrue(!KernoUtilities.CompareColor32(new Color32(1, 2, 3, 4), new Color32(1, 2, 3, 5)), "alpha differs");
            Assert.IsTrue(KernoUtilities.CompareVector3(new Vector3(1.0004f, 0, 0), new Vector3(1.0001f, 0, 0), 1000), "within accuracy");
            Assert.IsTrue(!KernoUtilities.CompareVector3(new Vector3(1.001f, 0, 0), new Vector3(1f, 0, 0), 1000), "beyond it");
            Assert.IsTrue(KernoUtilities.CompareVector4(new Vector4(0.123f, -0.009f, 0, 1), new Vector4(0.129f, 0.009f, 0, 1), 100),
                          "truncated toward zero");
            Assert.IsTrue(!KernoUtilities.CompareVector4(new Vector4(0, 0, 0, 1), new Vector4(0, 0, 0, 1.5f), 100), "the fourth counts");
        }

        // Scenes name the toolkit's script classes by namespace and name, and callers write the
        // shared helpers and enumerations without the toolkit's namespace.
        [Test]
        public void TheToolkitsTypesSitInTheirNamespaces()
        {
            Type[] global = { typeof(KernoEvents), typeof(KernoUtilities), typeof(KernoItemRegistry), typeof(KernoAnchor),
                              typeof(KernoLineAlignment), typeof(KernoUvMapping), typeof(KerningTable), typeof(TextInfo),
                              typeof(MeshArrays), typeof(TextCurveWarp) };
            foreach (Type t in global)
                Assert.AreEqual(null, t.Namespace, t.Name);
            foreach (Type t in new[] { typeof(KernoText), typeof(KernoTextFont), typeof(Compute_DT_EventArgs) })
                Assert.AreEqual("Kerno", t.Namespace, t.Name);
        }

        [Test]
        public void TheItemRegistryKeepsOneSharedList()
        {
            GameObject holder = new GameObject("registry");
            System.Reflection.FieldInfo field = typeof(KernoItemRegistry).GetField(
                "items", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            object saved = field.GetValue(null);
            try
            {
                field.SetValue(null, null);
                KernoItemRegistry a = holder.AddComponent<KernoItemRegistry>();
                KernoItemRegistry b = holder.AddComponent<KernoItemRegistry>();
                List<string> log = TextFixture.Quiet(() => a.ClearItems());
                Assert.AreEqual(1, log.Count, "clearing before any registration only logs");
                a.RegisterItem(holder);
                b.RegisterItem(holder);
                Assert.AreEqual(2, ((List<Object>)field.GetValue(null)).Count, "both entries in the one list");
                TextFixture.Quiet(() => b.ClearItems());
                Assert.AreEqual(0, ((List<Object>)field.GetValue(null)).Count, "emptied");
            }
            finally
            {
                field.SetValue(null, saved);
                Object.DestroyImmediate(holder);
            }
        }
    }
}
