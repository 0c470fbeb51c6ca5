using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;
using EventType = Glidebone.TriggerFrameBone.TRIGGER_EVENT_TYPE;

namespace VantuTests
{
    // The bone animation component on a small character: set-up and the skinned mesh, clip time and
    // colours, trigger frames, submeshes, events and play control.
    public class BoneAnimationTests
    {
        [Test]
        public void SetupBuildsOneSkinnedQuadPerBone()
        {
            using (Character c = new Character(4).Ready())
            {
                Mesh mesh = c.root.GetComponent<SkinnedMeshRenderer>().sharedMesh;
                Assert.IsTrue(mesh != null && mesh == c.animation.mesh, "the renderer draws the built mesh");
                Assert.AreEqual(16, mesh.vertexCount, "four vertices a bone");
                BoneWeight weight = mesh.boneWeights[13];
                Assert.AreEqual("7 1", weight.boneIndex0 + " " + weight.weight0, "bone 3 follows skinning bone 7");
                Assert.AreEqual(8, mesh.bindposes.Length, "two bind poses a bone");
                Assert.IsTrue(Scene.Near(new Vector3(0f, 0f, -1f), mesh.normals[5]), "normals face the viewer");
                // Depths 4, 3, 2, 1 all of material 0: one submesh, the quads highest depth first.
                Assert.AreEqual(1, mesh.subMeshCount, "one material, one submesh");
                Assert.AreEqual("0,3,1,3,2,1,4,7,5,7,6,5", string.Join(",", Array.ConvertAll(mesh.GetTriangles(0),
                                x => x.ToString())).Substring(0, 23), "bone 0 first");
                Assert.IsTrue(c.animation.animationComponent == c.engine, "set-up finds the object's Animation");
                Assert.AreEqual(10f, c.engine["walk"].speed, "the state runs at the clip's frame rate");
                Assert.AreEqual(1, c.engine["wave"].layer, "and on its layer");
            }
        }

        [Test]
        public void SetupRefusesBoneIdsBeyondTheHierarchy()
        {
            using (Character c = new Character(3))
            {
                c.animation.bones[2].boneId = 5;
                List<string> log = Character.Logged(() => c.Ready());
                Assert.IsTrue(log.Exists(line => line.Contains("id 5 outside the 3 bones")), "logged: " + string.Join("|", log));
                Assert.AreEqual("0,1,-1", string.Join(",", Array.ConvertAll(c.animation.boneIndexById, x => x.ToString())),
                                "the bone is left out of the id index");
                c.animation.UpdateColors();
            }
        }

        [Test]
        public void SetupRefusesABoneQuadWithoutSixTriangleIndices()
        {
            using (Character c = new Character(3))
            {
                c.animation.bones[1].quad.triangles = new int[] { 4, 5, 6, 5 };
                string bone = c.animation.bones[1].boneName;
                List<string> log = Character.Logged(() => c.Ready());
                Assert.IsTrue(log.Exists(line => line.Contains("Bone " + bone + " of ") &&
                                                 line.Contains("has 4 triangle indices in its quad, not 6")),
                              "logged: " + string.Join("|", log));
                Assert.IsTrue(!log.Exists(line => line.Contains("Exception")),
                              "nothing thrown: " + string.Join("|", log));
                Assert.IsTrue(c.animation.mesh.vertexCount == 0 && c.animation.mesh.subMeshCount == 0,
                              "the asset is refused whole: nothing is drawn");
                c.animation.RebuildSubmeshes();
            }
        }

        [Test]
        public void AnEmptyCharacterBuildsAnEmptyMesh()
        {
            using (Character c = new Character(0).Ready())
            {
                Assert.IsTrue(c.animation.mesh.vertexCount == 0 && c.animation.mesh.subMeshCount == 0, "nothing to draw");
                c.animation.clips = new BoneClip[0];
                List<string> log = Character.Logged(() => Assert.IsTrue(!c.animation.Play(0), "no clips"));
                Assert.AreEqual(1, log.Count, "the index error");
            }
        }

