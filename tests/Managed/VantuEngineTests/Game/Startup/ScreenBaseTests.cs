using System;
using System.Collections;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    public class ScreenInputProbe : MonoBehaviour
    {
    }

    // A screen with an exit step in its Hide, as the game's screens have.
    public class ExitCountingScreen : ScreenBase
    {
        // Every screen's exit steps, also those of screens already destroyed.
        public static int exits;

        public override void Hide()
        {
            exits++;
            base.Hide();
        }

        public IEnumerator Forever()
        {
            while (true)
            {
                yield return null;
                exits += 100;
            }
        }
    }

    public class ScreenBaseTests
    {
        private sealed class Roots : IDisposable
        {
            public readonly StartupFixture f = new StartupFixture();

            public Roots()
            {
                f.Blocker(null);
            }

            public ScreenRoot Root(string name)
            {
                GameObject go = f.Object(name);
                ScreenRoot root = go.AddComponent<ScreenRoot>();
                root.panel = go.AddComponent<UIPanel>();
                root.firstInput = go.AddComponent<ScreenInputProbe>();
                root.secondInput = go.AddComponent<ScreenInputProbe>();
                return root;
            }

            public T Screen<T>(ScreenRoot owner) where T : ScreenBase
            {
                GameObject go = f.Object(typeof(T).Name);
                if (owner != null)
                    go.transform.parent = owner.transform;
                T screen = go.AddComponent<T>();
                GameObject button = f.Object("Close button");
                button.transform.parent = go.transform;
                screen.CloseButton = button.transform;
                return screen;
            }

            public void Dispose()
            {
                f.Dispose();
            }
        }

        // On, off: the first input and the panel; the second input follows a frame later.
        private static bool IsOn(ScreenRoot root)
        {
            return root.firstInput.enabled && root.panel.enabled;
        }

        private static bool AllOn(ScreenRoot root)
        {
            return IsOn(root) && root.secondInput.enabled;
        }

        private static bool AllOff(ScreenRoot root)
        {
            return !root.firstInput.enabled && !root.panel.enabled && !root.secondInput.enabled;
        }

        private static int Handlers(Component button)
        {
            UIEventForwarder.ObjectCallback click = UIEventForwarder.Get(button.gameObject).onClick;
            return click == null ? 0 : click.GetInvocationList().Length;
        }

        [Test]
        public void AModalScreenSwitchesTheOtherRootsOffUntilItCloses()
        {
            using (Roots r = new Roots())
            {
                ScreenRoot a = r.Root("A"), b = r.Root("B"), own = r.Root("Own");
                ScreenBase screen = r.Screen<ScreenBase>(own);
                screen.Show();
                Assert.IsTrue(InputBlocker.IsLocked() && screen.inputLocked, "one input lock");
                Assert.IsTrue(!IsOn(a) && !IsOn(b) && a.secondInput.enabled, "the others off, the second input still on");
                Assert.IsTrue(AllOn(own) && ScreenBase.ModalCount(own) == 0, "the owner is left alone");
                StartupFixture.Step(1);
                Assert.IsTrue(AllOff(a) && AllOff(b) && ScreenBase.ModalCount(a) == 1, "the second input off a frame later");
                screen.Close();
                Assert.IsTrue(!InputBlocker.IsLocked() && AllOn(a) && AllOn(b), "all back on, the lock released");
                Assert.IsTrue(ScreenBase.ModalCount(a) == 0 && screen.closed, "no count left, closed");
                StartupFixture.Step(1);
                Assert.IsTrue(own == null && screen == null, "the owning root is destroyed");
            }
        }

        [Test]
        public void CountsHoldARootOffWhileAnyModalScreenDoes()
        {
            using (Roots r = new Roots())
            {
                ScreenRoot a = r.Root("A");
                ScreenBase first = r.Screen<ScreenBase>(r.Root("First"));
                ScreenBase second = r.Screen<ScreenBase>(r.Root("Second"));
                first.Show();
                second.Show();
                StartupFixture.Step(1);
                Assert.AreEqual(2, ScreenBase.ModalCount(a), "counted twice");
                first.Close();
                Assert.IsTrue(AllOff(a) && InputBlocker.IsLocked(), "still off while the second is up");
                ScreenRoot late = r.Root("Opened later");
                second.Close();
                Assert.IsTrue(AllOn(a) && AllOn(late) && ScreenBase.ModalCount(late) == 0, "on again; the late root untouched");
                Assert.IsTrue(!InputBlocker.IsLocked(), "both locks released");

                // Shown twice before a close: the roots are counted twice and one close is not enough.
                ScreenBase twice = r.Screen<ScreenBase>(null);
                twice.CloseCallback = () => {};
                twice.Show();
                twice.Show();
                Assert.AreEqual(2, ScreenBase.ModalCount(a), "two counts from one screen");
                twice.Close();
                Assert.IsTrue(!IsOn(a) && ScreenBase.ModalCount(a) == 1 && !InputBlocker.IsLocked(), "one count left, one lock held and released");
                twice.Close();
                Assert.IsTrue(AllOn(a) && ScreenBase.ModalCount(a) == 0, "a second close with a callback releases the counts again");
            }
        }

        [Test]
        public void ACloseCallbackTakesThePlaceOfDestroying()
        {
            using (Roots r = new Roots())
            {
                ScreenRoot a = r.Root("A");
                ScreenBase screen = r.Screen<ScreenBase>(r.Root("Own"));
                int called = 0;
                screen.CloseCallback = () => called++;
                screen.Show();
                // Closed before the delayed step: the root must stay on with no count holding it.
                screen.Close();
                StartupFixture.Step(2);
                Assert.IsTrue(called == 1 && screen != null && !screen.closed, "the callback ran and nothing was destroyed");
                Assert.IsTrue(AllOn(a) && !InputBlocker.IsLocked(), "the root fully on, the lock released");
                screen.Close();
                Assert.IsTrue(called == 2 && AllOn(a) && ScreenBase.ModalCount(a) == 0, "a second close calls back again, counts stay at 0");
            }
        }

        [Test]
        public void CloseButtonsHoldOneHandlerEach()
        {
            using (Roots r = new Roots())
            {
                ExitCountingScreen screen = r.Screen<ExitCountingScreen>(null);
                GameObject content = r.f.Object("Content");
                content.transform.parent = screen.transform;
                content.AddComponent<BoxCollider>();
                screen.Content = content.transform;
                screen.Modal = false;
                screen.CloseCallback = () => {};
                for (int i = 0; i < 3; i++)
                    screen.Show();
                Assert.IsTrue(Handlers(screen.CloseButton) == 1 && Handlers(content.transform) == 1, "one handler each after three shows");
                screen.SetCloseButtonsEnabled(false);
                Assert.IsTrue(Handlers(screen.CloseButton) == 0 && Handlers(content.transform) == 0, "none when disabled");
                screen.SetCloseButtonsEnabled(true);
                ExitCountingScreen.exits = 0;
                UIEventForwarder.Get(content).onClick(content);
                Assert.IsTrue(ExitCountingScreen.exits == 1 && Handlers(screen.CloseButton) == 0 && !InputBlocker.IsLocked(),
                              "a click closes through the exit step and takes the handlers off");
                screen.SetContentActive(false);
                Assert.IsTrue(!content.activeSelf, "content switched off");
            }
        }

        [Test]
        public void ExitStepsRunOncePerShowHoweverTheScreenEnds()
        {
            string[] endings = { "Hide", "close button", "LoadSceneAndClose", "close callback", "scene destroyed", "owner destroyed" };
            foreach (string ending in endings)
                using (Roots r = new Roots())
                {
                    ScreenRoot a = r.Root("A");
                    ScreenRoot own = r.Root("Own");
                    ExitCountingScreen screen = r.Screen<ExitCountingScreen>(own);
                    if (ending == "close callback")
                        screen.CloseCallback = () => {};
                    screen.Show();
                    StartupFixture.Step(1);
                    ExitCountingScreen.exits = 0;
                    switch (ending)
                    {
                    case "Hide":
                        screen.StartCoroutine(screen.Forever());
                        screen.Hide();
                        break;
                    case "close button":
                        UIEventForwarder.Get(screen.CloseButton.gameObject).onClick(screen.CloseButton.gameObject);
                        break;
                    case "LoadSceneAndClose":
                        StartupFixture.Logged(() => screen.LoadSceneAndClose("NoSuchScene"));
                        Assert.IsTrue(ExitCountingScreen.exits == 0, "nothing before the next frame");
                        break;
                    case "close callback":
                        screen.Close();
                        break;
                    case "scene destroyed":
                        Object.DestroyImmediate(screen.gameObject);
                        break;
                    case "owner destroyed":
                        Object.DestroyImmediate(own.gameObject);
                        break;
                    }
                    StartupFixture.Step(2);
                    Assert.AreEqual(1, ExitCountingScreen.exits, ending + ": the exit step ran once");
                    if (ending == "close callback")
                    {
                        screen.Close();
                        Assert.AreEqual(1, ExitCountingScreen.exits, ending + ": not again on a second close");
                    }
                    Assert.IsTrue(!InputBlocker.IsLocked() && AllOn(a) && ScreenBase.ModalCount(a) == 0,
                                  ending + ": the lock and the modal counts released");
                }
        }
    }
}
