#pragma once
// UI canvas tests: the real UI classes (and what drawing needs) on the object model, game objects
// with rect transforms, canvases and UI renderers built from code, quads of UI vertices, and a
// screen of a chosen size behind the screen-manager interface.
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

namespace UITest
{
// Registers the UI classes and the rendering classes they use; true when the object model took them.
bool UseRealUIClasses();

// Four vertices of an axis-aligned quad in local space (counter-clockwise from the lower left),
// uvs over the unit square.
std::vector<UIVertex> Quad(float x, float y, float width, float height,
                           ColorRGBA color = {255, 255, 255, 255});

// A shader drawing the vertex colour times _MainTex, with these declarations in its Properties.
std::string ShaderWithProperties(const char* properties);

// Answers a fixed screen size while installed; the previous interface comes back on destruction.
struct TestScreen : ScreenManagerInterface
{
    TestScreen(int w, int h) : width(w), height(h) { SetScreenManagerInterface(this); }
    ~TestScreen() override { SetScreenManagerInterface(nullptr); }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int width, height;
};
} // namespace UITest

struct UIFixture : GameObjectFixture
{
    void SetUp() override;

    // A game object with a Transform and a rect transform (of that size delta), under the parent.
    GameObject* NewRectObject(const char* name, Transform* parent = nullptr, Vector2f sizeDelta = {100, 100});
    UI::RectTransform* RectOf(GameObject* gameObject) { return UI::GetRectTransform(gameObject); }
    // A canvas on a new active game object (with a rect transform when asked).
    UI::Canvas* NewCanvas(const char* name, int renderMode, Transform* parent = nullptr,
                          bool withRect = false, float z = 0);
    // A UI renderer with one quad, on a new active game object under the parent.
    UI::UIRenderer* NewQuad(const char* name, Transform* parent, float x, float y, float width, float height,
                            int32_t material = 0, int32_t texture = 0,
                            ColorRGBA color = {255, 255, 255, 255});
    static Transform* TransformOf(Vantu::Component* component)
    {
        return component->GetGameObject()->GetTransform();
    }
};