        [Test]
        public void ClipTimeWrapsByTheStatesWrapMode()
        {
            // wrap mode, time, length, normalized time, expected frame
            float[][] cases = {
                new float[] { 2f, 12.5f, 10f, 1.25f, 2.5f },
                new float[] { 0f, 25f, 10f, 2.5f, 5f },
                new float[] { 4f, 12.5f, 10f, 1.25f, 7.5f },
                new float[] { 4f, 22.5f, 10f, 2.25f, 2.5f },
                new float[] { 8f, 15f, 10f, 1.5f, 10f },
                new float[] { 8f, -1f, 10f, -0.1f, 0f },
                new float[] { 2f, 3f, 0f, 0f, 0f },
                new float[] { 4f, 3f, 0f, 0f, 0f },
            };
            foreach (float[] t in cases)
            {
                float frame = BoneAnimation.ClipTime((WrapMode)(int)t[0], t[1], t[2], t[3]);
                Assert.IsTrue(Math.Abs(frame - t[4]) < 1e-5f, "mode " + t[0] + " time " + t[1] + " length " + t[2] + ": " + frame);
            }
        }

        [Test]
        public void TheHighestEnabledLayerDecidesTheCurrentClip()
        {
            using (Character c = new Character(1).Ready())
            {
                c.animation.FindCurrentClip();
                Assert.AreEqual("-1 -1", c.animation.currentClipIndex + " " + c.animation.currentClipTime, "nothing enabled");
                c.engine.Play("walk");
                c.engine.Play("wave");
                c.engine["walk"].time = 13f;
                c.engine["wave"].time = 4f;
                c.animation.FindCurrentClip();
                Assert.AreEqual("1 4", c.animation.currentClipIndex + " " + c.animation.currentClipTime, "layer 1 wins");
                c.engine["wave"].layer = 0;
                c.animation.FindCurrentClip();
                Assert.AreEqual("0 3", c.animation.currentClipIndex + " " + c.animation.currentClipTime,
                                "on equal layers the lower slot");
                c.engine.Stop();
                c.animation.FindCurrentClip();
                Assert.AreEqual(-1, c.animation.currentClipIndex, "stopped states are not current");
            }
        }

        [Test]
        public void BoneColoursBlendBaseColourBoneColourAndClipColour()
        {
            using (Character c = new Character(2).Ready())
            {
                c.animation.SetBoneColor("bone1", Color.red, 0.5f);
                Assert.IsTrue(Character.Near(new Color(1f, 0.5f, 0.5f, 1f), c.animation.mesh.colors[4]), "white to red by half");
                Assert.IsTrue(Character.Near(new Color(1f, 0.5f, 0.5f, 1f), c.animation.mesh.colors[7]), "all four vertices");

                // The wave clip turns bone 1 blue at weight 0.5 while it plays.
                BoneColorTrack track = c.animation.clips[1].colorTracks[1];
                track.sourceR.keys.Add(new ColorCurveKey(0f, 0f, 0f, 0f));
                track.sourceG.keys.Add(new ColorCurveKey(0f, 0f, 0f, 0f));
                track.sourceB.keys.Add(new ColorCurveKey(0f, 1f, 0f, 0f));
                track.sourceA.keys.Add(new ColorCurveKey(0f, 1f, 0f, 0f));
                track.sourceBlend.keys[0].value = 0.5f;
                track.BuildCurves();
                c.engine.Play("wave");
                c.animation.UpdateColors();
                Assert.IsTrue(Character.Near(new Color(0.5f, 0.25f, 0.75f, 1f), c.animation.mesh.colors[4]),
                              "half way to the clip's blue: " + c.animation.mesh.colors[4]);
                Assert.IsTrue(Character.Near(Color.white, c.animation.mesh.colors[0]), "bone 0 has no clip colour");

                // An unchanged colour is not uploaded again: a colour written behind its back stays.
                Color[] poked = c.animation.mesh.colors;
                poked[0] = Color.green;
                c.animation.mesh.colors = poked;
                c.animation.UpdateColors();
                Assert.IsTrue(c.animation.mesh.colors[0] == Color.green, "no upload without a change");
                c.animation.SetBaseColor(Color.black);
                c.animation.UpdateColors();
                Assert.IsTrue(c.animation.mesh.colors[0] == Color.black, "a new base colour uploads");
            }
        }

