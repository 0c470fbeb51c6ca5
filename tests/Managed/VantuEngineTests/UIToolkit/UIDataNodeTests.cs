using System;
using System.Collections.Generic;
using System.IO;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIDataNodeTests
    {
        public enum Kind
        {
            Plain = 0,
            Fancy = 3,
        }

        // A value type of the caller's own, read back through its parse function.
        public struct Money
        {
            public int cents;

            public static Money Parse(string text)
            {
                return new Money { cents = int.Parse(text) };
            }

            public override string ToString()
            {
                return cents.ToString();
            }
        }

        // One without a parse function.
        public struct Opaque
        {
            public override string ToString()
            {
                return "opaque";
            }
        }

        private static UIDataNode Back(UIDataNode node)
        {
            return UIDataNode.Read(new StringReader(node.ToString()));
        }

        [Test]
        public void ValuesComeBackWithTheirTypes()
        {
            object[] values = {
                "a text, with (parentheses)", 42, 7u, 2.5f, 1.25, true, (byte)200, (short)-3,
                new Vector2(1.5f, -2), new Vector3(1, 2, 3.25f), new Vector4(1, 2, 3, 4),
                new Color(0.25f, 0.5f, 1, 0.75f), new Rect(1, 2, 30, 40),
                new Quaternion(0.5f, -0.5f, 0.5f, 0.5f), new Color32(10, 20, 250, 255), Kind.Fancy,
                // Floats that need more than seven digits to come back the same.
                1f / 3f, (float)Math.PI, 16777218f, 123456.789f, new Vector3(1f / 3f, (float)Math.PI, 16777218f),
                new Color(1f / 3f, 0.1f, 0.7f, 1f),
                // The class library's other numbers, and a type written here with a parse function.
                5000000000L, 18446744073709551615UL, (sbyte)-5, 'x', 1.25m, new Money { cents = 1250 },
            };
            UIDataNode root = new UIDataNode { name = "root" };
            for (int i = 0; i < values.Length; ++i)
                root.AddChild("v" + i, values[i]);
            root.value = Kind.Fancy;
            UIDataNode back = Back(root);
            Assert.AreEqual(values.Length, back.children.Count, "every child: " + root);
            for (int i = 0; i < values.Length; ++i)
            {
                object expected = values[i] is Enum ? values[i].ToString() : values[i];
                Assert.AreEqual(expected, back.children[i].value, "value " + i + " from " + root.children[i].ToString().Trim());
                Assert.AreEqual("v" + i, back.children[i].name, "name " + i);
            }
            Assert.AreEqual(Kind.Fancy, back.value, "an enumeration written with its type");
            Assert.AreEqual(Kind.Fancy, back.GetChild<Kind>("v15"), "an enumeration stored as its name");
            Assert.AreEqual(Kind.Fancy, new UIDataNode { value = 3 }.Get<Kind>(), "an integer as an enumeration");
            Assert.AreEqual(Kind.Plain, back.GetChild<Kind>("v0"), "a text that names no member");
            Assert.AreEqual(9, back.GetChild<int>("absent", 9), "a missing child's default");
            Assert.AreEqual(42, back.GetChild<int>("v1"), "typed");

            UIDataNode opaque = new UIDataNode { name = "root" };
            opaque.AddChild("o", new Opaque());
            UIDataNode opaqueBack = null;
            List<string> log = LogCapture.During(() => opaqueBack = Back(opaque));
            Assert.AreEqual("root\n\to = VantuTests.UIToolkit.UIDataNodeTests+Opaque(opaque)\n", opaque.ToString(), "written");
            Assert.IsTrue(opaqueBack.GetChild("o").value == null, "no parse function: no value");
            Assert.AreEqual(0, LogCapture.Count(log, "W:"), "quietly");
        }

        [Test]
        public void TreesAndIndentation()
        {
            UIDataNode root = new UIDataNode { name = "a\tb\nc" };
            UIDataNode child = root.AddChild("child");
            child.AddChild("grandchild", 1.5f);
            root.AddChild("", "not written");
            root.AddChild("second");
            root.SetChild("second", "set");
            Assert.AreEqual("a\\tb\\nc\n\tchild\n\t\tgrandchild = Single(1.5)\n\tsecond = \"set\"\n", root.ToString(), "the text form");
            UIDataNode back = Back(root);
            Assert.AreEqual("a\tb\nc", back.name, "escapes");
            Assert.AreEqual(1.5f, back.GetChild("child").GetChild("grandchild").value, "a grandchild");
            Assert.AreEqual("set", back.GetChild<string>("second"), "a sibling after the deeper node");

            // (text, children of the root, warnings)
            object[,] cases = {
                { "root\n\tone\n\t\t\ttoo deep\n\ttwo\n", "one", 1 },
                { "// comment\nroot\n\t// inner comment\n\tone\n", "one", 0 },
                { "root\n\tone = 5\n\ttwo = ab\n\tthree = abc\n", "one:,two:,three:abc", 0 },
                { "root\n\tt = Klingon(1)\n\tu = Int32(x)\n", "t:,u:", 1 },
                // A type that text alone names is not asked to parse it.
                { "root\n\tv = Version(1.2.3)\n\tw = Int64(-7)\n", "v:,w:-7", 1 },
                { "root\n\tv = (1, 2, 3, 4, 5)\n\tw = \"say \"hi\"\"\n", "v:1, 2, 3, 4, 5,w:say \"hi\"", 0 },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                UIDataNode read = null;
                List<string> log = LogCapture.During(() => read = UIDataNode.Read(new StringReader((string)cases[row, 0])));
                List<string> names = new List<string>();
                foreach (UIDataNode node in read.children)
                    names.Add(node.value != null || ((string)cases[row, 1]).Contains(":") ? node.name + ":" + node.value : node.name);
                Assert.AreEqual(cases[row, 1], string.Join(",", names.ToArray()), "children " + row);
                Assert.AreEqual(cases[row, 2], LogCapture.Count(log, "W:"), "warnings " + row + ": " + string.Join("|", log.ToArray()));
            }
            Assert.IsTrue(UIDataNode.Read(new StringReader("")) == null, "no lines");
            root.Clear();
            Assert.IsTrue(root.value == null && root.children.Count == 0 && root.type == typeof(void), "cleared");
        }
    }
}
