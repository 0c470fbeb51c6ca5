using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace VantuTests.UIToolkit
{
    public class UIByteReaderTests
    {
        private static UIByteReader Reader(string text)
        {
            return new UIByteReader(Encoding.UTF8.GetBytes(text));
        }

        private static string Lines(string text, bool skip)
        {
            UIByteReader reader = Reader(text);
            List<string> lines = new List<string>();
            for (string line = reader.ReadLine(skip); line != null; line = reader.ReadLine(skip))
                lines.Add("[" + line + "]");
            Assert.IsTrue(!reader.HasMore, "read to the end: " + text);
            return string.Join("", lines.ToArray());
        }

        [Test]
        public void LinesEndAtEitherByte()
        {
            string[,] cases = {
                { "a\r\nb\r\n", "1", "[a][b]" },
                { "a\r\nb\r\n", "0", "[a][][b][]" },
                { "\tx\n y", "1", "[x][ y]" },
                { "\tx\n y", "0", "[\tx][ y]" },
                { "last", "1", "[last]" },
                { "", "1", "" },
                { "\n\n", "1", "" },
                { "\u00e9t\u00e9\nz", "1", "[\u00e9t\u00e9][z]" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
                Assert.AreEqual(cases[row, 2], Lines(cases[row, 0], cases[row, 1] == "1"), "lines " + row);
            Assert.IsTrue(new UIByteReader((byte[])null).ReadLine() == null && !new UIByteReader((byte[])null).HasMore,
                          "no buffer");
        }

        [Test]
        public void KeyValueTables()
        {
            // (text, pairs as key=text; in key order)
            string[,] cases = {
                { "a = b = c\n", "a:b = c" },
                { "k=\nj=   \n", "j:" },
                { "// c=d\nc=e", "c:e" },
                { "n=one\\ntwo\r\n", "n:one\ntwo" },
                { "=x\nnothing\n", "" },
                { "", "" },
                { "   \n\t\n", "" },
                { "k=1\nk=2", "k:2" },
                { "  spaced key  =  text  ", "spaced key:text" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                Dictionary<string, string> map = Reader(cases[row, 0]).ReadKeyValues();
                List<string> keys = new List<string>(map.Keys);
                keys.Sort(StringComparer.Ordinal);
                List<string> pairs = new List<string>();
                foreach (string key in keys)
                    pairs.Add(key + ":" + map[key]);
                Assert.AreEqual(cases[row, 1], string.Join("|", pairs.ToArray()), "pairs " + row);
            }
        }

        private static string Rows(string text)
        {
            UIByteReader reader = Reader(text);
            List<string> rows = new List<string>();
            for (BetterList<string> row = reader.ReadRow(); row != null; row = reader.ReadRow())
            {
                List<string> cells = new List<string>();
                for (int i = 0; i < row.count; ++i)
                    cells.Add("<" + row[i] + ">");
                rows.Add(string.Join("", cells.ToArray()));
            }
            return string.Join("|", rows.ToArray());
        }

        [Test]
        public void CommaSeparatedRows()
        {
            string[,] cases = {
                { "a,b,c\nd,e", "<a><b><c>|<d><e>" },
                { "x,y,\n", "<x><y>" },
                { "a,\"b, \"\"c\"\"\nd\",e\n", "<a><b, \"c\"\nd><e>" },
                { "\"q\"", "<q>" },
                { "k,one\\ntwo\r\n\r\nl,m", "<k><one\ntwo>|<l><m>" },
                { "a,\"open\nnever closed", "" },
                { "", "" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
                Assert.AreEqual(cases[row, 1], Rows(cases[row, 0]), "rows " + row);
        }

        // Language files and data node texts come from content: damaged bytes read as whatever
        // lines they hold, never as a failure or an endless read.
        [Test]
        public void DamagedTextReadsWithoutFailing()
        {
            Random random = new Random(81);
            byte[] alphabet = Encoding.UTF8.GetBytes("=,\"\t\r\n()/ aZ9.-\\nKEY");
            for (int round = 0; round < 300; ++round)
            {
                byte[] bytes = new byte[random.Next(0, 200)];
                for (int i = 0; i < bytes.Length; ++i)
                    bytes[i] = random.Next(4) == 0 ? (byte)random.Next(256) : alphabet[random.Next(alphabet.Length)];
                new UIByteReader(bytes).ReadKeyValues();
                UIByteReader rows = new UIByteReader(bytes);
                int count = 0;
                while (rows.ReadRow() != null)
                    Assert.IsTrue(++count <= bytes.Length, "each row takes bytes");
                LogCapture.During(() => UIDataNode.Read(new StringReader(Encoding.UTF8.GetString(bytes))));
            }
        }

        [Test]
        public void OpenReadsAWholeFile()
        {
            string path = Path.Combine(Path.GetTempPath(), "vantu-byte-reader-" + Guid.NewGuid() + ".txt");
            try
            {
                File.WriteAllBytes(path, Encoding.UTF8.GetBytes("first\nsecond"));
                UIByteReader reader = UIByteReader.Open(path);
                Assert.AreEqual("first", reader.ReadLine(), "the first line");
                Assert.AreEqual("second", reader.ReadLine(), "the last, without an end");
                MathCheck.Throws<FileNotFoundException>(() => UIByteReader.Open(path + ".missing"), "a missing file");
            }
            finally
            {
                File.Delete(path);
            }
        }
    }
}
