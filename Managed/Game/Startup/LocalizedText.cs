using System;
using VantuEngine;

namespace Game
{
    // Where localized texts come from: the interface toolkit's tables. Tests put their own in
    // place and put Default back.
    public interface ITextLookup
    {
        // The text of the key in the current language.
        string Text(string key);
        // The text of the key with its numbered placeholders replaced by the arguments.
        string Format(string key, object[] arguments);
    }

    public sealed class ToolkitTextLookup : ITextLookup
    {
        public string Text(string key)
        {
            return Localization.Lookup(key);
        }

        public string Format(string key, object[] arguments)
        {
            return Localization.Get(key, arguments);
        }
    }

    // A reference to a text of the localization tables, held by its key and looked up each time
    // it is read, so that a change of language shows the next time. A null or empty key is the
    // empty text, without a lookup.
    [Serializable]
    public class LocalizedText
    {
        public static readonly ITextLookup Default = new ToolkitTextLookup();
        public static ITextLookup Lookup = Default;

        public string key;

        public LocalizedText()
        {
        }

        public LocalizedText(string key)
        {
            this.key = key;
        }

        public override string ToString()
        {
            return string.IsNullOrEmpty(key) ? "" : Lookup.Text(key);
        }

        public string Format(params object[] args)
        {
            return string.IsNullOrEmpty(key) ? "" : Lookup.Format(key, args ?? new object[0]);
        }

        public string Get()
        {
            return Format(new object[0]);
        }

        public static implicit operator LocalizedText(string key)
        {
            return new LocalizedText(key);
        }
    }
}
