/*
 * Exercises the ways native code reaches scripts: messages sent to a game object by name, static
 * callbacks held back until a pass invokes them, and the conversion of message arguments to
 * managed objects. Sending may happen on other threads, but the queued calls run inside the
 * delivery functions, so a test queues first, calls the delivery itself and then reads the calls
 * noted by the fake host or the journal of the managed fixtures. Game Center callbacks alone skip
 * the wait and run at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Mono/FakeScriptComponentHost.h"
#include "Mono/MonoTestSupport.h"
#include "Mono/ScriptTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
struct NativeMessagesTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The queue is one for the process; a message left over from another test would be
        // delivered here and upset the call counts.
        GetMessageQueue().messages.clear();
    }
    void TearDown() override
    {
        GetMessageQueue().messages.clear();
        GameObjectFixture::TearDown();
    }
    Vantu::Component* AddScript(GameObject* gameObject, std::set<std::string> methods)
    {
        Vantu::Component* script = MakeReset<Vantu::Component>(ClassID_MonoBehaviour);
        gameObject->AddComponentInternal(script);
        host.Bind(*script, GetFixtureClass("QueryBase"), std::move(methods));
        return script;
    }
    // Keeps a null argument apart from an empty string, which would otherwise both read as no
    // text.
    static std::string Text(MonoObject* object)
    {
        return object ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(object)) : "<null>";
    }

    // Initialised with the fixture object, so the runtime is up before SetUp runs.
    MonoManager* manager = &GetTestMonoManager();
    FakeScriptComponentHost host;
};

// The common-class table with some entries pointed at the test's fixtures, put back after.
struct CommonClassesSwap
{
    // table must stay declared before saved: members are initialised in declaration order, and
    // saved copies the entries through that reference.
    CommonClassesSwap()
        : table(const_cast<CommonScriptingClasses&>(GetTestMonoManager().GetCommonClasses())), saved(table)
    {
    }
    // Runs even when a failed ASSERT leaves the test early, so the shared table does not keep
    // fixture methods.
    ~CommonClassesSwap() { table = saved; }
    ScriptingMethod* Method(const char* name)
    {
        return GetTestMonoManager().GetMethodRegistry().GetMethod(GetFixtureClass("PlatformCallbackFixture"),
                                                                  name);
    }
    CommonScriptingClasses& table;
    CommonScriptingClasses saved;
};
} // namespace

TEST_F(NativeMessagesTests, DeliveryInOrderWithItsErrorLines)
{
    GameObject* board = NewGameObject("Board");
    Vantu::Component* script = AddScript(board, {"OnTouch"});
    GameObject* inactive = NewGameObject("Sleeping");
    AddScript(inactive, {"OnTouch"});
    inactive->SetActive(false);
    NewGameObject("Cell", board->GetTransform());
    AddScript(board->GetTransform()->GetChild(0)->GetGameObject(), {"Deep"});

    LogCapture log;
    SendMessageToObject("Nowhere", "OnTouch", "lost");
    SendMessageToObject("Board", "OnTouch", "first");
    SendMessageToObject("Board", "OnTouch", nullptr);
    // Null names are taken as empty, hence the two spaces in "object  not found!" below.
    SendMessageToObject(nullptr, nullptr, "x");
    SendMessageToObject("Sleeping", "OnTouch", "y");
    SendMessageToObject("Board", "Missing", "z");
    SendMessageToObject("Board/Cell", "Deep", "path");
    // A receiver that sends on the main thread has its message delivered in the same pass.
    host.onCall = [&](Vantu::Component&)
    {
        // True for just one call, so one message is added. Without the check each "again" would
        // queue another, and the pass, which also delivers what arrives meanwhile, would have no
        // end.
        if (host.calls.size() == 1)
            SendMessageToObject("Board", "OnTouch", "again");
    };
    DeliverQueuedMessages(GetMessageQueue());
    // Seven messages were sent above and one from the callback. Four of the eight fail, with one
    // error line each, and four arrive.
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].componentID, script->GetInstanceID());
    EXPECT_EQ(Text(host.calls[0].argument), "first");
    // A null message text arrives as the empty string, not as null.
    EXPECT_EQ(Text(host.calls[1].argument), "");
    EXPECT_EQ(Text(host.calls[2].argument), "path");
    EXPECT_EQ(Text(host.calls[3].argument), "again");
    EXPECT_TRUE(GetMessageQueue().messages.empty());
    const std::string text = log.Text();
    for (const char* line : {"SendMessage: object Nowhere not found!", "SendMessage: object  not found!",
                             // The core's lookup finds active game objects only.
                             "SendMessage: object Sleeping not found!",
                             "SendMessage: object Board does not have receiver for function Missing!"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    host.calls.clear();
    DeliverQueuedMessages(GetMessageQueue());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(NativeMessagesTests, SendersOnManyThreadsWhileFramesDeliver)
{
    GameObject* board = NewGameObject("Board");
    AddScript(board, {"OnMessage"});
    bool offMain = false;
    host.onCall = [&](Vantu::Component&) { offMain |= !CurrentThread::IsMainThread(); };
    constexpr int kSenders = 4, kMessages = 300;
    std::atomic<int> finished{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back(
            [s, &finished]
            {
                // The text is a temporary that dies with the statement, while delivery comes
                // later, so the queue has to hold a copy of its own.
                for (int i = 0; i < kMessages; ++i)
                    SendMessageToObject("Board", "OnMessage",
                                        (std::to_string(s) + ":" + std::to_string(i)).c_str());
                ++finished;
            });
    // Frames deliver while the senders run; the last one after they all finished.
    while (finished.load() < kSenders)
    {
        DeliverQueuedMessages(GetMessageQueue());
    }
    for (std::thread& sender : senders)
        sender.join();
    // Messages can arrive after the last pass of the loop and before the counter reaches 4; this
    // pass picks them up.
    DeliverQueuedMessages(GetMessageQueue());
    EXPECT_FALSE(offMain);
    ASSERT_EQ(host.calls.size(), size_t(kSenders * kMessages));
    // Missing keys start at 0, so each sender's indexes must come as 0, 1, 2 up to 299. Order
    // holds within a sender only: "2:0" may arrive between "0:5" and "0:6".
    std::map<int, int> next;
    for (const FakeScriptComponentHost::Call& call : host.calls)
    {
        const std::string text = Text(call.argument);
        const int sender = std::stoi(text.substr(0, text.find(':')));
        const int index = std::stoi(text.substr(text.find(':') + 1));
        EXPECT_EQ(index, next[sender]++) << "sender " << sender;
    }
    for (int s = 0; s < kSenders; ++s)
        EXPECT_EQ(next[s], kMessages);
}

TEST_F(NativeMessagesTests, ArgumentsConvertWithNestingCut)
{
    MessageArgument number;
    number.kind = kMessageArgumentInt;
    number.intValue = 42;
    MonoObject* boxed = ConvertMessageArgument(number);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(boxed)), 42);
    MessageArgument real;
    real.kind = kMessageArgumentFloat;
    real.floatValue = 2.5f;
    EXPECT_EQ(*static_cast<float*>(mono_object_unbox(ConvertMessageArgument(real))), 2.5f);
    MessageArgument none;
    EXPECT_EQ(ConvertMessageArgument(none), nullptr);

    // Eleven levels of arrays: the items of the tenth (at depth eleven) become null elements,
    // the number beside each lower level converts.
    MessageArgument outer;
    MessageArgument* level = &outer;
    // Levels 1 to 10 get two items, the next array and the number 42; level 11 is an empty array.
    // items is resized before level points into it, because a later resize could move the items.
    for (int depth = 1; depth <= 11; ++depth)
    {
        level->kind = kMessageArgumentArray;
        level->items.resize(depth < 11 ? 2 : 0);
        if (depth < 11)
        {
            level->items[1] = number;
            level = &level->items[0];
        }
    }
    MonoArray* array = reinterpret_cast<MonoArray*>(ConvertMessageArgument(outer));
    for (int depth = 1; depth < 10; ++depth)
    {
        ASSERT_NE(array, nullptr) << depth;
        ASSERT_EQ(mono_array_length(array), 2u);
        EXPECT_NE(mono_array_get(array, MonoObject*, 1), nullptr);
        array = mono_array_get(array, MonoArray*, 0);
    }
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(mono_array_get(array, MonoObject*, 0), nullptr);
    // The number is cut along with the array beside it: the limit goes by depth, not by kind.
    EXPECT_EQ(mono_array_get(array, MonoObject*, 1), nullptr);

    // Copies are deep; a copy of an empty text has no buffer.
    MessageText empty("");
    EXPECT_FALSE(MessageText(empty).HasBuffer());
    MessageArgument copy = outer;
    outer.items.clear();
    EXPECT_EQ(copy.items.size(), 2u);
}

TEST_F(NativeMessagesTests, PendingAndQueuedCallbacksIntoScripts)
{
    CommonClassesSwap swap;
    swap.table.display_FireDisplaysUpdated = swap.Method("FireDisplaysUpdated");
    swap.table.adBannerView_FireBannerWasClicked = swap.Method("Throws");
    swap.table.adBannerView_FireBannerWasLoaded = swap.Method("NoArgument");
    swap.table.adInterstitialAd_FireInterstitialWasLoaded = nullptr;
    swap.table.gameCenterPlatform = GetFixtureClass("PlatformCallbackFixture");
    // Journal hands out the notes of the fixtures and clears them, so this drops what came before.
    ScriptFixture::Journal();

    LogCapture log;
    // Events are not counted; a throwing method does not stop the others; a missing method
    // clears its flag without a call.
    QueueDisplaysUpdatedCallback();
    QueueDisplaysUpdatedCallback();
    QueueBannerLoadedCallback();
    QueueBannerClickedCallback();
    QueueInterstitialLoadedCallback();
    InvokePendingStaticCallbacks();
    EXPECT_EQ(ScriptFixture::Journal(), "Displays,NoArgument");
    EXPECT_NE(log.Text().find("callback failed"), std::string::npos);
    InvokePendingStaticCallbacks();
    EXPECT_EQ(ScriptFixture::Journal(), "");

    // One queued callback per pass, first queued first; -1000 means no argument.
    QueuePlatformCallback("Called", -1);
    QueuePlatformCallbackNoArgument("NoArgument");
    QueuePlatformCallback("Called", 0);
    QueuePlatformCallback("Absent", 3);
    // Four callbacks, four passes. Absent has no method, so its pass calls nothing, but it is
    // still taken off the queue, as the count of 0 below shows.
    for (const char* expected : {"Called -1", "NoArgument", "Called 0", ""})
    {
        DeliverQueuedPlatformCallback();
        EXPECT_EQ(ScriptFixture::Journal(), expected);
    }
    EXPECT_NE(log.Text().find(
                  "Couldn't call method Absent in class PlatformCallbackFixture because it wasn't found."),
              std::string::npos);
    EXPECT_EQ(GetQueuedPlatformCallbackCount(), 0u);

    // At once, from the main thread and from a thread of its own.
    InvokeGameCenterCallback("Called", 7);
    // A std::thread is unknown to Mono until it is attached, so the callback has to see to that
    // before it runs managed code. The join makes sure 8 is noted before the journal is read.
    std::thread([] { InvokeGameCenterCallback("Called", 8); }).join();
    EXPECT_EQ(ScriptFixture::Journal(), "Called 7,Called 8");
}
