using VantuEngine;

// Plays a flip-book of engine sprites on the object's sprite renderer or, without one, on its
// engine-sprite widget. Enabled means playing.
public class UIEngineSpriteAnimation : MonoBehaviour
{
    public Sprite[] frames;
    [System.NonSerialized] private SpriteRenderer spriteRenderer;
    [System.NonSerialized] private UIEngineSprite engineSprite;
    public int framesPerSecond = 20;
    public bool useRealTime = true;
    public bool loop = true;
    [System.NonSerialized] public int frameIndex = 0;
    [System.NonSerialized] private float nextFrameTime = 0f;

    public bool IsPlaying
    {
        get { return enabled; }
    }

    public int FramesPerSecond
    {
        get { return framesPerSecond; }
        set { framesPerSecond = value; }
    }

    private float Now
    {
        get { return useRealTime ? UITime.RealTime : Time.time; }
    }

    protected virtual void Start()
    {
        Play();
    }

    protected virtual void Update()
    {
        if (frames == null || frames.Length == 0)
        {
            enabled = false;
            return;
        }
        if (framesPerSecond == 0)
            return;
        float now = Now;
        if (nextFrameTime < now)
        {
            nextFrameTime = now;
            int next = framesPerSecond > 0 ? frameIndex + 1 : frameIndex - 1;
            if (!loop && (next < 0 || next >= frames.Length))
            {
                enabled = false;
                return;
            }
            frameIndex = UIMath.RepeatIndex(next, frames.Length);
            UpdateSprite();
        }
    }

    public void Play()
    {
        if (frames == null || frames.Length == 0)
            return;
        if (!enabled && !loop)
        {
            int next = framesPerSecond > 0 ? frameIndex + 1 : frameIndex - 1;
            if (next < 0 || next >= frames.Length)
                frameIndex = framesPerSecond < 0 ? frames.Length - 1 : 0;
        }
        enabled = true;
        UpdateSprite();
    }

    public void Pause()
    {
        enabled = false;
    }

    public void ResetToBeginning()
    {
        frameIndex = framesPerSecond < 0 && frames != null ? frames.Length - 1 : 0;
        UpdateSprite();
    }

    // The frame list may have been replaced by a shorter one since the index was set: the
    // index is brought into the list before it is read.
    private void UpdateSprite()
    {
        if (spriteRenderer == null && engineSprite == null)
        {
            spriteRenderer = GetComponent<SpriteRenderer>();
            engineSprite = GetComponent<UIEngineSprite>();
            if (spriteRenderer == null && engineSprite == null)
            {
                enabled = false;
                return;
            }
        }
        if (frames == null || frames.Length == 0)
            return;
        if (framesPerSecond != 0)
            nextFrameTime = Now + Mathf.Abs(1f / framesPerSecond);
        frameIndex = UIMath.RepeatIndex(frameIndex, frames.Length);
        if (spriteRenderer != null)
            spriteRenderer.sprite = frames[frameIndex];
        else
            engineSprite.pendingSprite = frames[frameIndex];
    }
}
