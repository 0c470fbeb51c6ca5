using System;
using System.Collections.Generic;
using System.Text;
using VantuEngine;

// The store of translated texts: the current language, remembered in the preferences, its
// key-to-text table loaded from the text resource "Languages/" + language on first use, an
// optional multi-language table with one column per language, and the broadcast that tells
// every interface root that the language changed.
public static class Localization
{
    public delegate byte[] LoadFunction(string language);

    public static readonly string languagePrefKey = "Language";
    public static readonly string defaultLanguage = "English";
    public const string ResourcePrefix = "Languages/";
    // Tried before the key itself, so that a device can have texts of its own.
    public const string DeviceSuffix = " Mobile";
    // The first cell of a multi-language table's header row.
    public const string HeaderKey = "KEY";
    // Followed by the argument's number, from 1.
    public const string PlaceholderPrefix = "%";
    // The message localized components answer by refreshing their text.
    public const string LanguageChangedMessage = "OnLanguageChanged";

    // When set, replaces the loading of the language resource.
    public static LoadFunction loadFunction;

    public static bool isLoaded;
    public static string[] languageList;
    public static Dictionary<string, string> languageTable = new Dictionary<string, string>();
    public static Dictionary<string, string[]> csvTable = new Dictionary<string, string[]>();
    public static int languageIndex = -1;
    public static string currentLanguage;

    public static bool IsActive
    {
        get { return true; }
    }

    public static string Language
    {
        get
        {
            if (string.IsNullOrEmpty(currentLanguage))
            {
                string[] known = LanguageList;
                string fallback = known != null && known.Length > 0 ? known[0] : defaultLanguage;
                currentLanguage = PlayerPrefs.GetString(languagePrefKey, fallback);
                LoadAndSelect(currentLanguage);
            }
            return currentLanguage;
        }
        set
        {
            if (!string.Equals(value, currentLanguage, StringComparison.Ordinal))
            {
                currentLanguage = value;
                LoadAndSelect(value);
            }
        }
    }

    public static string[] LanguageList
    {
        get
        {
            if (!isLoaded)
                LoadLanguageTable(PlayerPrefs.GetString(languagePrefKey, defaultLanguage));
            return languageList;
        }
    }

    public static Dictionary<string, string[]> Dictionary
    {
        get
        {
            StartLazily();
            return csvTable;
        }
        set
        {
            csvTable = value;
            isLoaded = value != null;
        }
    }

    // A failed load is not tried again on every lookup: the name is current by then.
    private static void StartLazily()
    {
        if (!isLoaded)
            Language = PlayerPrefs.GetString(languagePrefKey, defaultLanguage);
    }

    private static bool LoadAndSelect(string name)
    {
        if (!string.IsNullOrEmpty(name))
        {
            if (csvTable.Count == 0 && !LoadLanguageTable(name))
                return false;
        }
        if (languageTable.Count > 0)
            return true;
        csvTable.Clear();
        if (string.IsNullOrEmpty(name))
            PlayerPrefs.DeleteKey(languagePrefKey);
        return false;
    }

    private static bool LoadLanguageTable(string name)
    {
        if (string.IsNullOrEmpty(name))
            return false;
        byte[] bytes = null;
        if (loadFunction != null)
        {
            bytes = loadFunction(name);
        }
        else
        {
            TextAsset asset = Resources.Load(ResourcePrefix + name, typeof(TextAsset)) as TextAsset;
            if (asset != null)
                bytes = asset.bytes;
        }
        if (bytes == null)
            return false;
        isLoaded = true;
        Set(name, new UIByteReader(bytes).ReadKeyValues());
        return true;
    }

    public static void Load(TextAsset asset)
    {
        if (asset == null)
            return;
        Load(asset.name, asset.bytes);
    }

    public static void Load(string language, byte[] bytes)
    {
        Set(language, new UIByteReader(bytes).ReadKeyValues());
    }

    public static void Set(string language, Dictionary<string, string> table)
    {
        currentLanguage = language;
        Remember(language);
        languageTable = table;
        languageIndex = -1;
        languageList = new string[] { language };
        UIRoot.Broadcast(LanguageChangedMessage);
    }

