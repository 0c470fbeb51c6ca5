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
    [System.NonSerialized] private bool playing = true;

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

    protected virtual void Start()
    {
        RebuildFrameList();
    }

    protected virtual void Update()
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

    // A shorter list after a prefix change keeps the index inside it.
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
        if (frameIndex >= frameNames.Count)
            frameIndex = frameNames.Count > 0 ? UIMath.RepeatIndex(frameIndex, frameNames.Count) : 0;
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
