using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIEventForwarderTests
    {
        // Each message reaches its own callback with the forwarder's object and its argument.
        [Test]
        public void MessagesReachTheirCallbacks()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject go = scratch.Make("button");
                GameObject other = scratch.Make("other");
                UIEventForwarder forwarder = UIEventForwarder.Get(go);
                Assert.AreEqual(forwarder, UIEventForwarder.Get(go), "one forwarder per object");
                Assert.AreEqual(1, go.GetComponents<UIEventForwarder>().Length, "added once");
                List<string> log = new List<string>();
                forwarder.onSubmit = g => log.Add("submit " + g.name);
                forwarder.onClick = g => log.Add("click " + g.name);
                forwarder.onClick += g => log.Add("click again");
                forwarder.onDoubleClick = g => log.Add("double " + g.name);
                forwarder.onHover = (g, b) => log.Add("hover " + b);
                forwarder.onPress = (g, b) => log.Add("press " + b);
                forwarder.onSelect = (g, b) => log.Add("select " + b);
                forwarder.onScroll = (g, f) => log.Add("scroll " + f);
                forwarder.onDragStart = g => log.Add("drag start");
                forwarder.onDrag = (g, d) => log.Add("drag " + d.x + "," + d.y);
                forwarder.onDragOver = g => log.Add("over " + g.name);
                forwarder.onDragOut = g => log.Add("out " + g.name);
                forwarder.onDragEnd = g => log.Add("drag end");
                forwarder.onDrop = (g, d) => log.Add("drop " + d.name + " on " + g.name);
                forwarder.onKey = (g, k) => log.Add("key " + (int)k);
                forwarder.onTooltip = (g, b) => log.Add("tooltip " + b);
                object[,] cases = {
                    { "OnSubmit", null, "submit button" }, { "OnClick", null, "click button|click again" },
                    { "OnDoubleClick", null, "double button" }, { "OnHover", true, "hover True" },
                    { "OnPress", false, "press False" }, { "OnSelect", true, "select True" },
                    { "OnScroll", 0.5f, "scroll 0.5" }, { "OnDragStart", null, "drag start" },
                    { "OnDrag", new Vector2(3, -4), "drag 3,-4" }, { "OnDragOver", other, "over button" },
                    { "OnDragOut", other, "out button" }, { "OnDragEnd", null, "drag end" },
                    { "OnDrop", other, "drop other on button" }, { "OnKey", KeyCode.Tab, "key 9" },
                    { "OnTooltip", false, "tooltip False" },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    go.SendMessage((string)cases[i, 0], cases[i, 1], SendMessageOptions.DontRequireReceiver);
                    Assert.AreEqual(cases[i, 2], string.Join("|", log.ToArray()), (string)cases[i, 0]);
                    log.Clear();
                }
                forwarder.onClick = null;
                List<string> lines = LogCapture.During(() => go.SendMessage("OnClick", null, SendMessageOptions.DontRequireReceiver));
                Assert.AreEqual(0, lines.Count + log.Count, "a message without a callback does nothing");
            }
        }
    }
}
