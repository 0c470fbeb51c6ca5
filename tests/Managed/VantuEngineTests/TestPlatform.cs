using System;
using System.Runtime.CompilerServices;

namespace VantuTests
{
    // The test host's stand-ins for the platform layer: frames of the player on a stepped clock,
    // raw key and touch input as the platform reports it, and the keyboard, notification,
    // display and banner stand-ins' records.
    public static partial class TestPlatform
    {
        // Fixed steps of the 2D world; their contact messages are sent before it returns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StepPhysics2D(int steps);

        // Fixed steps of the 3D world; their trigger and collision messages are sent before it
        // returns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StepPhysics(int steps);

        // The platform's alert shown last, "title|message|button|button...", or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string VisibleAlert();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PressAlertButton(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DismissAlerts();
        // On: the network is reachable or not, as told; off: the machine's own answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OverrideReachability(bool on, bool reachable);
        // Delivers what native code sent to game objects by name, as a player-loop pass does.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeliverNativeMessages();

        // The 2D world's solver iterations (scripts can only set them); -1 without a 2D world.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int VelocityIterations2D();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PositionIterations2D();

        // Ends the current frame and starts the next, the clock moved on by seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void NextFrame(float seconds);

        public static void NextFrame()
        {
            NextFrame(1.0f / 60.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKey(int code, bool down);

        // Visible from the next frame on, for that frame only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTouch(int finger, float x, float y, int phase, int taps);

        // Keys typed on the platform's keyboard, as it hands them to the input manager.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TypeText(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAcceleration(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SensorsCompensated();

        // The device language as a language code; null for the environment's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDeviceLanguage(string code);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenSize(int width, int height);

        // "text|placeholder|type|flags|shown or hidden|times shown|field or no field".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string KeyboardState();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FinishKeyboard(string text, bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveNotifications();

        // "seconds|body|action" of the index-th scheduled notification.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ScheduledNotification(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ScheduledCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReceiveNotification();

        // Display n answers n * 100 by n * 10 pixels and buffers 2n and 2n + 1, each with bit 40 set.
        // As the platform does, the rebuild queues the displays-updated callback first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RebuildDisplays(IntPtr[] handles);

        // One player-loop pass's calls of the queued static callbacks.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokePendingStaticCallbacks();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateBannerAds();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClickBanner();

        // "x,y shown" or "x,y hidden" of a stand-in banner.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string BannerState(IntPtr banner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReloadPreferences();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DamagePreferencesFile(string content);

        // Waits up to the seconds for what the platform's services deliver to the main thread
        // (a web request's events) and runs it; false when nothing came.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PumpMainThread(float seconds);

        // While on, the engine's console text is kept (and still printed); switching either way
        // empties what was kept.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureConsole(bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string CapturedConsole();

        // A plain engine material of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Material NewMaterial(string name);

        // A size x size target on Mesa that the cameras draw into; false when there is no
        // context. Stop puts every global back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartRendering(int size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopRendering();
        // The frame's draw calls.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RenderFrame();
        // RGBA bytes with r in the low byte; y from the bottom.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint ReadPixel(int x, int y);
        // A material drawing in one colour.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Material NewColorMaterial(float r, float g, float b);
        // A fixed seed, still unturned particles of the size living ten seconds and the rate per
        // second, as content would set them; the system is left stopped.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetParticleEmission(VantuEngine.ParticleSystem system, float rate, float size);
        // The live particles; -1 for no system.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ParticleCount(VantuEngine.ParticleSystem system);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ParticlesPlaying(VantuEngine.ParticleSystem system);
        // The game object's tag number (5 marks the main camera).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTag(VantuEngine.GameObject gameObject, int tag);
        // Clears the target black and sets identity matrices and the material's first pass, for
        // GL drawing in clip space.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginImmediate(VantuEngine.Material material);
        // A sprite of the texture's rectangle: a quad rect.width / pixelsToUnits units wide
        // around its origin, with the packing settings (bit 0 packed, bit 1 rectangle packing).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Sprite NewSprite(VantuEngine.Texture2D texture, ref VantuEngine.Rect rect,
                                                          float pixelsToUnits, int settings,
                                                          ref VantuEngine.Vector2 rectOffset);
        // A text asset holding exactly these bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.TextAsset NewTextAsset(byte[] bytes);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.RenderTexture NewRenderTexture(int width, int height);
        // Shader.Find finds the shader under the name from now on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void NameShader(VantuEngine.Shader shader, string name);
        // "format|mipmap|readable|colour space|pixels kept", the flags as 0 or 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TextureState(VantuEngine.Texture2D texture);
        // While on, primitives take the content tool's quad as the built-in one (the test data has
        // no built-in resources); off puts the previous answer back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseBuiltinQuad(bool on);
        // An event on the clip with every parameter, as content brings it (scripts cannot make
        // event records).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddClipEvent(VantuEngine.AnimationClip clip, float time, string function,
                                               string data, float floatParameter, int intParameter,
                                               VantuEngine.Object reference);
        // An animator on the game object with two layers (the second synchronized) of states "A"
        // and "B", whose clips move the transform at path in x from 0 to 1 and from 10 to 11 over
        // a second (scripts cannot make controllers).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Animator AddTwoStateAnimator(VantuEngine.GameObject gameObject, string path);
        // An animator on the game object whose clip's root motion moves it 2 units along x per
        // second, with apply root motion set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Animator AddWalkingAnimator(VantuEngine.GameObject gameObject);
        // An animator on the game object with a human avatar and a controller of two layers, the
        // first with an IK pass, the second with one if asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern VantuEngine.Animator AddHumanAnimator(VantuEngine.GameObject gameObject, bool secondLayerIK);
        // The fog mode the engine gives the passes; 0 without fog.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GlobalFogMode();

        // An audio manager with a listener at the origin, on the kit's manual output or on the
        // device, whose mixer thread mixes as time passes; false when the kit did not start.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartAudio(bool onDevice);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopAudio();
        // The manager's frame update, then that many frames of the mix, interleaved stereo.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] MixAudio(int frames);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AudioSampleRate();
        // What the engine's source holds of the settings scripts can only set: pitch, loop and
        // priority (NaN, false and -1 for a null or destroyed source).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float SourcePitch(VantuEngine.AudioSource source);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SourceLoops(VantuEngine.AudioSource source);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SourcePriority(VantuEngine.AudioSource source);

        // Opens a GUI pass around the code that follows (false without a GUI state); the pass
        // ends with EndGUIPass.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool BeginGUIPass();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndGUIPass();
    }
}
