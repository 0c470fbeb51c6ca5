#pragma once
// Native code reaching managed scripts. Native messages: any thread names a game object (a
// name or a "/"-separated path among the root objects), a method and a text; the message is
// queued and delivered on the main thread once per player-loop pass to every active script
// component of that object with a method of that name. Game-centre callbacks: static methods
// of GameCenterPlatform called by name, either at once on the completing thread (attached to
// the runtime for the call) or through a first-in first-out queue of which the player loop
// delivers one entry per pass.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/MonoTypes.h"

// An owned text; a null source and an empty text both have no buffer, which reads as "".
class MessageText
{
  public:
    MessageText() = default;
    explicit MessageText(const char* text);
    MessageText(const MessageText& other);
    MessageText& operator=(const MessageText& other);
    ~MessageText();

    int32_t GetLength() const { return m_Length; }
    // Never null.
    const char* GetText() const { return m_Bytes ? m_Bytes : ""; }
    bool HasBuffer() const { return m_Bytes != nullptr; }

  private:
    void Assign(const char* text, size_t length);
    int32_t m_Length = 0;
    char* m_Bytes = nullptr;
};

enum MessageArgumentKind : int32_t
{
    kMessageArgumentNone = 1,
    kMessageArgumentInt = 2,
    kMessageArgumentFloat = 3,
    kMessageArgumentText = 4,
    kMessageArgumentArray = 5,
};

// A tagged value that may nest; copies are deep.
struct MessageArgument
{
    int32_t kind = kMessageArgumentNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    MessageText text;
    std::vector<MessageArgument> items;
};

struct QueuedMessage
{
    MessageText objectName;
    MessageText methodName;
    MessageArgument argument;
};

struct MessageQueue
{
    // Under the recursive lock: appended from any thread, delivered on the main thread.
    void Append(int count, const QueuedMessage* messages);

    Mutex mutex;
    // Element references stay valid while a receiver appends during the delivery pass.
    std::deque<QueuedMessage> messages;
};

// The process's queue, made on the first call from whichever thread comes first.
MessageQueue& GetMessageQueue();

// The entry native plugins call, from any thread. Null texts (names and message) are empty.
extern "C" void SendMessageToObject(const char* objectName, const char* methodName, const char* message);

// Main thread, once per player-loop pass: every queued message is attempted exactly once;
// messages queued by receivers during the pass are delivered in it.
void DeliverQueuedMessages(MessageQueue& queue);
// A managed object for the argument, or null; arrays nest to depth 10.
MonoObject* ConvertMessageArgument(const MessageArgument& argument);

// Game-centre callbacks. The method name is a static text (a literal), never copied.
constexpr int32_t kPlatformCallbackNoArgument = -1000;
struct PlatformCallback
{
    const char* methodName;
    int32_t argument;
};
void QueuePlatformCallback(const char* methodName, int32_t argument);
void QueuePlatformCallbackNoArgument(const char* methodName);
// Main thread, once per pass: at most one queued callback.
void DeliverQueuedPlatformCallback();
// How many callbacks wait, for tests.
size_t GetQueuedPlatformCallbackCount();

// Now, on the calling thread (attached to the captured domain when it is not the main thread).
void InvokeGameCenterCallback(const char* methodName, int32_t argument);
void InvokeGameCenterCallbackWithData(const char* methodName, void* data, int32_t argument);
void InvokeGameCenterCallbackWithArray(const char* methodName, MonoArray* array);
// The domain the game-centre player record captures; before one is captured, the scripts'
// domain as the main thread's last message delivery saw it (else the root domain) serves.
void SetGameCenterDomain(MonoDomain* domain);
// Off the main thread: attaches the thread and answers a non-null token to detach with.
void* AttachThreadUnlessMain(MonoDomain* domain);
void DetachThreadToken(void* token);
