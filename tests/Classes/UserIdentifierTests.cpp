// The game's native bridge: the user identifier over the three states of the advertising-
// identifier service, each result a malloc copy the caller frees, and the controller's key window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/UserIdentifier.h"
#include "Classes/VantuAppController.h"
#include "Platform/AdSupport/AdvertisingIdentifier.h"
#include "Platform/UI/Application.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace
{
// Checks the text GetUserID returns for each service state, and that the controller looks up the
// key window when asked. TakeUserID copies the result and frees it, so the tests hold plain
// strings.
std::string TakeUserID()
{
    char* text = GetUserID();
    // EXPECT lets the function go on, so the next line still has to handle null.
    EXPECT_NE(text, nullptr);
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}
} // namespace

TEST(UserIdentifierTest, FollowsTheAdvertisingIdentifierService)
{
    Platform::SetAdvertisingIdentifierState(false, true);
    EXPECT_EQ(TakeUserID(), "OLD");
    Platform::SetAdvertisingIdentifierState(true, false);
    EXPECT_EQ(TakeUserID(), "");
    Platform::SetAdvertisingIdentifierState(true, true);
    const std::string identifier = TakeUserID();
    EXPECT_EQ(identifier.size(), 36u);
    // The usual UUID text form, 8-4-4-4-12: 32 digits and 4 hyphens make 36, with the first hyphen
    // at index 8.
    EXPECT_EQ(identifier[8], '-');
    EXPECT_EQ(TakeUserID(), identifier) << "one identifier per installation";
    Platform::SetAdvertisingIdentifierState(true, false);
    Platform::RemovePreference(Platform::kAdvertisingIdentifierPreference);
}

TEST(UserIdentifierTest, TheControllerAnswersTheKeyWindow)
{
    VantuAppController controller;
    Platform::Window* previous = Platform::Application::Shared().GetKeyWindow();
    Platform::Window window{Platform::Rect{0, 0, 320, 480}};
    Platform::Application::Shared().SetKeyWindow(&window);
    // The controller was made before this window became key, so the answer is not one kept from
    // construction.
    EXPECT_EQ(controller.Window(), &window);
    Platform::Application::Shared().SetKeyWindow(nullptr);
    EXPECT_EQ(controller.Window(), nullptr);
    Platform::Application::Shared().SetKeyWindow(previous);
}
