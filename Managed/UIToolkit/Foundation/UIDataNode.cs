using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using VantuEngine;

// A small tree of named values with a line-based text form: one line a node, indented by one
// tab a level, holding the escaped name and, when there is one, the value with a type marker.
// A type name read from the text resolves, beyond the types this process wrote itself and the
// fixed short names, only to the types whose text the reader parses itself, the class
// library's other numbers and enumerations: any other name gives a warning and no value, so
// that outside text cannot choose whose parse function runs.
public class UIDataNode
{
    private const string Separator = " = ";
    private const string TabEscape = "\\t";
    private const string SystemPrefix = "System.";
    private const string EnginePrefix = "VantuEngine.";

    public string name;
    public object value;
    public List<UIDataNode> children = new List<UIDataNode>();

    private const string ParseFunction = "Parse";

    private static readonly Dictionary<string, Type> shortTypeNames = new Dictionary<string, Type> {
        { "int", typeof(int) },       { "uint", typeof(uint) }, { "short", typeof(short) },  { "ushort", typeof(ushort) },
        { "byte", typeof(byte) },     { "bool", typeof(bool) }, { "float", typeof(float) },  { "double", typeof(double) },
    };
    // The types a name from the text may resolve to through the type system (enumerations too):
    // those the reader parses itself, and numbers whose parse function is the class library's.
    private static readonly HashSet<Type> readableTypes = new HashSet<Type> {
        typeof(string),  typeof(bool),    typeof(byte),    typeof(sbyte),   typeof(short),      typeof(ushort),
        typeof(int),     typeof(uint),    typeof(long),    typeof(ulong),   typeof(char),       typeof(float),
        typeof(double),  typeof(decimal), typeof(Vector2), typeof(Vector3), typeof(Vector4),    typeof(Quaternion),
        typeof(Color),   typeof(Color32), typeof(Rect),
    };
    private static readonly object[] parseArguments = new object[1];
    private static readonly Dictionary<string, Type> nameTypes = new Dictionary<string, Type>();
    private static readonly Dictionary<Type, string> typeNames = new Dictionary<Type, string>();

    public Type type
    {
        get { return value != null ? value.GetType() : typeof(void); }
    }

    public UIDataNode AddChild()
    {
        UIDataNode child = new UIDataNode();
        children.Add(child);
        return child;
    }

    public UIDataNode AddChild(string name)
    {
        UIDataNode child = AddChild();
        child.name = name;
        return child;
    }

    public UIDataNode AddChild(string name, object value)
    {
        UIDataNode child = AddChild(name);
        child.value = value is Enum ? value.ToString() : value;
        return child;
    }

    public UIDataNode SetChild(string name, object value)
    {
        UIDataNode child = GetChild(name) ?? AddChild();
        child.name = name;
        child.value = value is Enum ? value.ToString() : value;
        return child;
    }

    public UIDataNode GetChild(string name)
    {
        for (int i = 0; i < children.Count; ++i)
            if (string.Equals(children[i].name, name, StringComparison.Ordinal))
                return children[i];
        return null;
    }

    public T GetChild<T>(string name)
    {
        UIDataNode child = GetChild(name);
        return child != null ? child.Get<T>() : default(T);
    }

    public T GetChild<T>(string name, T defaultValue)
    {
        UIDataNode child = GetChild(name);
        return child != null ? child.Get<T>() : defaultValue;
    }

    public object Get(Type wanted)
    {
        return Convert(value, wanted);
    }

    public T Get<T>()
    {
        object converted = Convert(value, typeof(T));
        if (converted is T)
            return (T)converted;
        if (converted is int && typeof(T).IsEnum)
            return (T)Enum.ToObject(typeof(T), (int)converted);
        return default(T);
    }

    // An enumeration takes an integer as it is and a text by its member's name.
    private static object Convert(object value, Type wanted)
    {
        if (value == null)
            return null;
        if (wanted.IsInstanceOfType(value))
            return value;
        if (wanted.IsEnum)
        {
            if (value is int)
                return value;
            string text = value as string;
            if (!string.IsNullOrEmpty(text))
                foreach (string member in Enum.GetNames(wanted))
                    if (string.Equals(member, text, StringComparison.Ordinal))
                        return Enum.Parse(wanted, member);
        }
        return null;
    }

    public void Clear()
    {
        value = null;
        children.Clear();
    }

    public void Write(TextWriter writer)
    {
        Write(writer, 0);
    }

    public override string ToString()
    {
        StringWriter writer = new StringWriter(CultureInfo.InvariantCulture);
        Write(writer, 0);
        return writer.ToString();
    }

    private void Write(TextWriter writer, int depth)
    {
        if (string.IsNullOrEmpty(name))
            return;
        writer.Write(new string('\t', depth));
        writer.Write(Escape(name));
        if (value != null)
        {
            writer.Write(Separator);
            writer.Write(TypedText(value));
        }
        writer.Write('\n');
        for (int i = 0; i < children.Count; ++i)
            children[i].Write(writer, depth + 1);
    }

