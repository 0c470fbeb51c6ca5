using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The colour slot a collection tab is tinted with.
    public class TabColorSlot : MonoBehaviour
    {
        public UIWidget widget;
        public int slot;
    }

    // One tab of the collection: its button, its colour group, its upgrade badge and its marker.
    [Serializable]
    public class CollectionTab
    {
        public GameObject button;
        public ElementType group;
        public Component badge;
        public UIWidget marker;
    }

    // Every collectible character grouped by colour set in a horizontally scrolling area with one
    // tab per group; a cell opens the character's upgrade screen or card on top. The scene
    // behind is not drawn while the collection shows.
    public class CollectionScreen : ScreenBase
    {
        public const string SelectPrefix = "Collection: selecting ";
        public const string NoGroupText = "no group";

        public Component cellPrefab;
        public Component upgradeScreenPrefab;
        public Component cardPopupPrefab;
        public Component unusedReferenceA;
        public ElementType initialGroup;
        public CollectionTab[] tabs = new CollectionTab[0];
        public UIColorTween tabHighlightTween;
        public UIScrollArea scrollArea;
        public UICellGrid groupGrid;
        public Component unusedReferenceB;
        public UIChildCentrer centering;
        public UISpriteAtlas portraitAtlas;
        public GameObject groupPrefab;
        public CellColors cellColors = new CellColors();
        public List<string> cameraTags = new List<string>();
        public List<CollectionCellRecord> allCells;
        public ElementType currentGroup;
        public CharacterUpgradeScreen openUpgradeScreen;
        public CharacterCardPopup openCard;
        public float unusedDelay = 0.3f;
        public float tweenDuration = 0.5f;
        public float unusedValueA;
        public float unusedValueB;
        public float popupOffsetX;
        public float popupOffsetY;
        public int unusedQueue = 3900;
        public int tabHighlightSlot = 1;
        public Vector3 lastScrollPosition = Vector3.zero;

        private bool m_Built;

        private static CharacterGroup[] Groups
        {
            get
            {
                AppBootstrap boot = AppBootstrap.Instance;
                return boot != null && boot.characterGroups != null ? boot.characterGroups : new CharacterGroup[0];
            }
        }

        public override void Show()
        {
            base.Show();
            SetCameras(false);
            if (tabHighlightTween != null)
                tabHighlightTween.duration = tweenDuration;
            float width = 0f;
            if (groupGrid != null)
            {
                UIWidget gridWidget = groupGrid.GetComponent<UIWidget>();
                if (gridWidget != null)
                {
                    width = gridWidget.Width;
                    gridWidget.enabled = false;
                }
                groupGrid.CellSizeX = width * 1.1f;
            }
            allCells = new List<CollectionCellRecord>();
            foreach (CharacterGroup group in Groups)
            {
                if (group == null)
                    continue;
                if (groupGrid != null && groupPrefab != null)
                {
                    GameObject container = UITools.AddChild(groupGrid.gameObject, groupPrefab);
                    container.SetActive(true);
                    group.container = container.transform;
                    UICellGrid grid = container.GetComponent<UICellGrid>();
                    if (grid != null)
                        grid.CellSizeX = width / 1.9f;
                }
                if (group.cells != null)
                    foreach (CollectionCellRecord record in group.cells)
                        if (record != null)
                            allCells.Add(record);
            }
            if (tabs != null)
                foreach (CollectionTab tab in tabs)
                {
                    if (tab == null || tab.button == null)
                        continue;
                    ElementType group = tab.group;
                    UIEventForwarder.Get(tab.button).onClick += clicked => SelectGroup(group);
                }
            // The cells are built on show whatever the initial group: with none set the first
            // selection would see no change and build nothing.
            BuildCells();
            SelectGroup(initialGroup);
            RefreshBadges();
        }

        public void SelectGroup(ElementType group)
        {
            if (m_Built && group == currentGroup)
                return;
            Debug.Log(SelectPrefix + (group != null ? group.name : NoGroupText));
            currentGroup = group;
            BuildCells();
            CenterOnGroup(currentGroup);
        }

        private void BuildCells()
        {
            if (m_Built)
                return;
            m_Built = true;
            PlayerData data = Persons.Instance != null ? LevelGateScreen.CurrentPlayerData() : null;
            foreach (CharacterGroup group in Groups)
            {
                if (group == null || group.cells == null)
                    continue;
                foreach (CollectionCellRecord record in group.cells)
                {
                    if (record == null)
                        continue;
                    if (record.character != null)
                    {
                        int index = data != null ? data.IndexOfItem(record.character) : -1;
                        record.entry = index >= 0 ? data.ownedRecords[index] : null;
                    }
                    if (record.view == null && cellPrefab != null && group.container != null)
                    {
                        GameObject go = UITools.AddChild(group.container.gameObject, cellPrefab.gameObject);
                        go.SetActive(true);
                        CollectionCell view = go.GetComponent<CollectionCell>();
                        record.view = view;
                        if (view != null)
                        {
                            if (view.openUpgradeButton != null)
                                UIEventCallback.Set(view.openUpgradeButton.ClickHandlers, () => OpenUpgradeScreen(view.Entry));
                            if (view.openCardButton != null)
                                UIEventCallback.Set(view.openCardButton.ClickHandlers, () => OpenCard(view.Entry));
                        }
                    }
                    if (record.view == null)
                        continue;
                    record.view.Setup(record.character, record.entry, portraitAtlas, record.portraitSpriteName,
                                      record.portraitMode, cellColors, tweenDuration);
                    foreach (UIScrollForwarder drag in record.view.GetComponentsInChildren<UIScrollForwarder>())
                        drag.ScrollArea = scrollArea;
                }
            }
            if (groupGrid != null)
                groupGrid.LayOut();
            if (scrollArea != null)
            {
                scrollArea.ContentAnchor = UIPivot.Center;
                scrollArea.ReturnToStart();
            }
            UpdateTabs(initialGroup);
        }

        public void CenterOnGroup(ElementType group)
        {
            foreach (CharacterGroup g in Groups)
                if (g != null && g.key == group)
                {
                    if (centering != null && g.container != null)
                        centering.FocusOn(g.container);
                    return;
                }
        }

        private void Update()
        {
            if (scrollArea != null && scrollArea.transform.localPosition != lastScrollPosition)
            {
                lastScrollPosition = scrollArea.transform.localPosition;
                SelectNearestGroup();
            }
            if (CloseButton != null && !CloseButton.gameObject.activeSelf && openCard == null && openUpgradeScreen == null)
                CloseButton.gameObject.SetActive(true);
        }

        public void SelectNearestGroup()
        {
            CharacterGroup best = null;
            float bestDistance = float.MaxValue;
            Vector3 scroll = scrollArea != null ? scrollArea.transform.localPosition : Vector3.zero;
            foreach (CharacterGroup g in Groups)
            {
                if (g == null || g.container == null)
                    continue;
                float d = (g.container.localPosition + scroll).sqrMagnitude;
                if (d <= bestDistance)
                {
                    bestDistance = d;
                    best = g;
                }
            }
            if (best != null && best.key != currentGroup)
            {
                currentGroup = best.key;
                UpdateTabs(best.key);
            }
        }

        public void UpdateTabs(ElementType group)
        {
            if (tabHighlightTween != null)
            {
                tabHighlightTween.to = CharacterCardPopup.SlotColor(group, tabHighlightSlot);
                UIWidget w = tabHighlightTween.GetComponent<UIWidget>();
                if (w != null)
                    tabHighlightTween.from = w.Color;
                tabHighlightTween.ResetToStart();
                tabHighlightTween.PlayForward();
            }
            bool tutorialPending = TutorialPending();
            if (tabs == null)
                return;
            foreach (CollectionTab tab in tabs)
            {
                if (tab == null || tab.button == null)
                    continue;
                TabColorSlot slot = tab.button.GetComponent<TabColorSlot>();
                Color c = ElementType.GetColor(tab.group, slot != null ? slot.slot : 0, new Color(0f, 0f, 0f, 0f));
                float b = tutorialPending || tab.group == group ? 1f : 0.5f;
                UIWidget widget = tab.button.GetComponent<UIWidget>();
                if (widget != null)
                    widget.Color = new Color(c.r * b, c.g * b, c.b * b, 1f);
                if (tab.marker != null)
                    tab.marker.Color = new Color(b, b, b, 1f);
            }
        }

        // The last tip trigger under the screen names a tip the player has not seen yet.
        private bool TutorialPending()
        {
            TipTrigger[] triggers = GetComponentsInChildren<TipTrigger>(true);
            if (triggers.Length == 0)
                return false;
            TipTrigger last = triggers[triggers.Length - 1];
            if (last.tip == null || string.IsNullOrEmpty(last.tip.id))
                return false;
            Persons p = Persons.Instance;
            return p == null || p.saveManager == null || !p.saveManager.HasPlayerEntry(last.tip.id);
        }

        public void RefreshBadges()
        {
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            if (tabs != null)
                foreach (CollectionTab tab in tabs)
                {
                    if (tab == null || tab.badge == null)
                        continue;
                    int n = data != null ? data.CountUpgradeable(tab.group) : 0;
                    tab.badge.gameObject.SetActive(n >= 1);
                    if (n >= 1)
                    {
                        UITextLabel label = tab.badge.GetComponentInChildren<UITextLabel>();
                        if (label != null)
                            label.Text = n.ToString();
                    }
                }
            if (allCells == null)
                return;
            foreach (CollectionCellRecord record in allCells)
                if (record != null && record.view != null && record.view.upgradeBadge != null)
                    record.view.upgradeBadge.enabled = data != null && data.CanUpgradeNow(record.view.Entry);
        }

        public CollectionTab FindTab(ElementType group)
        {
            if (tabs != null)
                foreach (CollectionTab tab in tabs)
                    if (tab != null && tab.group == group)
                        return tab;
            return null;
        }

        // A locked cell has no owned character: it opens nothing.
        public void OpenUpgradeScreen(ItemRecord entry)
        {
            if (entry == null || openCard != null || openUpgradeScreen != null || upgradeScreenPrefab == null)
                return;
            openUpgradeScreen = OpenChild<CharacterUpgradeScreen>(upgradeScreenPrefab);
            if (openUpgradeScreen == null)
                return;
            openUpgradeScreen.ShowCharacter(entry);
            Offset(openUpgradeScreen.transform);
        }

        public void OpenCard(ItemRecord entry)
        {
            if (entry == null || openCard != null || openUpgradeScreen != null || cardPopupPrefab == null)
                return;
            openCard = OpenChild<CharacterCardPopup>(cardPopupPrefab);
            if (openCard == null)
                return;
            openCard.ShowCard(entry, false);
            Offset(openCard.transform);
        }

        private T OpenChild<T>(Component prefab) where T : ScreenBase
        {
            GameObject parent = transform.parent != null ? transform.parent.gameObject : gameObject;
            GameObject go = UITools.AddChild(parent, prefab.gameObject);
            go.SetActive(true);
            // The prefab's screen starter shows it when it starts.
            return go.GetComponentInChildren<T>();
        }

        private void Offset(Transform t)
        {
            t.localPosition += new Vector3(popupOffsetX, popupOffsetY, 0f);
        }

        public void OnPlayerDataChanged(object value)
        {
            if (allCells != null)
                foreach (CollectionCellRecord record in allCells)
                    if (record != null && record.view != null && record.view.Entry != null)
                        record.view.Refresh();
            if (openCard != null)
                openCard.ShowCard(openCard.Entry, false);
            RefreshBadges();
        }

        // The upgrade message of the player data is the change message the collection hears.
        public void OnItemUpgraded(object value)
        {
            OnPlayerDataChanged(value);
        }

        // The exit steps: however the collection goes (its close button, Close, or destroyed
        // while shown) the base runs Hide once, so the scene behind is drawn again.
        public override void Hide()
        {
            base.Hide();
            StopAllCoroutines();
            SetCameras(true);
            Resources.UnloadUnusedAssets();
        }

        private void SetCameras(bool on)
        {
            if (cameraTags == null)
                return;
            foreach (string tag in cameraTags)
            {
                GameObject found = string.IsNullOrEmpty(tag) ? null : GameObject.FindGameObjectWithTag(tag);
                Camera cam = found != null ? found.GetComponent<Camera>() : null;
                if (cam != null)
                    cam.enabled = on;
            }
        }

        public override void PlayClickAndClose()
        {
            base.PlayClickAndClose();
            if (MapHud.Instance != null)
                MapHud.Instance.Refresh();
        }
    }
}
