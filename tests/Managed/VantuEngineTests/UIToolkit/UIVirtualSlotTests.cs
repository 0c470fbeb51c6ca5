using System;
using System.Linq;
using System.Reflection;

namespace VantuTests.UIToolkit
{
    public class UIVirtualSlotTests
    {
        // Native code and subclasses find the kit's virtual operations by slot: each class adds
        // exactly these, in this order (a property's accessors count one by one).
        [Test]
        public void EachClassAddsItsVirtualSlotsInOrder()
        {
            object[,] classes = {
                { typeof(UIRectBase), "OnUpdate OnStart ParentHasChanged SetRect OnAnchor OnDisable OnInit OnEnable GetSides " +
                                      "Invalidate get_WorldCorners get_LocalCorners CalculateFinalAlpha set_Alpha get_Alpha " +
                                      "get_CanBeAnchored get_IsAnchoredVertically get_IsAnchoredHorizontally" },
                { typeof(UIWidget), "OnFill set_Border get_Border get_MinHeight get_MinWidth MakePixelPerfect UpgradeFromScale " +
                                    "Awake MarkAsChanged set_Shader get_Shader set_MainTexture get_MainTexture set_Material " +
                                    "get_Material get_DrawingDimensions get_LocalSize" },
                { typeof(UISpriteBase), "get_PixelSize get_PremultipliedAlpha set_Type get_Type" },
                { typeof(UISprite), "" },
                { typeof(UITextureWidget), "" },
                { typeof(UIPanel), "CalculateConstrainOffset" },
                { typeof(UIDrawBatch), "" },
                { typeof(UIRoot), "Start OnDisable OnEnable Awake" },
                { typeof(UISpringMover), "" },
                { typeof(UISizeFitter), "" },
                { typeof(UIScrollingTextList), "" },
                { typeof(UITooltip), "SetText SetAlpha Update Start" },
                { typeof(UISpriteFrameAnimation), "Update Start" },
                { typeof(UIOrthoCameraSizer), "" },
                { typeof(UITweenBase), "CaptureToValue CaptureFromValue OnSample Start" },
                { typeof(UITextInput), "Cleanup OnDrag OnPress Insert ProcessEvent Update OnSelect" },
            };
            const BindingFlags declared = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                          BindingFlags.DeclaredOnly;
            for (int i = 0; i < classes.GetLength(0); ++i)
            {
                Type type = (Type)classes[i, 0];
                string[] added = type.GetMethods(declared)
                                     .Where(m => m.IsVirtual && (m.Attributes & MethodAttributes.NewSlot) != 0)
                                     .OrderBy(m => m.MetadataToken)
                                     .Select(m => m.Name)
                                     .ToArray();
                Assert.AreEqual(classes[i, 1], string.Join(" ", added), type.Name);
            }
        }
    }
}
