using System.Collections.Generic;
using System.IO;
using System.Text;
using VantuEngine;

// Reads UTF-8 text out of a byte buffer line by line (a line ends at byte 10 or 13, so a pair
// of them is a line end and an empty line), and the two formats built on lines: key-value tables
// and comma-separated rows with quoted cells.
public class UIByteReader
{
    // Key-value lines beginning with it are comments.
    public const string CommentPrefix = "//";
    // Stands for a line break in texts of both formats.
    public const string LineBreakEscape = "\\n";

    private byte[] buffer;
    private int offset;

    // The row ReadRow returns; every call reuses it.
    private static readonly BetterList<string> csvCells = new BetterList<string>();

    public UIByteReader(byte[] bytes)
    {
        buffer = bytes;
    }

    public UIByteReader(TextAsset asset)
    {
        buffer = asset != null ? asset.bytes : null;
    }

    // None when no stream results; errors of the file system reach the caller.
    public static UIByteReader Open(string path)
    {
        using (FileStream stream = File.OpenRead(path))
        {
            if (stream == null)
                return null;
            long length = stream.Length;
            if (length > int.MaxValue)
                throw new IOException("The file is too large to read: " + path);
            byte[] bytes = new byte[(int)length];
            int read = 0;
            while (read < bytes.Length)
            {
                int got = stream.Read(bytes, read, bytes.Length - read);
                if (got <= 0)
                    break;
                read += got;
            }
            if (read < bytes.Length)
                System.Array.Resize(ref bytes, read);
            return new UIByteReader(bytes);
        }
    }

    public bool HasMore
    {
        get { return buffer != null && offset < buffer.Length; }
    }

    public string ReadLine()
    {
        return ReadLine(true);
    }

    // Skipping empty lines skips every byte below 32 before the line (tabs included).
    public string ReadLine(bool skipEmptyLines)
    {
        if (buffer == null)
            return null;
        int length = buffer.Length;
        if (skipEmptyLines)
            while (offset < length && buffer[offset] < 32)
                ++offset;
        if (offset >= length)
        {
            offset = length;
            return null;
        }
        int end = offset;
        while (end < length && buffer[end] != 10 && buffer[end] != 13)
            ++end;
        string line = Encoding.UTF8.GetString(buffer, offset, end - offset);
        offset = end + 1;
        return line;
    }

    // One pair a line, split at the first "="; a later key replaces an earlier one.
    public Dictionary<string, string> ReadKeyValues()
    {
        Dictionary<string, string> map = new Dictionary<string, string>();
        while (HasMore)
        {
            string line = ReadLine();
            if (line == null)
                break;
            if (line.StartsWith(CommentPrefix, System.StringComparison.Ordinal))
                continue;
            int equals = line.IndexOf('=');
            if (equals <= 0 || equals == line.Length - 1)
                continue;
            string key = line.Substring(0, equals).Trim();
            string text = line.Substring(equals + 1).Trim().Replace(LineBreakEscape, "\n");
            map[key] = text;
        }
        return map;
    }

    // The cells of the next row; a quoted cell may hold commas, doubled quotes and line ends.
    public BetterList<string> ReadRow()
    {
        csvCells.Clear();
        string line = "";
        bool insideQuotes = false;
        int wordStart = 0;
        while (HasMore)
        {
            if (!insideQuotes)
            {
                string next = ReadLine(true);
                if (next == null)
                    return null;
                line = next.Replace(LineBreakEscape, "\n");
                wordStart = 0;
            }
            else
            {
                string next = ReadLine(false);
                if (next == null)
                    return null;
                line = line + "\n" + next.Replace(LineBreakEscape, "\n");
            }

            for (int i = wordStart; i < line.Length; ++i)
            {
                char ch = line[i];
                if (ch == ',')
                {
                    if (!insideQuotes)
                    {
                        csvCells.Add(line.Substring(wordStart, i - wordStart));
                        wordStart = i + 1;
                    }
                }
                else if (ch == '"')
                {
                    if (!insideQuotes)
                    {
                        wordStart = i + 1;
                        insideQuotes = true;
                    }
                    else if (i + 1 >= line.Length)
                    {
                        csvCells.Add(line.Substring(wordStart, i - wordStart).Replace("\"\"", "\""));
                        return csvCells;
                    }
                    else if (line[i + 1] == '"')
                    {
                        ++i;
                    }
                    else
                    {
                        csvCells.Add(line.Substring(wordStart, i - wordStart).Replace("\"\"", "\""));
                        insideQuotes = false;
                        if (line[i + 1] == ',')
                        {
                            ++i;
                            wordStart = i + 1;
                        }
                    }
                }
            }

            if (wordStart >= line.Length)
                return csvCells;
            if (insideQuotes)
                continue;
            csvCells.Add(line.Substring(wordStart));
            return csvCells;
        }
        return null;
    }
}