    private static string Escape(string text)
    {
        return text.Replace("\n", UIByteReader.LineBreakEscape).Replace("\t", TabEscape);
    }

    private static string Unescape(string text)
    {
        return text.Replace(UIByteReader.LineBreakEscape, "\n").Replace(TabEscape, "\t");
    }

    private static string TypedText(object value)
    {
        if (value is string)
            return "\"" + value + "\"";
        if (value is Vector2 || value is Vector3 || value is Color)
            return "(" + ValueText(value) + ")";
        return TypeName(value.GetType()) + "(" + ValueText(value) + ")";
    }

    private static string TypeName(Type type)
    {
        string text;
        if (typeNames.TryGetValue(type, out text))
            return text;
        text = type.ToString();
        if (text.StartsWith(SystemPrefix, StringComparison.Ordinal))
            text = text.Substring(SystemPrefix.Length);
        else if (text.StartsWith(EnginePrefix, StringComparison.Ordinal))
            text = text.Substring(EnginePrefix.Length);
        typeNames[type] = text;
        // A name this process wrote reads back as its type.
        if (!nameTypes.ContainsKey(text))
            nameTypes[text] = type;
        return text;
    }

    private static string Floats(params float[] values)
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < values.Length; ++i)
            text.Append(i > 0 ? ", " : "").Append(values[i].ToString("R", CultureInfo.InvariantCulture));
        return text.ToString();
    }

    // A rotation is written as its four components and a 32-bit colour as its bytes, the way
    // they are read back.
    private static string ValueText(object value)
    {
        if (value is float)
            return Floats((float)value);
        if (value is Vector2)
        {
            Vector2 v = (Vector2)value;
            return Floats(v.x, v.y);
        }
        if (value is Vector3)
        {
            Vector3 v = (Vector3)value;
            return Floats(v.x, v.y, v.z);
        }
        if (value is Vector4)
        {
            Vector4 v = (Vector4)value;
            return Floats(v.x, v.y, v.z, v.w);
        }
        if (value is Color)
        {
            Color c = (Color)value;
            return Floats(c.r, c.g, c.b, c.a);
        }
        if (value is Color32)
        {
            Color32 c = (Color32)value;
            return c.r + ", " + c.g + ", " + c.b + ", " + c.a;
        }
        if (value is Rect)
        {
            Rect r = (Rect)value;
            return Floats(r.x, r.y, r.width, r.height);
        }
        if (value is Quaternion)
        {
            Quaternion q = (Quaternion)value;
            return Floats(q.x, q.y, q.z, q.w);
        }
        if (value is double)
            return ((double)value).ToString("R", CultureInfo.InvariantCulture);
        return value.ToString().Replace("\n", UIByteReader.LineBreakEscape);
    }

    public static UIDataNode Read(TextReader reader)
    {
        string line = ReadLine(reader);
        if (line == null)
            return null;
        UIDataNode root = new UIDataNode();
        root.ReadFrom(reader, line, Depth(line));
        return root;
    }

    private static string ReadLine(TextReader reader)
    {
        for (string line = reader.ReadLine(); line != null; line = reader.ReadLine())
            if (!line.Trim().StartsWith(UIByteReader.CommentPrefix, StringComparison.Ordinal))
                return line;
        return null;
    }

    private static int Depth(string line)
    {
        int tabs = 0;
        while (tabs < line.Length && line[tabs] == '\t')
            ++tabs;
        return tabs == line.Length ? 0 : tabs;
    }

    // Returns the line that ends the node, for the caller to go on with.
    private string ReadFrom(TextReader reader, string line, int depth)
    {
        Parse(line, depth);
        line = ReadLine(reader);
        int next = line != null ? Depth(line) : 0;
        while (line != null && next == depth + 1)
        {
            line = AddChild().ReadFrom(reader, line, next);
            next = line != null ? Depth(line) : 0;
        }
        if (line != null && next > depth + 1)
        {
            Debug.LogWarning("A data node's line is indented more than one level below its parent; the rest is not read: " +
                             line.Trim());
            return null;
        }
        return line;
    }

    private void Parse(string line, int column)
    {
        int at = line.IndexOf(Separator, column, StringComparison.Ordinal);
        if (at < 0)
        {
            name = Unescape(line.Substring(column)).Trim();
            return;
        }
        name = Unescape(line.Substring(column, at - column)).Trim();
        string text = line.Substring(at + Separator.Length).Trim();
        if (text.Length < 3)
            return;
        if (text[0] == '"' && text[text.Length - 1] == '"')
        {
            value = text.Substring(1, text.Length - 2);
            return;
        }
        if (text[0] == '(' && text[text.Length - 1] == ')')
        {
            string inside = text.Substring(1, text.Length - 2);
            string[] parts = inside.Split(',');
            Type implied = parts.Length == 1 ? typeof(float)
                         : parts.Length == 2 ? typeof(Vector2)
                         : parts.Length == 3 ? typeof(Vector3)
                         : parts.Length == 4 ? typeof(Color)
                                             : null;
            if (implied == null)
                value = inside;
            else
                ParseValue(inside, implied);
            return;
        }
        int open = text.IndexOf('(');
        int close = text.LastIndexOf(')');
        if (open > 0 && close == text.Length - 1)
        {
            string typeName = text.Substring(0, open);
            string inside = text.Substring(open + 1, close - open - 1);
            Type type = FindType(typeName);
            if (type == null)
            {
                Debug.LogWarning("The data node '" + name + "' names a type that is not read, " + typeName +
                                 ": it has no value");
                return;
            }
            ParseValue(inside, type);
            return;
        }
        value = text;
    }

    // The cache (the types written here and those found before), then the type system, then the
    // short names.
    private static Type FindType(string typeName)
    {
        Type type;
        if (nameTypes.TryGetValue(typeName, out type))
            return type;
        foreach (System.Reflection.Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
        {
            Type found = LoadedType(assembly, typeName) ?? LoadedType(assembly, SystemPrefix + typeName) ??
                         LoadedType(assembly, EnginePrefix + typeName);
            if (found != null && (found.IsEnum || readableTypes.Contains(found)))
            {
                nameTypes[typeName] = found;
                return found;
            }
        }
        return shortTypeNames.TryGetValue(typeName, out type) ? type : null;
    }

    // A name the type system cannot parse is no type.
    private static Type LoadedType(System.Reflection.Assembly assembly, string typeName)
    {
        try
        {
            return assembly.GetType(typeName, false);
        }
        catch (ArgumentException)
        {
            return null;
        }
    }

    private static bool Float(string text, out float result)
    {
        return float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out result);
    }

    private static float[] Floats(string text, int count)
    {
        string[] parts = text.Split(',');
        if (parts.Length != count)
            return null;
        float[] values = new float[count];
        for (int i = 0; i < count; ++i)
            if (!Float(parts[i], out values[i]))
                return null;
        return values;
    }

    private void ParseValue(string text, Type type)
    {
        try
        {
            if (type == typeof(void))
                value = null;
            else if (type == typeof(string))
                value = text;
            else if (type == typeof(bool)) { bool v; if (bool.TryParse(text, out v)) value = v; }
            else if (type == typeof(byte)) { byte v; if (byte.TryParse(text, out v)) value = v; }
            else if (type == typeof(short)) { short v; if (short.TryParse(text, out v)) value = v; }
            else if (type == typeof(ushort)) { ushort v; if (ushort.TryParse(text, out v)) value = v; }
            else if (type == typeof(int)) { int v; if (int.TryParse(text, out v)) value = v; }
            else if (type == typeof(uint)) { uint v; if (uint.TryParse(text, out v)) value = v; }
            else if (type == typeof(float)) { float v; if (Float(text, out v)) value = v; }
            else if (type == typeof(double))
            {
                double v;
                if (double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out v))
                    value = v;
            }
            else if (type == typeof(Color32))
            {
                string[] parts = text.Split(',');
                byte r, g, b, a;
                if (parts.Length == 4 && byte.TryParse(parts[0], out r) && byte.TryParse(parts[1], out g) &&
                    byte.TryParse(parts[2], out b) && byte.TryParse(parts[3], out a))
                    value = new Color32(r, g, b, a);
            }
            else if (type.IsEnum)
                value = Enum.Parse(type, Unescape(text).Trim());
            else if (type == typeof(Vector2) || type == typeof(Vector3) || type == typeof(Vector4) ||
                     type == typeof(Quaternion) || type == typeof(Color) || type == typeof(Rect))
            {
                int count = type == typeof(Vector2) ? 2 : type == typeof(Vector3) ? 3 : 4;
                float[] f = Floats(text, count);
                if (f == null)
                    return;
                if (type == typeof(Vector2))
                    value = new Vector2(f[0], f[1]);
                else if (type == typeof(Vector3))
                    value = new Vector3(f[0], f[1], f[2]);
                else if (type == typeof(Vector4))
                    value = new Vector4(f[0], f[1], f[2], f[3]);
                else if (type == typeof(Quaternion))
                    value = new Quaternion(f[0], f[1], f[2], f[3]);
                else if (type == typeof(Color))
                    value = new Color(f[0], f[1], f[2], f[3]);
                else if (type == typeof(Rect))
                    value = new Rect(f[0], f[1], f[2], f[3]);
            }
            else if (!typeof(VantuEngine.Object).IsAssignableFrom(type))
            {
                System.Reflection.MethodInfo parse = type.GetMethod(ParseFunction,
                    System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Static, null,
                    new Type[] { typeof(string) }, null);
                if (parse == null)
                    return;
                parseArguments[0] = Unescape(text);
                try
                {
                    value = parse.Invoke(null, parseArguments);
                }
                finally
                {
                    parseArguments[0] = null;
                }
            }
        }
        catch (System.Reflection.TargetInvocationException e)
        {
            Debug.LogWarning(e.InnerException != null ? e.InnerException.Message : e.Message);
        }
        catch (Exception e)
        {
            Debug.LogWarning(e.Message);
        }
    }
}
