#include <gtest/gtest.h>

#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
struct FakeDevice : GraphicsDeviceInterface
{
    bool HasGraphicsDevice() override { return hasDevice; }
    bool SupportsLinearColorSpace() override { return linear; }
    bool hasDevice = true;
    bool linear = false;
};

struct PlayerSettingsFixture : SerializeFixture
{
    void SetUp() override
    {
        SerializeFixture::SetUp();
        settings = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
        GlobalManagerTable::SetSlot(kPlayerSettingsSlot, settings);
        SetGraphicsDeviceInterface(&device);
    }
    void TearDown() override
    {
        SetGraphicsDeviceInterface(nullptr);
        SetCursor(nullptr, 0, 0);
        SerializeFixture::TearDown();
    }
    PlayerSettings* RoundTrip(PlayerSettings& source)
    {
        dynamic_array<uint8_t> bytes = WriteToBytes(source);
        PlayerSettings* copy = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
        EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
        return copy;
    }

    FakeDevice device;
    PlayerSettings* settings = nullptr;
};
} // namespace

TEST_F(PlayerSettingsFixture, AutorotationByOrientationAndOutOfRange)
{
    for (int32_t orientation = 0; orientation < 4; ++orientation)
        EXPECT_TRUE(settings->GetAutorotationAllowed(orientation));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_FALSE(settings->GetAutorotationAllowed(-1));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"orientation out of range", "orientation out of range"}));
}

TEST_F(PlayerSettingsFixture, LinearColorSpaceOnlyWhereTheDeviceSupportsIt)
{
    settings->ActiveColorSpaceValue() = 1;
    EXPECT_EQ(settings->GetColorSpace(), 0);
    EXPECT_EQ(GetActiveColorSpace(), 0);
    device.linear = true;
    EXPECT_EQ(settings->GetColorSpace(), 1);
    EXPECT_EQ(GetActiveColorSpace(), 1);
}

TEST_F(PlayerSettingsFixture, RoundTripKeepsTheFieldsAndConvertsOldResolutions)
{
    settings->ProductNameValue() = "Rocket";
    settings->SetRunInBackground(true);
    settings->CursorHotspotValue() = Vector2f(3, 4);
    PlayerSettings* copy = RoundTrip(*settings);
    EXPECT_EQ(copy->GetProductName(), "Rocket");
    EXPECT_TRUE(copy->GetRunInBackground());
    EXPECT_EQ(copy->CursorHotspotValue(), Vector2f(3, 4));
    EXPECT_EQ(copy->GetBundleIdentifier(), "com.Company.ProductName");
    EXPECT_EQ(copy->GetDefaultScreenOrientation(), 4);
    EXPECT_EQ(copy->GetAccelerometerFrequency(), 60);
    EXPECT_EQ(copy->GetIOSShowActivityIndicatorOnLoading(), -1);

    const struct
    {
        int32_t stored, read;
    } resolutions[] = {{0, 0}, {1, 6}, {2, 0}, {3, 3}, {6, 6}};
    for (const auto& c : resolutions)
    {
        PlayerSettings* source = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
        source->TargetResolutionValue() = c.stored;
        EXPECT_EQ(RoundTrip(*source)->GetTargetResolution(), c.read) << c.stored;
    }
}

TEST_F(PlayerSettingsFixture, ConsistencyClampsRenderingPathAndColorSpace)
{
    const struct
    {
        int32_t path, space, checkedPath, checkedSpace;
    } cases[] = {{7, 5, 2, 1}, {-3, -1, 0, 0}, {1, 1, 1, 1}};
    for (const auto& c : cases)
    {
        settings->RenderingPathValue() = c.path;
        settings->ActiveColorSpaceValue() = c.space;
        PlayerSettings* copy = RoundTrip(*settings);
        copy->CheckConsistency();
        EXPECT_EQ(copy->GetRenderingPath(), c.checkedPath);
        EXPECT_EQ(copy->ActiveColorSpaceValue(), c.checkedSpace);
    }
}

TEST_F(PlayerSettingsFixture, TheDefaultCursorIsInstalledWhenADeviceExists)
{
    Object* cursor = Make(ClassID_Texture2D);
    settings->DefaultCursorValue().instanceID = cursor->GetInstanceID();
    settings->CursorHotspotValue() = Vector2f(1, 2);
    device.hasDevice = false;
    settings->AwakeAfterLoad(1);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, 0);
    device.hasDevice = true;
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, 0);
    settings->AwakeAfterLoad(2);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, cursor->GetInstanceID());
    EXPECT_EQ(GetCursorRecord().hotspot, Vector2f(1, 2));

    // The graphics initialisation installs it from the loaded settings.
    SetCursor(nullptr, 0, 0);
    InitializePlayerSettingsGraphics();
    EXPECT_EQ(GetCursorRecord().textureInstanceID, cursor->GetInstanceID());

    // A stored reference to a texture that is not there installs no cursor texture.
    settings->DefaultCursorValue().instanceID = 1234;
    settings->AwakeAfterLoad(2);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, 0);
    EXPECT_EQ(GetCursorRecord().hotspot, Vector2f(1, 2));

    Object* texture = Make(ClassID_Texture2D);
    SetCursor(texture, 5, 6);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, texture->GetInstanceID());
    SetCursor(nullptr, 0, 0);
    EXPECT_EQ(GetCursorRecord().textureInstanceID, 0);
}

TEST_F(PlayerSettingsFixture, TypeTreeHasTheStoredNamesAndTheOldWebSizeNamesStillRead)
{
    TypeTree tree;
    BuildTypeTreeOfObject(*settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 3);
    ASSERT_EQ(tree.m_Children.size(), 60u);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    EXPECT_EQ(names.front(), "AndroidProfiler");
    EXPECT_EQ(names[9], "cursorHotspot");
    EXPECT_EQ(names[35], "Override IPod Music");
    EXPECT_EQ(names[56], "m_SupportedAspectRatios");
    EXPECT_EQ(names.back(), "metroEnableLowLatencyPresentationAPI");
    const TypeTree& cursor = *std::next(tree.m_Children.begin(), 8);
    EXPECT_STREQ(cursor.m_Type.c_str(), "PPtr<Texture2D>");

    // Registered by the class's post-initialisation hook (other tests may have rebuilt the
    // name tables since the set-up ran it).
    CallClassPostInitializationHooks();
    const SerializationNameTables::NameSet* renames =
        FindFieldRenames("PlayerSettings", "defaultScreenWidthWeb");
    ASSERT_NE(renames, nullptr);
    EXPECT_EQ(renames->count("defaultWebScreenWidth"), 1u);
    EXPECT_NE(FindFieldRenames("PlayerSettings", "defaultScreenHeightWeb"), nullptr);
}
