#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// The time manager's stored form: fixed step, maximum step, time scale.
struct StoredTime
{
    float fixedTimestep;
    float maximumTimestep;
    float timeScale;
};

struct StoredObject
{
    int32_t pathID;
    int32_t classID;
    StoredTime time;
    bool destroyed;
};

constexpr int32_t kTextAssetClassID = ClassID_TextAsset;

// "mainData" in a data folder of its own, holding the objects given.
void WriteMainData(const TempFolder& folder, const std::vector<StoredObject>& objects,
                   const SerializedFileWriteOptions& options = SerializedFileWriteOptions())
{
    SerializedFileWriter writer(options);
    for (const StoredObject& object : objects)
        writer.AddObjectData(object.pathID, object.classID, &object.time, sizeof(object.time), object.destroyed);
    ASSERT_TRUE(writer.WriteToFile(folder / "mainData"));
}

TEST(StoredTimeSettings, MaximumStepIsTheOneTheLoadedManagerWouldHave)
{
    const int32_t time = TimeManager::kClassID;
    const float defaultMaximum = TimeManager(kMemTempAlloc).GetMaximumTimestep();
    struct Case
    {
        const char* name;
        std::vector<StoredObject> objects;
        bool read;
        float maximum;
    } cases[] = {
        {"stored", {{1, kTextAssetClassID, {}, false}, {3, time, {0.02f, 0.1f, 1.0f}, false}}, true, 0.1f},
        // A load raises a maximum below the fixed step to the fixed step.
        {"below the fixed step", {{3, time, {0.05f, 0.01f, 1.0f}, false}}, true, 0.05f},
        // None stored: the manager is made from code, with its defaults.
        {"none stored", {{1, kTextAssetClassID, {}, false}}, true, defaultMaximum},
        {"destroyed", {{3, time, {0.02f, 0.1f, 1.0f}, true}}, true, defaultMaximum},
        // The engine refuses a game with two.
        {"two stored", {{3, time, {0.02f, 0.1f, 1.0f}, false}, {4, time, {0.02f, 0.2f, 1.0f}, false}}, false,
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteMainData(folder, c.objects);
        float maximum = 0.0f;
        ASSERT_EQ(ReadMainDataMaximumTimestep(folder.Path(), maximum), c.read);
        if (c.read)
            EXPECT_FLOAT_EQ(maximum, c.maximum);
    }
}

// Read before the engine starts, which reports what is wrong with the file itself: nothing is
// printed twice, and the console is left as it was.
TEST(StoredTimeSettings, UnreadableMainDataAnswersFalseSilently)
{
    LogCapture log;
    TempFolder folder;
    float maximum = 0.0f;
    EXPECT_FALSE(ReadMainDataMaximumTimestep(folder.Path(), maximum));

    SerializedFileWriteOptions otherTarget;
    otherTarget.targetPlatform = 7;
    WriteMainData(folder, {{3, TimeManager::kClassID, {0.02f, 0.1f, 1.0f}, false}}, otherTarget);
    EXPECT_FALSE(ReadMainDataMaximumTimestep(folder.Path(), maximum));
    EXPECT_TRUE(log.GetLines().empty());
    PrintConsole("after\n");
    EXPECT_EQ(log.GetLines(), std::vector<std::string>({"after\n"}));
}
} // namespace