        [Test]
        public void FlashesRunTheirPassesAndRestore()
        {
            BoneColorFlash once = new BoneColorFlash();
            once.Start(Color.red, 1f, Color.blue, 1f, 0.5f, 1, true, Color.green, 0.25f);
            Assert.IsTrue(once.Update(0.25f) && Character.Near(new Color(0.5f, 0f, 0.5f, 1f), once.currentColor), "half way");
            Assert.IsTrue(!once.Update(0.25f) && !once.IsFlashing, "ends after its one pass");
            BoneColorFlash never = new BoneColorFlash();
            never.Start(Color.red, 1f, Color.blue, 1f, 0.5f, 0, true, Color.green, 0f);
            Assert.IsTrue(!never.IsFlashing, "no passes, no flash");
            BoneColorFlash endless = new BoneColorFlash();
            endless.Start(Color.red, 1f, Color.blue, 1f, 0.5f, -1, true, Color.green, 0f);
            for (int i = 0; i < 10; i++)
                Assert.IsTrue(endless.Update(0.3f), "endless, step " + i);
            BoneColorFlash instant = new BoneColorFlash();
            instant.Start(Color.red, 0f, Color.blue, 1f, 0f, 1, false, Color.green, 0f);
            instant.Update(0.1f);
            Assert.IsTrue(instant.currentColor == Color.blue && !float.IsNaN(instant.currentBlend), "no duration: at its end");

            using (Character c = new Character(1).Ready())
            {
                c.animation.SetBoneColor("bone0", Color.green, 1f);
                c.animation.FlashBone("bone0", Color.red, 1f, Color.blue, 1f, 0.5f, 1, true);
                Assert.IsTrue(Character.Near(Color.red, c.animation.mesh.colors[0]), "the flash starts at its first colour");
                c.animation.FlashBone("bone0", Color.red, 1f, Color.blue, 1f, 0.5f, 1, true);
                c.animation.StopFlash("bone0");
                Assert.IsTrue(Character.Near(Color.white, c.animation.mesh.colors[0]),
                              "restarted and stopped: the colour from before the first flash (the bone's own)");
            }
        }

        [Test]
        public void TriggerFramesShowHideAndOrderQuadsBySubmesh()
        {
            using (Character c = new Character(3).Ready())
            {
                // Depths 5 (A), 3 (B), 1 (A): three submeshes A, B, A.
                TriggerFrameBone e0 = Character.Entry(0, EventType.Depth), e1 = Character.Entry(1, EventType.Depth, EventType.Material),
                                 e2 = Character.Entry(2, EventType.Depth);
                e0.depth = 5; e1.depth = 3; e1.materialIndex = 1; e2.depth = 1;
                c.AddTrigger(0, 0, e0, e1, e2);
                c.animation.TriggerFrameRecord(0);
                Mesh mesh = c.animation.mesh;
                Assert.AreEqual(3, mesh.subMeshCount, "three runs of material");
                Material[] drawn = c.root.GetComponent<SkinnedMeshRenderer>().sharedMaterials;
                Assert.AreEqual("3", drawn.Length.ToString(), "one material a submesh");
                Assert.AreEqual("0,4,8", mesh.GetTriangles(0)[0] + "," + mesh.GetTriangles(1)[0] + "," + mesh.GetTriangles(2)[0],
                                "bone 0, then 1, then 2");

                TriggerFrameBone hide = Character.Entry(1, EventType.Hide, EventType.Material);
                hide.materialIndex = 0;
                c.AddTrigger(0, 4, hide);
                c.animation.TriggerFrame(0, 4);
                Assert.AreEqual(1, mesh.subMeshCount, "hidden and not re-materialled: bones 0 and 2 of A");
                Assert.AreEqual(1, c.animation.bones[1].materialIndex, "an entry that hides only hides");
                Assert.IsTrue(!c.animation.bones[1].visible, "hidden");

                c.animation.HideBone("bone1", true);
                c.animation.TriggerFrameRecord(0);
                Assert.AreEqual(1, mesh.subMeshCount, "a bone hidden by script stays hidden when a frame shows it");
                c.animation.HideBone("bone1", false);
                Assert.AreEqual(3, mesh.subMeshCount, "and is drawn once shown");
                Assert.IsTrue(!c.animation.IsBoneHidden("bone1"), "shown");
            }
        }

