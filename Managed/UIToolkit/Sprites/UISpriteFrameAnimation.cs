using System.Collections.Generic;
using VantuEngine;

// Plays the atlas sprites whose names start with a prefix, in name order, on real time.
public class UISpriteFrameAnimation : MonoBehaviour
{
    public string namePrefix = "";
    public UISprite sprite;
    [System.NonSerialized] public List<string> frameNames = new List<string>();
    public int framesPerSecond = 30;
    public bool loop = true;
    public bool pixelSnap = true;
    [System.NonSerialized] public float elapsed = 0f;
    [System.NonSerialized] public int frameIndex = 0;
    [System.NonSerialized] public bool playing = true;

    public int FrameCount
    {
        get { return frameNames.Count; }
    }

    public int FramesPerSecond
    {
        get { return framesPerSecond; }
        set { framesPerSecond = value; }
    }

    public string NamePrefix
    {
        get { return namePrefix; }
        set
        {
            if (namePrefix != value)
            {
                namePrefix = value;
                RebuildFrameList();
            }
        }
    }

    public bool Loop
    {
        get { return loop; }
        set { loop = value; }
    }

    public bool IsPlaying
    {
        get { return playing; }
    }

    // The engine messages are virtual and declared in the order of their slots.
    public virtual void Update()
    {
        if (!playing || frameNames.Count <= 1 || !Application.isPlaying || framesPerSecond <= 0)
            return;
        elapsed += UITime.RealDeltaTime;
        float rate = 1f / framesPerSecond;
        if (rate < elapsed)
        {
            elapsed = rate > 0f ? elapsed - rate : 0f;
            if (++frameIndex >= frameNames.Count)
            {
                frameIndex = 0;
                playing = loop;
            }
            if (playing)
            {
                sprite.SpriteName = frameNames[frameIndex];
                if (pixelSnap)
                    sprite.MakePixelPerfect();
            }
        }
    }

    public virtual void Start()
    {
        RebuildFrameList();
    }

    // The index is left as it is: a shorter list is only read after the next step wraps it.
    public void RebuildFrameList()
    {
        if (sprite == null)
            sprite = GetComponent<UISprite>();
        frameNames.Clear();
        if (sprite != null && sprite.atlas != null)
        {
            List<UISpriteData> list = sprite.atlas.SpriteList;
            for (int i = 0, imax = list.Count; i < imax; ++i)
            {
                UISpriteData sd = list[i];
                if (string.IsNullOrEmpty(namePrefix) || sd.name.StartsWith(namePrefix))
                    frameNames.Add(sd.name);
            }
            frameNames.Sort();
        }
    }

    public void Play()
    {
        playing = true;
    }

    public void Pause()
    {
        playing = false;
    }

    public void ResetToBeginning()
    {
        playing = true;
        frameIndex = 0;
        if (sprite != null && frameNames.Count > 0)
        {
            sprite.SpriteName = frameNames[frameIndex];
            if (pixelSnap)
                sprite.MakePixelPerfect();
        }
    }
}
