#pragma once
// The input side of the platform layer on the real input manager: a screen of 640x960 pixels
// seen through a 320x480-point view, touches the tests move as the platform would, and frames
// that age the table as the frame update does. Every global the fixture touches is restored.
#include <deque>
#include <memory>
#include <vector>

#include "Classes/VantuView.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "Platform/UI/Touch.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

struct InputFixture : ObjectFixture
{
    void SetUp() override;
    void TearDown() override;

    // A new finger on the view at (x, y) points, at time t.
    Platform::Touch* Finger(float x, float y, double t = 0.0, Platform::View* in = nullptr);
    // The finger's next event: phase and place (its previous place is kept for the delta).
    void Move(Platform::Touch* touch, int32_t phase, float x, float y, double t);
    // Sends the touches through the matching entry point; allTouches is every finger still down
    // plus these.
    void Send(const std::vector<Platform::Touch*>& touches);
    // One frame update: the input manager's frame end, then the table's aging.
    void Frame();
    std::vector<Touch> Visible();

    // The engine view: touches enter through its four touch methods.
    // Made after the screen record is saved: the view reports its size into it.
    std::unique_ptr<VantuView> engineView;
    VantuView& view() { return *engineView; }
    InputManager* input = nullptr;
    std::deque<std::unique_ptr<Platform::Touch>> fingers;
    std::vector<Platform::Touch*> down;

  private:
    ScreenState m_SavedScreen;
};