    // A store that refuses the write must not leave the new name over the old table: the
    // table is installed anyway and the refusal is logged.
    private static void Remember(string language)
    {
        try
        {
            PlayerPrefs.SetString(languagePrefKey, language);
        }
        catch (PlayerPrefsException e)
        {
            Debug.LogError("The language '" + language + "' could not be remembered: " + e.Message);
        }
    }

    public static bool LoadTable(TextAsset asset)
    {
        return LoadTable(asset != null ? asset.bytes : null);
    }

    public static bool LoadTable(byte[] bytes)
    {
        if (bytes == null)
            return false;
        UIByteReader reader = new UIByteReader(bytes);
        BetterList<string> header = reader.ReadRow();
        if (header == null || header.count < 2)
            return false;
        header.items[0] = HeaderKey;
        languageList = new string[header.count - 1];
        for (int i = 1; i < header.count; ++i)
            languageList[i - 1] = header.items[i];
        csvTable.Clear();
        AddRow(header);
        for (BetterList<string> row = reader.ReadRow(); row != null; row = reader.ReadRow())
            AddRow(row);
        return true;
    }

    private static void AddRow(BetterList<string> row)
    {
        if (row.count < 2)
            return;
        string key = row.items[0];
        if (csvTable.ContainsKey(key))
        {
            Debug.LogError("The key '" + key + "' is already in the language table: its first row is kept");
            return;
        }
        string[] texts = new string[row.count - 1];
        for (int i = 1; i < row.count; ++i)
            texts[i - 1] = row.items[i];
        csvTable.Add(key, texts);
    }

    public static bool SelectLanguage(string language)
    {
        languageIndex = -1;
        string[] header;
        if (csvTable.Count == 0 || !csvTable.TryGetValue(HeaderKey, out header))
            return false;
        for (int i = 0; i < header.Length; ++i)
        {
            if (string.Equals(header[i], language, StringComparison.Ordinal))
            {
                languageTable.Clear();
                languageIndex = i;
                currentLanguage = language;
                Remember(language);
                UIRoot.Broadcast(LanguageChangedMessage);
                return true;
            }
        }
        return false;
    }

    // The device's own text first, then the key's; the key itself when there is none (so a key
    // that is none, as content may give, is none again).
    public static string Lookup(string key)
    {
        if (key == null)
            return null;
        StartLazily();
        string variant = key + DeviceSuffix;
        string text;
        if (Find(variant, out text) || Find(key, out text))
            return text;
        return key;
    }

    public static string Localize(string key)
    {
        return Lookup(key);
    }

    private static bool Find(string key, out string text)
    {
        string[] row;
        if (languageIndex != -1 && csvTable.TryGetValue(key, out row))
        {
            if (languageIndex < row.Length)
            {
                text = row[languageIndex];
                return true;
            }
            text = null;
            return false;
        }
        return languageTable.TryGetValue(key, out text);
    }

    public static bool Exists(string key)
    {
        if (key == null)
            return false;
        StartLazily();
        string variant = key + DeviceSuffix;
        return languageTable.ContainsKey(variant) || languageTable.ContainsKey(key) || csvTable.ContainsKey(variant) ||
               csvTable.ContainsKey(key);
    }

    // One leading "_" goes; the arguments replace their numbered placeholders in order, up to
    // the first placeholder the text does not hold. The search goes on after each inserted
    // text, so an argument that holds its own placeholder is inserted once.
    public static string Get(string key, params object[] arguments)
    {
        string text = Lookup(key);
        if (!string.IsNullOrEmpty(text) && text[0] == '_')
            text = text.Substring(1);
        if (arguments == null || text == null)
            return text;
        for (int i = 0; i < arguments.Length; ++i)
        {
            string placeholder = PlaceholderPrefix + (i + 1);
            int at = text.IndexOf(placeholder, StringComparison.Ordinal);
            if (at < 0)
                break;
            string value = arguments[i] != null ? arguments[i].ToString() : "";
            StringBuilder replaced = new StringBuilder();
            int from = 0;
            while (at >= 0)
            {
                replaced.Append(text, from, at - from).Append(value);
                from = at + placeholder.Length;
                at = text.IndexOf(placeholder, from, StringComparison.Ordinal);
            }
            replaced.Append(text, from, text.Length - from);
            text = replaced.ToString();
        }
        return text;
    }

    public static string Format(string key, params object[] arguments)
    {
        string text = Lookup(key);
        return text != null ? string.Format(text, arguments) : null;
    }
}