        [Test]
        public void TriggerFramesWriteQuadCornersAndTextureRegions()
        {
            using (Character c = new Character(2).Ready())
            {
                TriggerFrameBone e = Character.Entry(1, EventType.QuadAndTexture);
                e.quadCorners = Character.Corners(1f, 2f, 0.5f);
                e.uvOrigin = new float[] { 0.25f, 0.5f };
                e.uvSize = new float[] { 0.25f, 0.5f };
                c.AddTrigger(1, 3, e);
                c.animation.TriggerFrame("wave", 3);
                Vector3[] vertices = c.animation.mesh.vertices;
                Vector3[] expected = { new Vector3(0.5f, 2.5f, 0f), new Vector3(0.5f, 1.5f, 0f), new Vector3(1.5f, 1.5f, 0f),
                                       new Vector3(1.5f, 2.5f, 0f) };
                for (int k = 0; k < 4; k++)
                    Assert.IsTrue(Scene.Near(expected[k], vertices[4 + k]), "corner " + k + ": " + vertices[4 + k]);
                Assert.IsTrue(Scene.Near(new Vector3(-1f, 1f, 0f), vertices[0]), "bone 0 unchanged");
                Vector2[] uv = c.animation.mesh.uv;
                Vector2[] expectedUV = { new Vector2(0.25f, 1f), new Vector2(0.25f, 0.5f), new Vector2(0.5f, 0.5f),
                                         new Vector2(0.5f, 1f) };
                for (int k = 0; k < 4; k++)
                    Assert.IsTrue(uv[4 + k] == expectedUV[k], "UVs top-left first, v upwards: " + k + " " + uv[4 + k]);
                Assert.IsTrue(c.animation.appliedBoneFrames[1] == e, "the entry is remembered for re-application");
            }
        }

        [Test]
        public void TheObjectsAnimationMovesBonesFiresTriggerFramesAndDrivesColours()
        {
            using (Character c = new Character(2))
            {
                // Bone 1 goes from black to red over the walk's ten frames, at full weight.
                BoneColorTrack track = c.animation.clips[0].colorTracks[1];
                track.sourceR.keys.Add(new ColorCurveKey(0f, 0f, 0.1f, 0.1f));
                track.sourceR.keys.Add(new ColorCurveKey(10f, 1f, 0.1f, 0.1f));
                track.sourceG.keys.Add(new ColorCurveKey(0f, 0f, 0f, 0f));
                track.sourceB.keys.Add(new ColorCurveKey(0f, 0f, 0f, 0f));
                track.sourceA.keys.Add(new ColorCurveKey(0f, 1f, 0f, 0f));
                track.sourceBlend.keys[0].value = 1f;
                TriggerFrameBone step = Character.Entry(1, EventType.UserTrigger);
                step.tag = "step";
                c.AddTrigger(0, 5, step);
                TestPlatform.AddClipEvent(c.engineClips[0], 5f, "OnBoneTriggerFrame", "", 0f, 0, null);
                c.Ready();
                List<float> heard = new List<float>();
                c.animation.AddUserTriggerListener(ev => heard.Add(ev.time));

                Assert.IsTrue(c.animation.Play("walk"), "the walk plays");
                AnimationState walk = c.engine["walk"];
                Transform bone0 = c.animation.bones[0].boneTransform;
                for (int i = 0; i < 400 && walk.time < 22f; i++)
                    TestPlatform.NextFrame(0.05f);
                float t = walk.time;
                Assert.IsTrue(t >= 22f && t < 25f, "the engine advanced the state in frames: " + t);
                Assert.IsTrue(Math.Abs(bone0.localPosition.y - t % 10f) < 0.6f, "the clip moves the bone: " +
                              bone0.localPosition.y + " at frame " + t);
                Assert.AreEqual("0.5|0.5", string.Join("|", heard.ConvertAll(x => x.ToString()).ToArray()),
                                "the trigger frame fires once a pass, at frame 5 of 10 a second");

                walk.time = 17.5f;
                c.animation.UpdateColors();
                Assert.AreEqual("0 7.5", c.animation.currentClipIndex + " " + c.animation.currentClipTime, "the looped frame");
                Assert.IsTrue(Character.Near(new Color(0.75f, 0f, 0f, 1f), c.animation.mesh.colors[4]),
                              "the colour follows the clip time: " + c.animation.mesh.colors[4]);
                walk.time = 2f;
                c.animation.UpdateColors();
                Assert.IsTrue(Character.Near(new Color(0.2f, 0f, 0f, 1f), c.animation.mesh.colors[7]),
                              "and again: " + c.animation.mesh.colors[7]);
                Assert.IsTrue(Character.Near(Color.white, c.animation.mesh.colors[0]), "bone 0 has no clip colour");
            }
        }

