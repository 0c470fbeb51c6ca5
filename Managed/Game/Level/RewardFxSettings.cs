using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // How rewards show on screen: an icon that flies from its slot into a counter, and a counter
    // label that counts to its new number. The asset holds the sounds, the carrier prefab, the
    // pacing of the results screen's reward steps and the depth of the flying copy.
    public class RewardFxSettings : ScriptableObject
    {
        public SoundEffect launchSound;
        public SoundEffect arriveSound;
        public SoundEffect firstArriveSound;
        // Carries the flying copy; its position tween plays from the start with each copy.
        public GameObject flyPrefab;
        public float stepDelay;
        public int depth;

        // Flies a copy of the icon into the parent's origin, where the counter label then counts
        // up by amount.
        public static void FlyIconToCounter(GameObject prefab, UISprite icon, Transform parent, UITextLabel counterLabel,
                                            int amount, SoundEffect launch, SoundEffect arrive, int depth)
        {
            Play(launch);
            if (prefab == null || icon == null)
            {
                Debug.LogError("RewardFxSettings: no carrier prefab or no icon to fly");
                return;
            }
            GameObject carrier = Object.Instantiate(prefab) as GameObject;
            if (carrier == null)
            {
                Debug.LogError("RewardFxSettings: the carrier prefab is not a game object");
                return;
            }
            Transform t = carrier.transform;
            t.parent = parent;
            t.localScale = Vector3.one;
            t.position = icon.transform.position;
            UIPositionTween tween = carrier.GetComponent<UIPositionTween>();
            if (tween != null)
            {
                tween.from = t.localPosition;
                tween.to = Vector3.zero;
                tween.AddOnFinished(() => OnArrive(carrier, counterLabel, amount, arrive));
                // A carrier copied from a scene object whose tween has run already plays its own
                // from the start.
                carrier.SetActive(true);
                tween.ResetToStart();
                tween.PlayForward();
            }
            UISprite copy = Object.Instantiate(icon) as UISprite;
            if (copy == null)
                return;
            copy.SetAnchor((Transform)null);
            copy.transform.parent = t;
            copy.transform.localPosition = Vector3.zero;
            copy.transform.localScale = Vector3.one;
            copy.Depth = depth;
        }

        public static void OnArrive(GameObject carrier, UITextLabel counterLabel, int amount, SoundEffect arrive)
        {
            if (carrier != null)
                Object.Destroy(carrier);
            if (counterLabel != null)
                counterLabel.StartCoroutine(CountLabel(counterLabel, amount, 0.5f));
            Play(arrive);
        }

        private static void Play(SoundEffect sound)
        {
            if (sound != null && AudioManager.Exists())
                AudioManager.Play(sound);
        }

        // Moves the label's number by delta over about duration seconds: each frame takes its
        // share of what is left, at least 1. The label is read again every frame, so two counts
        // on one label add up.
        public static IEnumerator CountLabel(UITextLabel label, int delta, float duration)
        {
            int sign = delta > 0 ? 1 : -1;
            int remaining = delta < 0 ? -delta : delta;
            while (remaining > 0)
            {
                if (label == null)
                    yield break;
                int value = ParseCount(label.Text);
                float share = duration > 0f ? remaining * Time.deltaTime / duration : remaining;
                int step = (int)Mathf.Max(Mathf.Min(share, remaining), 1f);
                remaining -= step;
                label.Text = (value + step * sign).ToString(System.Globalization.CultureInfo.InvariantCulture);
                yield return null;
            }
        }

        // A label that shows anything but a plain number counts from 0.
        public static int ParseCount(string text)
        {
            int value;
            if (string.IsNullOrEmpty(text) ||
                !int.TryParse(text, System.Globalization.NumberStyles.AllowLeadingSign,
                              System.Globalization.CultureInfo.InvariantCulture, out value))
                return 0;
            return value;
        }
    }
}
