using System;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // Multiplies every sample by a factor, counting the blocks and remembering their shape.
    public class ScaleFilter : MonoBehaviour
    {
        public float factor = 0f;
        public int blocks;
        public int lastLength;
        public int lastChannels;
        public System.Threading.ManualResetEvent called = new System.Threading.ManualResetEvent(false);
        public int thread;

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] *= factor;
            ++blocks;
            lastLength = data.Length;
            lastChannels = channels;
            thread = System.Threading.Thread.CurrentThread.ManagedThreadId;
            called.Set();
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        public int blocks;
        void OnAudioFilterRead(float[] data, int channels)
        {
            ++blocks;
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0f;
            throw new InvalidOperationException("filter broke");
        }
    }

    // Makes a constant signal of its own: played as the signal of a source without a clip.
    public class ConstantGenerator : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }
    }

    public class AudioTests
    {
        const int kBlock = 4800;

        static float MeanLevel(float[] mix, int fromFrame)
        {
            double sum = 0;
            for (int i = fromFrame * 2; i < mix.Length; ++i)
                sum += Math.Abs(mix[i]);
            return (float)(sum / Math.Max(1, mix.Length - fromFrame * 2));
        }

        // A looping 2D clip of one constant value.
        static AudioClip ConstantClip(string name, float value)
        {
            AudioClip clip = AudioClip.Create(name, kBlock, 1, 48000, false, false);
            float[] samples = new float[kBlock];
            for (int i = 0; i < samples.Length; ++i)
                samples[i] = value;
            clip.SetData(samples, 0);
            return clip;
        }

        static AudioSource Speaker(string name, AudioClip clip)
        {
            GameObject go = new GameObject(name);
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            source.loop = true;
            return source;
        }

        static string Raised(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
            return "nothing";
        }

        static void Run(Action test)
        {
            Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts on its manual output");
            try
            {
                test();
            }
            finally
            {
                TestPlatform.StopAudio();
            }
        }

        [Test]
        public void CreateChecksItsArgumentsBeforeMakingAClip()
        {
            string[][] cases = {
                new[] { null, "1", "1", "NullReferenceException" },
                new[] { "c", "0", "1", "ArgumentException" },
                new[] { "c", "10", "0", "ArgumentException" },
                new[] { "c", "10", "1", "ArgumentException" },
                // More channels than the audio system mixes, also counts past 16 bits.
                new[] { "c", "10", "9", "ArgumentException: Number of channels in created clip must be at most 8" },
                new[] { "c", "10", "40000", "ArgumentException: Number of channels in created clip must be at most 8" },
                new[] { "c", "10", "65538", "ArgumentException: Number of channels in created clip must be at most 8" },
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                string[] c = cases[i];
                int frequency = i == 3 ? 0 : 48000;
                string raised = Raised(() => AudioClip.Create(c[0], int.Parse(c[1]), int.Parse(c[2]), frequency, false,
                                                              false));
                Assert.IsTrue(raised.StartsWith(c[3]), "case " + i + " raised " + raised);
            }
        }

        [Test]
        public void AScriptMadeClipReportsItsFormatAndKeepsItsSamples()
        {
            Run(() =>
            {
                AudioClip clip = AudioClip.Create("tone", 4800, 2, 48000, false, false);
                Assert.AreEqual(4800, clip.samples, "samples");
                Assert.AreEqual(2, clip.channels, "channels");
                Assert.AreEqual(48000, clip.frequency, "frequency");
                Assert.IsTrue(Math.Abs(clip.length - 0.1f) < 1e-3f, "length " + clip.length);
                Assert.IsTrue(clip.isReadyToPlay, "ready");

                float[] written = { 0.5f, -0.25f, 0.125f, -1f, 0.75f, 0f };
                clip.SetData(written, 10);
                float[] read = new float[6];
                clip.GetData(read, 10);
                for (int i = 0; i < read.Length; ++i)
                    Assert.AreEqual(written[i], read[i], "sample " + i);
                AudioClip eight = AudioClip.Create("eight", 10, 8, 48000, false, false);
                Assert.AreEqual(8, eight.channels, "8 channels");
                Assert.IsTrue(eight.isReadyToPlay, "8 channels ready");
                Object.DestroyImmediate(eight);
                // Below Create, the engine call keeps the low 16 bits of a channel count.
                BindingFlags hidden = BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
                AudioClip wide = (AudioClip)typeof(AudioClip).GetMethod("Construct_Internal", hidden).Invoke(null, null);
                typeof(AudioClip).GetMethod("Init_Internal", hidden)
                    .Invoke(wide, new object[] { "wide", 10, 65538, 48000, false, false });
                Assert.AreEqual(2, wide.channels, "65538 channels");
                Object.DestroyImmediate(wide);
                Object.DestroyImmediate(clip);
            });
        }

        [Test]
        public void SetDataRefusesBadOffsetsAndEmptyData()
        {
            Run(() =>
            {
                AudioClip clip = AudioClip.Create("short", 100, 1, 48000, false, false);
                string offset = "ArgumentException: AudioClip.SetData failed; invalid offsetSamples";
                string data = "ArgumentException: AudioClip.SetData failed; invalid data";
                Assert.AreEqual(offset, Raised(() => clip.SetData(new float[1], -1)), "offset -1");
                Assert.AreEqual(offset, Raised(() => clip.SetData(new float[1], 100)), "offset at the end");
                Assert.AreEqual(data, Raised(() => clip.SetData(new float[0], 0)), "empty array");
                Assert.AreEqual(data, Raised(() => clip.SetData(null, 0)), "null array");
                Assert.AreEqual("nothing", Raised(() => clip.SetData(new float[1], 99)), "last sample");
                Object.DestroyImmediate(clip);
                // The offset is checked before the receiver.
                Assert.AreEqual(offset, Raised(() => clip.SetData(new float[1], -1)), "-1 on a destroyed clip");
                Assert.IsTrue(Raised(() => clip.SetData(new float[1], 0)).StartsWith("NullReferenceException"),
                              "0 on a destroyed clip");
            });
        }

        [Test]
        public void AStreamedClipPlaysWhatItsReaderWrites()
        {
            Run(() =>
            {
                int reads = 0;
                int position = -1;
                AudioClip clip = AudioClip.Create("stream", 48000, 1, 48000, false, true, data =>
                {
                    ++reads;
                    for (int i = 0; i < data.Length; ++i)
                        data[i] = 0.5f;
                }, p => position = p);
                AudioSource source = Speaker("streamer", clip);
                try
                {
                    source.Play();
                    float level = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(reads > 0, "the reader was asked");
                    Assert.IsTrue(level > 0.1f, "the reader's samples are heard: " + level);
                    Assert.AreEqual(0, position, "the read position starts at 0");
                }
                finally
                {
                    Object.DestroyImmediate(source.gameObject);
                    Object.DestroyImmediate(clip);
                }
                // Without callbacks nothing is invoked and the stream is silent.
                AudioClip quiet = AudioClip.Create("quiet", 48000, 1, 48000, false, true);
                AudioSource other = Speaker("quiet", quiet);
                other.Play();
                Assert.AreEqual(0f, MeanLevel(TestPlatform.MixAudio(kBlock), 0), "a stream without a reader");
                Object.DestroyImmediate(other.gameObject);
                Object.DestroyImmediate(quiet);
            });
        }

        [Test]
        public void ASourceTakesItsSettingsFromScripts()
        {
            Run(() =>
            {
                AudioClip clip = ConstantClip("level", 0.5f);
                AudioSource source = Speaker("settings", clip);
                try
                {
                    float[][] volumes = { new[] { 0.5f, 0.5f }, new[] { -1f, 0f }, new[] { 2f, 1f } };
                    foreach (float[] v in volumes)
                    {
                        source.volume = v[0];
                        Assert.AreEqual(v[1], source.volume, "volume " + v[0]);
                    }
                    source.volume = 0.25f;
                    string nan = Fixtures.RenderingAssets.Logged(() => source.volume = float.NaN);
                    Assert.IsTrue(nan.Contains("Attempt to set volume to NaN value from script ignored!"), "NaN logged: " + nan);
                    Assert.AreEqual(0.25f, source.volume, "a NaN volume keeps the volume");
                    source.volume = float.PositiveInfinity;
                    Assert.AreEqual(1f, source.volume, "an infinite volume clamps");
                    Assert.IsTrue(source.clip == clip, "the clip");
                    source.mute = true;
                    Assert.IsTrue(source.mute, "muted");
                    source.mute = false;
                    source.priority = 300;
                    source.pitch = 1f;

                    string[][] pitches = {
                        new[] { "+inf", "Attempt to set pitch to infinite value from script ignored!" },
                        new[] { "-inf", "Attempt to set pitch to infinite value from script ignored!" },
                        new[] { "nan", "Attempt to set pitch to NaN value from script ignored!" },
                    };
                    float[] values = { float.PositiveInfinity, float.NegativeInfinity, float.NaN };
                    for (int i = 0; i < values.Length; ++i)
                    {
                        float value = values[i];
                        string logged = Fixtures.RenderingAssets.Logged(() => source.pitch = value);
                        Assert.IsTrue(logged.Contains(pitches[i][1]), pitches[i][0] + " logged: " + logged);
                    }

                    // Play() starts at once without a warning; the pitch is still 1 after the refusals.
                    string quiet = Fixtures.RenderingAssets.Logged(() => source.Play());
                    Assert.IsTrue(!quiet.Contains("deprecated"), "Play() warns nothing: " + quiet);
                    Assert.IsTrue(source.isPlaying, "playing");
                    float level = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(level > 0.2f, "heard at once: " + level);
                    source.Stop();
                    Assert.IsTrue(!source.isPlaying, "stopped");

                    // A delay counts samples at 44100 Hz: 44100 is one second.
                    string logged2 = Fixtures.RenderingAssets.Logged(() => source.Play(44100));
                    Assert.IsTrue(logged2.Contains("Delayed playback via the optional argument of Play is deprecated. " +
                                                   "Use PlayDelayed instead!"),
                                  "the deprecation warning: " + logged2);
                    float early = MeanLevel(TestPlatform.MixAudio(43200), 0);
                    Assert.AreEqual(0f, early, "silent during the delay");
                    float late = MeanLevel(TestPlatform.MixAudio(9600), 4800);
                    Assert.IsTrue(late > 0.2f, "heard after a second: " + late);

                    source.clip = null;
                    Assert.IsTrue(source.clip == null, "the clip is cleared");
                    Assert.IsTrue(!source.isPlaying, "a new clip stops the source");
                    source.PlayOneShot(null);
                    source.PlayOneShot(clip);
                    Assert.IsTrue(MeanLevel(TestPlatform.MixAudio(kBlock), 0) > 0.2f, "a one-shot at scale 1");
                }
                finally
                {
                    Object.DestroyImmediate(source.gameObject);
                }
                // A null clip does nothing, even on a destroyed source.
                Assert.AreEqual("nothing", Raised(() => source.PlayOneShot(null, 1f)), "null one-shot");
                Assert.IsTrue(Raised(() => source.PlayOneShot(clip)).StartsWith("NullReferenceException"),
                              "a one-shot on a destroyed source");
                Object.DestroyImmediate(clip);
            });
        }

        [Test]
        public void AScriptFilterThatMultipliesByZeroSilencesItsSourceOnly()
        {
            Run(() =>
            {
                AudioClip loud = ConstantClip("loud", 0.5f);
                AudioClip soft = ConstantClip("soft", 0.25f);
                AudioSource filtered = Speaker("filtered", loud);
                ScaleFilter filter = filtered.gameObject.AddComponent<ScaleFilter>();
                AudioSource plain = Speaker("plain", soft);
                try
                {
                    filtered.Play();
                    float alone = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.AreEqual(0f, alone, "the filtered source alone");
                    Assert.IsTrue(filter.blocks > 0, "the filter ran");
                    Assert.AreEqual(2, filter.lastChannels, "channels");
                    Assert.IsTrue(filter.lastLength > 0 && filter.lastLength % 2 == 0,
                                  "frames x channels floats: " + filter.lastLength);

                    plain.Play();
                    float both = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(both > 0.1f, "the other source is heard: " + both);

                    // Disabled, the filter is bypassed and the filtered source joins in.
                    filter.enabled = false;
                    int blocks = filter.blocks;
                    float unfiltered = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(unfiltered > both * 1.5f, "both sources: " + unfiltered + " against " + both);
                    Assert.AreEqual(blocks, filter.blocks, "a disabled filter is not called");

                    filter.enabled = true;
                    filter.factor = 0.5f;
                    float halved = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(halved > both * 1.2f && halved < unfiltered * 0.9f, "its changes are heard: " + halved);
                }
                finally
                {
                    Object.DestroyImmediate(filtered.gameObject);
                    Object.DestroyImmediate(plain.gameObject);
                    Object.DestroyImmediate(loud);
                    Object.DestroyImmediate(soft);
                }
            });
        }

        [Test]
        public void NonFiniteScriptSamplesNeverReachTheMix()
        {
            // A clip given NaN, infinite or huge samples, or a filter that multiplies by NaN,
            // plays beside a plain source: every mixed sample stays finite and the plain source
            // is heard.
            float[] clipValues = { float.NaN, float.PositiveInfinity, float.NegativeInfinity, 1e30f, 0.5f };
            // Only the last case has a filter: the others reach the mix straight from the clip.
            for (int c = 0; c < clipValues.Length; ++c)
            {
                Run(() =>
                {
                    AudioClip poisoned = ConstantClip("poisoned", clipValues[c]);
                    AudioClip soft = ConstantClip("soft", 0.25f);
                    AudioSource bad = Speaker("bad", poisoned);
                    AudioSource plain = Speaker("plain", soft);
                    if (c == clipValues.Length - 1)
                        bad.gameObject.AddComponent<ScaleFilter>().factor = float.NaN;
                    try
                    {
                        bad.Play();
                        plain.Play();
                        float[] mix = TestPlatform.MixAudio(kBlock);
                        int nonFinite = 0;
                        foreach (float sample in mix)
                            if (float.IsNaN(sample) || float.IsInfinity(sample))
                                ++nonFinite;
                        Assert.AreEqual(0, nonFinite, "case " + c + ": non-finite mixed samples");
                        Assert.IsTrue(MeanLevel(mix, 0) > 0.05f, "case " + c + ": the plain source is heard");
                    }
                    finally
                    {
                        Object.DestroyImmediate(bad.gameObject);
                        Object.DestroyImmediate(plain.gameObject);
                        Object.DestroyImmediate(poisoned);
                        Object.DestroyImmediate(soft);
                    }
                });
            }
        }

        [Test]
        public void AScriptFilterOnTheListenerProcessesEverySource()
        {
            Run(() =>
            {
                AudioClip clip = ConstantClip("heard", 0.5f);
                AudioSource first = Speaker("first", clip);
                AudioSource second = Speaker("second", clip);
                GameObject ear = GameObject.Find("ear");
                Assert.IsTrue(ear != null, "the listener's game object");
                ScaleFilter filter = null;
                try
                {
                    first.Play();
                    second.Play();
                    Assert.IsTrue(MeanLevel(TestPlatform.MixAudio(kBlock), 0) > 0.2f, "both sources");
                    // A script is bound after its game object announced it: its filter joins the
                    // listener's mix when the listener is enabled again.
                    filter = ear.AddComponent<ScaleFilter>();
                    ear.SetActive(false);
                    ear.SetActive(true);
                    Assert.AreEqual(0f, MeanLevel(TestPlatform.MixAudio(kBlock), 0), "silenced by the listener's filter");
                    Assert.IsTrue(filter.blocks > 0, "the listener's filter ran");
                    Object.DestroyImmediate(filter);
                    filter = null;
                    Assert.IsTrue(MeanLevel(TestPlatform.MixAudio(kBlock), 0) > 0.2f, "heard again without it");
                }
                finally
                {
                    if (filter != null)
                        Object.DestroyImmediate(filter);
                    Object.DestroyImmediate(first.gameObject);
                    Object.DestroyImmediate(second.gameObject);
                    Object.DestroyImmediate(clip);
                }
            });
        }

        [Test]
        public void AScriptFilterRunsOnTheMixerThread()
        {
            Assert.IsTrue(TestPlatform.StartAudio(true), "the audio kit starts on the device");
            GameObject go = null;
            AudioClip clip = null;
            try
            {
                clip = ConstantClip("device", 0.5f);
                AudioSource source = Speaker("device", clip);
                go = source.gameObject;
                ScaleFilter filter = go.AddComponent<ScaleFilter>();
                source.Play();
                Assert.IsTrue(filter.called.WaitOne(10000), "the mixer thread calls the filter");
                Assert.IsTrue(filter.thread != System.Threading.Thread.CurrentThread.ManagedThreadId,
                              "on a thread of its own");
                Assert.AreEqual(2, filter.lastChannels, "channels");
            }
            finally
            {
                if (go != null)
                    Object.DestroyImmediate(go);
                if (clip != null)
                    Object.DestroyImmediate(clip);
                TestPlatform.StopAudio();
            }
        }

        [Test]
        public void AThrowingScriptFilterLeavesItsBlockUnchangedAndLogsEveryBlock()
        {
            Run(() =>
            {
                AudioClip clip = ConstantClip("input", 0.5f);
                AudioSource source = Speaker("broken", clip);
                try
                {
                    source.Play();
                    float unfiltered = MeanLevel(TestPlatform.MixAudio(kBlock * 4), 0);
                    ThrowingFilter filter = source.gameObject.AddComponent<ThrowingFilter>();
                    // Played again, the source takes the script's filter into its chain.
                    source.Stop();
                    source.Play();
                    float level = 0f;
                    string logged = Fixtures.RenderingAssets.Logged(
                        () =>
                        { level = MeanLevel(TestPlatform.MixAudio(kBlock * 4), 0); });
                    Assert.IsTrue(unfiltered > 0.1f, "the clip is heard: " + unfiltered);
                    // The script zeroed its array before it threw: nothing of it reaches the mix.
                    Assert.IsTrue(Math.Abs(level - unfiltered) < 0.001f,
                                  "the block passes unchanged: " + level + " against " + unfiltered);
                    Assert.IsTrue(filter.blocks > 1, "several blocks: " + filter.blocks);
                    int count = 0;
                    for (int at = logged.IndexOf("filter broke"); at >= 0;
                         at = logged.IndexOf("filter broke", at + 1))
                        ++count;
                    Assert.AreEqual(filter.blocks, count, "one exception per block: " + logged);
                }
                finally
                {
                    Object.DestroyImmediate(source.gameObject);
                    Object.DestroyImmediate(clip);
                }
            });
        }

        [Test]
        public void AScriptFilterPlaysAsTheSignalOfASourceWithoutAClip()
        {
            Run(() =>
            {
                GameObject go = new GameObject("generator");
                AudioSource source = go.AddComponent<AudioSource>();
                ConstantGenerator generator = go.AddComponent<ConstantGenerator>();
                try
                {
                    source.Play();
                    Assert.IsTrue(source.isPlaying, "the signal plays");
                    float level = MeanLevel(TestPlatform.MixAudio(kBlock), 0);
                    Assert.IsTrue(level > 0.1f, "the generator is heard: " + level);
                    Object.DestroyImmediate(generator);
                    Assert.IsTrue(!source.isPlaying, "destroying the generator stops the source");
                    Assert.AreEqual(0f, MeanLevel(TestPlatform.MixAudio(kBlock), 0), "silent afterwards");
                }
                finally
                {
                    Object.DestroyImmediate(go);
                }
            });
        }
    }
}
