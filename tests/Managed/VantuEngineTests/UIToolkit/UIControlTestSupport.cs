using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // A panel under a UI camera with one 64 x 64 control in its middle, and the UI camera's
    // static state set as it would be while it delivers an event to that control.
    public sealed class UIControlScene : IDisposable
    {
        public static readonly Color Start = new Color(0.2f, 0.4f, 0.6f, 1f);

        public readonly UIInputScene input = new UIInputScene();
        public readonly UIPanel panel;
        public readonly MaterialWidget widget;

        public UIControlScene()
        {
            panel = UIScene.Panel(input.scratch, "panel");
            widget = input.Button("control", panel.gameObject, 1, 0f, 0f, 64, 64);
            widget.Color = Start;
        }

        public GameObject Go
        {
            get { return widget.gameObject; }
        }

        public Scratch scratch
        {
            get { return input.scratch; }
        }

        // A touch of the given scheme that pressed pressedOn and is now over current.
        public static void Touch(UICamera.ControlScheme scheme, GameObject pressedOn, GameObject current)
        {
            UICamera.currentScheme = scheme;
            UICamera.currentTouchId = scheme == UICamera.ControlScheme.Mouse ? -1 : 0;
            UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.pressed = pressedOn;
            UICamera.currentTouch.current = current;
        }

        // As the UI camera sends its events: with an argument, null for the events without one.
        public static void Send(GameObject go, string message, object argument = null)
        {
            go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }

        public void Dispose()
        {
            input.Dispose();
        }
    }
}