        [Test]
        public void AHigherLayerClipThatStillPlaysKeepsItsBones()
        {
            using (Character c = new Character(1).Ready())
            {
                TriggerFrameBone byWave = Character.Entry(0, EventType.Depth), byWalk = Character.Entry(0, EventType.Depth);
                byWave.depth = 9;
                byWalk.depth = 4;
                c.AddTrigger(1, 0, byWave);
                c.AddTrigger(0, 2, byWalk);
                c.engine.Play("wave");
                c.animation.TriggerFrameRecord(0);
                c.animation.TriggerFrameRecord(1);
                Assert.AreEqual(9, c.animation.bones[0].depth, "the layer-0 frame is ignored while wave plays");
                c.engine.Stop("wave");
                c.animation.TriggerFrameRecord(1);
                Assert.AreEqual(4, c.animation.bones[0].depth, "once it stops the frame applies");
                Assert.AreEqual("walk 0", c.animation.boneOwners[0].clipName + " " + c.animation.boneOwners[0].layer, "new owner");
            }
        }

        [Test]
        public void UserTriggersReachTheirListenersOncePerFrame()
        {
            using (Character c = new Character(2).Ready())
            {
                TriggerFrameBone e = Character.Entry(1, EventType.UserTrigger);
                e.tag = "step";
                c.AddTrigger(0, 5, e);
                c.engine["walk"].speed = 20f;
                List<string> heard = new List<string>();
                UserTriggerEvent seen = null;
                UserTriggerCallback first = ev => { heard.Add("1 " + ev.tag + " " + ev.boneName + " " + ev.frame + " " + ev.time + " " +
                                                              ev.normalizedTime + " " + ev.clipName); seen = ev; };
                UserTriggerCallback second = ev => heard.Add(ev == seen ? "2 same object" : "2 another object");
                c.animation.AddUserTriggerListener(first);
                c.animation.AddUserTriggerListener(first);
                c.animation.AddUserTriggerListener(second);
                c.animation.RemoveUserTriggerListener(ev => { });
                c.animation.TriggerFrameRecord(0);
                Assert.AreEqual("1 step bone1 5 0.25 0.5 walk|2 same object", string.Join("|", heard), "one call each");

                heard.Clear();
                c.engine["walk"].speed = 0f;
                c.animation.TriggerFrameRecord(0);
                Assert.AreEqual("1 step bone1 5 5 0.5 walk", heard[0], "speed 0 counts frames");

                heard.Clear();
                List<string> log = Character.Logged(() => c.animation.TriggerFrameRecord(3));
                Assert.IsTrue(heard.Count == 0 && log.Count == 1, "an event index beyond the records is refused");
                e.boneIndex = 7;
                log = Character.Logged(() => c.animation.TriggerFrameRecord(0));
                Assert.IsTrue(heard.Count == 0 && log[0].Contains("bone 7"), "a record's bone beyond the bones is refused");
            }
        }

        [Test]
        public void ShortTriggerEntriesAndMissingClipsAreRefusedNotRead()
        {
            using (Character c = new Character(1).Ready())
            {
                c.animation.clips = new BoneClip[] { c.animation.clips[0], null };
                Assert.AreEqual("", c.animation.GetClipName(1), "a missing clip has no name");
                Vector3[] before = c.animation.mesh.vertices;
                // what the entry shows, and what it is short of
                object[,] cases = {
                    { TriggerFrameBone.TRIGGER_EVENT_TYPE.QuadOnly, "corners" },
                    { TriggerFrameBone.TRIGGER_EVENT_TYPE.QuadAndTexture, "corners" },
                    { TriggerFrameBone.TRIGGER_EVENT_TYPE.QuadAndTexture, "origin" },
                    { TriggerFrameBone.TRIGGER_EVENT_TYPE.QuadAndTexture, "size" },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    TriggerFrameBone e = Character.Entry(0, (TriggerFrameBone.TRIGGER_EVENT_TYPE)cases[i, 0]);
                    e.quadCorners = (string)cases[i, 1] == "corners" ? new Vector3[2] : Character.Corners(5f, 5f, 1f);
                    e.uvOrigin = (string)cases[i, 1] == "origin" ? new float[1] : new float[2];
                    e.uvSize = (string)cases[i, 1] == "size" ? new float[0] : new float[2];
                    c.animation.triggerFrames = new TriggerFrameBoneSet[0];
                    c.AddTrigger(1, 0, e);
                    List<string> log = Character.Logged(() => c.animation.TriggerFrameRecord(0));
                    Assert.IsTrue(log.Count == 1 && log[0].Contains("too few"), "case " + i + ": one error");
                    Assert.IsTrue(Scene.Near(before[0], c.animation.mesh.vertices[0]), "case " + i + ": the quad is left");
                }
                TriggerFrameBone restored = Character.Entry(0, TriggerFrameBone.TRIGGER_EVENT_TYPE.QuadAndTexture);
                restored.authoredUVRect = new float[] { 0.25f, 0.5f };
                List<string> lines = Character.Logged(() => restored.Restore());
                Assert.IsTrue(lines.Count == 1 && restored.uvOrigin[0] == 0.25f && restored.uvOrigin[1] == 0.5f &&
                                  restored.uvSize[0] == 0f && restored.uvSize[1] == 0f,
                              "a short authored rectangle restores what it holds, with an error");
            }
        }

