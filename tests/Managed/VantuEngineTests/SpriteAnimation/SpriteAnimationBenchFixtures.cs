using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using EventType = Glidebone.TriggerFrameBone.TRIGGER_EVENT_TYPE;

namespace VantuTests.Fixtures
{
    // The sprite animation benchmark's loops: 50 characters of 30 bones, each frame a trigger frame
    // that gives every bone new quad corners and a texture region and a base colour that changes
    // every bone's colour (what the component writes into and uploads to its mesh), against a plain
    // loop that transforms the same quads into managed arrays.
    public static class SpriteAnimationBench
    {
        public const int CharacterCount = 50, BoneCount = 30;

        private static List<Character> s_Characters;
        private static Vector3[][] s_Corners;
        private static Vector2[][] s_UVs;
        private static Color[][] s_Colors;

        public static void Setup()
        {
            s_Characters = new List<Character>();
            for (int c = 0; c < CharacterCount; c++)
            {
                Character character = new Character(BoneCount);
                for (int record = 0; record < 2; record++)
                {
                    TriggerFrameBone[] entries = new TriggerFrameBone[BoneCount];
                    for (int b = 0; b < BoneCount; b++)
                    {
                        TriggerFrameBone e = Character.Entry(b, EventType.QuadAndTexture);
                        e.quadCorners = Character.Corners(0.1f * record, 0f, 0.5f + 0.1f * b);
                        e.uvOrigin = new float[] { 0.5f * record, 0f };
                        e.uvSize = new float[] { 0.5f, 0.5f };
                        entries[b] = e;
                    }
                    character.AddTrigger(0, record, entries);
                }
                s_Characters.Add(character.Ready());
            }
            s_Corners = new Vector3[CharacterCount][];
            s_UVs = new Vector2[CharacterCount][];
            s_Colors = new Color[CharacterCount][];
            for (int c = 0; c < CharacterCount; c++)
            {
                s_Corners[c] = new Vector3[4 * BoneCount];
                s_UVs[c] = new Vector2[4 * BoneCount];
                s_Colors[c] = new Color[4 * BoneCount];
            }
        }

        public static void Teardown()
        {
            foreach (Character character in s_Characters)
                character.Dispose();
            s_Characters = null;
        }

        public static void BuildMeshes(int frames)
        {
            for (int f = 0; f < frames; f++)
                foreach (Character character in s_Characters)
                {
                    character.animation.TriggerFrameRecord(f & 1);
                    character.animation.SetBaseColor((f & 1) == 0 ? Color.white : Color.gray);
                    character.animation.UpdateColors();
                }
        }

        public static void PlainQuads(int frames)
        {
            Vector3[] quad = Character.Corners(0f, 0f, 0.5f);
            for (int f = 0; f < frames; f++)
            {
                float angle = 0.01f * f, cos = (float)Math.Cos(angle), sin = (float)Math.Sin(angle);
                Color color = (f & 1) == 0 ? Color.white : Color.gray;
                for (int c = 0; c < CharacterCount; c++)
                {
                    Vector3[] corners = s_Corners[c];
                    Vector2[] uvs = s_UVs[c];
                    Color[] colors = s_Colors[c];
                    for (int b = 0; b < BoneCount; b++)
                        for (int k = 0; k < 4; k++)
                        {
                            Vector3 p = quad[k];
                            int v = 4 * b + k;
                            corners[v] = new Vector3(cos * p.x - sin * p.y + b, sin * p.x + cos * p.y, 0f);
                            uvs[v] = new Vector2(0.5f * (f & 1) + (k >= 2 ? 0.5f : 0f), (k == 0 || k == 3) ? 0.5f : 0f);
                            colors[v] = color;
                        }
                }
            }
        }
    }
}
