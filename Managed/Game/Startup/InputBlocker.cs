using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The game's one counted input lock. Screens, popups and slow service calls lock it while
    // they run; the board and the screens test it before they react to touches. A second count
    // drives a full-screen busy overlay that is up only while an overlay lock is held. The counts
    // are not paired per caller: any unlock cancels any earlier lock, clamped at 0. Calls made
    // while no blocker is alive are ignored.
    public class InputBlocker : MonoBehaviour
    {
        public static InputBlocker Instance;

        public GameObject OverlayPrefab;
        public GameObject overlayObject;
        public int lockCount;
        public int overlayLockCount;

        private void Awake()
        {
            if (Instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            Instance = this;
            Object.DontDestroyOnLoad(gameObject);
            if (OverlayPrefab != null)
            {
                overlayObject = (GameObject)Object.Instantiate(OverlayPrefab);
                Object.DontDestroyOnLoad(overlayObject);
                overlayObject.SetActive(false);
            }
        }

        public bool HasLocks { get { return lockCount > 0; } }

        public static void Lock(bool withOverlay)
        {
            InputBlocker blocker = Instance;
            if (blocker == null)
                return;
            blocker.lockCount++;
            if (!withOverlay)
                return;
            blocker.overlayLockCount++;
            if (blocker.overlayObject != null)
                blocker.overlayObject.SetActive(true);
        }

        public static void Unlock(bool withOverlay)
        {
            InputBlocker blocker = Instance;
            if (blocker == null)
                return;
            blocker.lockCount = Mathf.Max(blocker.lockCount - 1, 0);
            if (!withOverlay)
                return;
            blocker.overlayLockCount = Mathf.Max(blocker.overlayLockCount - 1, 0);
            if (blocker.overlayLockCount == 0 && blocker.overlayObject != null)
                blocker.overlayObject.SetActive(false);
        }

        public static void LockFromCaller()
        {
            Lock(false);
        }

        public static void UnlockFromCaller()
        {
            Unlock(false);
        }

        public static bool IsLocked()
        {
            InputBlocker blocker = Instance;
            return blocker != null && blocker.lockCount > 0;
        }
    }

    // The tips overlay's lock goes to the game's one input lock (no overlay).
    public class BlockerInputLock : IInputLock
    {
        public virtual void Lock(object caller)
        {
            InputBlocker.LockFromCaller();
        }

        public virtual void Unlock(object caller)
        {
            InputBlocker.UnlockFromCaller();
        }
    }
}