        [Test]
        public void PlayControlForwardsNamesAndCheckedIndices()
        {
            using (Character c = new Character(1).Ready())
            {
                Assert.IsTrue(c.animation.Play(1) && c.engine.IsPlaying("wave"), "play by index");
                c.animation.CrossFade(0, 0.3f, PlayMode.StopAll);
                Assert.IsTrue(c.animation.IsPlaying(0) && c.engine.IsPlaying("walk"), "cross-faded by index");
                List<string> log = Character.Logged(() => { c.animation.Stop(2); c.animation.Blend(-1); });
                Assert.AreEqual(2, log.Count, "bad indices log and do nothing");
                Assert.IsTrue(c.engine.IsPlaying("walk"), "nothing stopped");
                Assert.AreEqual("", c.animation.GetClipName(-1) + c.animation.GetClipName(2), "names outside the clips");

                AnimationState queued = c.animation.PlayQueued("walk");
                Assert.IsTrue(queued != null && queued.name == "walk" + BoneAnimation.QueuedStateSuffix, "a queued copy");
                Assert.AreEqual(10f, queued.speed, "a queued copy plays at the clip's frame rate");
                log = Character.Logged(() => Assert.IsTrue(c.animation.PlayQueued(5) == null, "nothing to queue"));
                Assert.IsTrue(!log.Exists(line => line.Contains("Clip index")), "the short form does not check the index");
                Assert.IsTrue(c.animation.PlayQueued(5, 0, 0) == null, "the long form checks");

                c.animation.clips = new BoneClip[] { c.animation.clips[0], c.animation.clips[0] };
                Assert.AreEqual(0, c.animation.GetClipIndex("walk"), "two clips of one name: the first");
                Assert.IsTrue(c.animation["nope"] == null, "the indexer answers null for an unknown name");
                int count = 0;
                foreach (BoneAnimationState state in c.animation)
                    count += state != null ? 1 : 0;
                Assert.AreEqual(2, count, "the enumerator walks the states");
            }
        }

        [Test]
        public void TheManagerIsFoundOrMadeOnceAndNotOnDisable()
        {
            GameObject existing = new GameObject(BoneAnimationManager.ObjectName);
            try
            {
                BoneAnimationManager manager = BoneAnimationManager.Instance;
                Assert.IsTrue(manager != null && manager.gameObject == existing, "the named object gets a manager");
                manager.animations.Add(null);
                Assert.IsTrue(BoneAnimationManager.Instance == manager && manager.Count == 1, "a second call leaves the list");
            }
            finally
            {
                Object.DestroyImmediate(existing);
            }
            Assert.IsTrue(!BoneAnimationManager.HasInstance, "gone with its object");
            GameObject alone = new GameObject("alone");
            alone.SetActive(false);
            BoneAnimation animation = alone.AddComponent<BoneAnimation>();
            animation.enabled = false;
            Assert.IsTrue(!BoneAnimationManager.HasInstance && GameObject.Find(BoneAnimationManager.ObjectName) == null,
                          "disabling makes no manager");
            Object.DestroyImmediate(alone);

            using (Character c = new Character(1).Ready())
            {
                Assert.AreEqual(1, BoneAnimationManager.Instance.Count, "an enabled animation registers");
                c.animation.enabled = false;
                Assert.AreEqual(0, BoneAnimationManager.Instance.Count, "and leaves when disabled");
            }
        }
    }
}
