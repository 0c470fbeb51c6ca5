using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The simplest screen: all it does comes from the base, all it shows from its prefab.
    public class PlainScreen : ScreenBase
    {
        public int unusedValue;

        public override void Show()
        {
            base.Show();
        }
    }

    // A screen component of its own type for prefabs that need nothing more.
    public class PlainPopup : ScreenBase
    {
    }

    // A screen whose controls name its operations as click targets; none of them does anything.
    public class HandlerScreen : ScreenBase
    {
        public Object referenceA;
        public Object referenceB;

        public void OnButtonA() {}
        public void OnButtonB() {}
        public void OnButtonC() {}
    }

    // Settings that travel with a level scene; nothing reads them.
    public class LevelSceneSettings : MonoBehaviour
    {
        public int countA = 10;
        public int countB = 2;
        public Object reference;

        public void Apply() {}
    }

    // Tuning values kept in scene data.
    public class TuningComponent : MonoBehaviour
    {
        public Object referenceA;
        // The two values are stored as m_FirstValue and m_SecondValue, and scene data keys them
        // by these names: C# cannot hold a field and a property of one name, so the names
        // firstValue and secondValue belong to the properties below.
        public int m_FirstValue;
        public int m_SecondValue;
        public Object referenceB;
        public float largeSetting = 100.0f;
        public float smallSetting = 10.0f;
        public Object referenceC;

        public int firstValue
        {
            get { return m_FirstValue; }
            set { m_FirstValue = value; }
        }

        public int secondValue
        {
            get { return m_SecondValue; }
            set { m_SecondValue = value; }
        }
    }

    [Serializable]
    public class NamedListRecord
    {
        public string name = "";
        public List<Object> items = new List<Object>();
        public int valueA;
        public int firstLimit = 999999;
        public int valueB;
        public int secondLimit = 99999;
        public int valueC;
    }

    [Serializable]
    public class CounterPair
    {
        public Object reference;
        public int first = 1;
        public int second = 1;
    }

    // A screen in a scene loaded on top of the others is shown by this starter, which sits on the
    // screen's object and shows it when the scene starts. Every additively loaded screen is shown
    // this way; a screen already closed in its own start (nothing to show) is left alone.
    public class ScreenStarter : MonoBehaviour
    {
        public ScreenBase screen;

        void Start()
        {
            ScreenBase target = screen != null ? screen : GetComponent<ScreenBase>();
            if (target == null)
            {
                Debug.LogError("The screen starter on " + name + " has no screen");
                return;
            }
            if (!target.closed)
                target.Show();
        }
    }

    // Opens its web address when the button on its object is clicked.
    public class LinkButton : MonoBehaviour
    {
        public string url;

        void Start()
        {
            UIClickButton button = GetComponent<UIClickButton>();
            if (button != null)
                UIEventCallback.Add(button.ClickHandlers, OpenLink);
        }

        public void OpenLink()
        {
            Application.OpenURL(url);
        }
    }

    // Holds two references for its prefab.
    public class PlainHolder : MonoBehaviour
    {
        public Object first;
        public Object second;
    }

    // Shows the name of an owned character and follows changes to that character.
    public class CharacterNameLabel : MonoBehaviour
    {
        public Object referenceA;
        public UITextLabel nameLabel;
        public Object referenceB;
        public Object referenceC;
        public ItemRecord entry;

        public ItemRecord Entry
        {
            get { return entry; }
            set { entry = value; }
        }

        public void SetEntry(ItemRecord value)
        {
            entry = value;
            if (nameLabel != null)
                nameLabel.text = NameOf(value);
        }

        // The character-changed message: only a change of this label's character counts.
        public void OnCharacterChanged(object value)
        {
            ItemRecord changed = value as ItemRecord;
            if (changed == null || entry == null)
                return;
            PlayerData data = Persons.Instance != null && Persons.Instance.saveManager != null ? Persons.Instance.saveManager.playerData : null;
            bool same = data != null ? data.HaveSameTarget(changed, entry) : TargetOf(changed) == TargetOf(entry);
            if (same && TargetOf(changed) != null)
                SetEntry(changed);
        }

        private static TeamCharacterDefinition TargetOf(ItemRecord record)
        {
            return record != null && record.asset != null ? record.asset.target : null;
        }

        // The character's name, as the card and the upgrade screen show it.
        private static string NameOf(ItemRecord record)
        {
            TeamCharacterDefinition target = TargetOf(record);
            return target != null && target.nameText != null ? target.nameText.Get() : "";
        }
    }

    // A bar whose widget's width shows a fraction: fullWidth pixels stand for 1.
    public class WidthBar : MonoBehaviour
    {
        public int fullWidth;

        private UIWidget Widget
        {
            get { return GetComponent<UIWidget>(); }
        }

        public float GetValue()
        {
            UIWidget widget = Widget;
            if (widget == null || fullWidth == 0)
                return 0f;
            return (float)widget.Width / fullWidth;
        }

        public void SetValue(float value)
        {
            UIWidget widget = Widget;
            if (widget != null)
                widget.Width = WidthOf(value);
        }

        public void PlayTo(float value, UIWidthTween tween)
        {
            UIWidget widget = Widget;
            if (tween == null || widget == null)
                return;
            tween.factor = 0f;
            tween.from = widget.Width;
            tween.to = WidthOf(value);
            tween.enabled = true;
        }

        private int WidthOf(float value)
        {
            return (int)Math.Round((double)value * fullWidth, MidpointRounding.ToEven);
        }
    }
}
