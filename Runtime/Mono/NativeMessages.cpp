/*
 * Carries calls from native code to scripts along two queues and one direct path.
 * SendMessageToObject copies its texts into the message queue, and DeliverQueuedMessages later
 * finds each object, turns the argument into a managed object and sends it. Platform callbacks
 * wait in a second queue, from which each delivery call takes one entry. The
 * InvokeGameCenterCallback functions do not queue: they attach the calling thread unless it is the
 * main one, call the method at once and detach again. The domain they join is the one given to
 * SetGameCenterDomain or, failing that, the one the latest DeliverQueuedMessages recorded.
 */
#include "Runtime/Mono/NativeMessages.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Bounds the recursion of ConvertMessageArgument through nested arrays. With the outer argument as
// level 1, level 10 is still converted and anything at level 11 becomes null.
constexpr int kMaxConversionDepth = 10;
int g_ConversionDepth = 0;

struct PlatformCallbackQueue
{
    Mutex mutex;
    std::deque<PlatformCallback> entries;
};
PlatformCallbackQueue g_PlatformCallbacks;

std::atomic<MonoDomain*> g_GameCenterDomain{nullptr};
// The scripts' domain as the main thread last saw it: foreign threads join it while no
// game-centre record has captured one.
std::atomic<MonoDomain*> g_ScriptDomain{nullptr};

// A captured game-centre domain wins. The result is null until either domain has been stored, and
// AttachThreadUnlessMain then falls back to the root domain.
MonoDomain* CallbackDomain()
{
    MonoDomain* captured = g_GameCenterDomain.load();
    return captured ? captured : g_ScriptDomain.load();
}

MonoClass* GameCenterPlatformClass()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

MonoObject* Box(MonoClass* klass, void* value)
{
    return klass ? mono_value_box(mono_domain_get(), klass, value) : nullptr;
}
} // namespace

MessageText::MessageText(const char* text)
{
    if (text)
        Assign(text, strlen(text));
}

MessageText::MessageText(const MessageText& other)
{
    if (other.m_Bytes)
        Assign(other.m_Bytes, size_t(other.m_Length));
}

MessageText& MessageText::operator=(const MessageText& other)
{
    if (this == &other)
        return *this;
    // The fields are reset along with the delete because Assign is skipped for a source without
    // bytes and returns early for a zero length; they would otherwise keep pointing at freed
    // memory.
    delete[] m_Bytes;
    m_Bytes = nullptr;
    m_Length = 0;
    if (other.m_Bytes)
        Assign(other.m_Bytes, size_t(other.m_Length));
    return *this;
}

MessageText::~MessageText()
{
    delete[] m_Bytes;
}

void MessageText::Assign(const char* text, size_t length)
{
    if (length == 0)
        return;
    // One byte more than the length, for the terminator: "abc" takes 4 bytes and records a length
    // of 3. A zero length allocates nothing, so null and empty text end up alike.
    m_Bytes = new char[length + 1];
    memcpy(m_Bytes, text, length);
    m_Bytes[length] = '\0';
    m_Length = int32_t(length);
}

void MessageQueue::Append(int count, const QueuedMessage* records)
{
    MutexLock hold(mutex);
    for (int i = 0; i < count; ++i)
        messages.push_back(records[i]);
}

MessageQueue& GetMessageQueue()
{
    // Made once, whichever thread asks first; kept to the end of the process.
    static MessageQueue* queue = new MessageQueue();
    return *queue;
}

extern "C" void SendMessageToObject(const char* objectName, const char* methodName, const char* message)
{
    QueuedMessage record;
    record.objectName = MessageText(objectName);
    record.methodName = MessageText(methodName);
    record.argument.kind = kMessageArgumentText;
    // A null message is the empty text, as the names are.
    record.argument.text = MessageText(message);
    record.argument.intValue = -1;
    record.argument.floatValue = -1.0f;
    GetMessageQueue().Append(1, &record);
}

MonoObject* ConvertMessageArgument(const MessageArgument& argument)
{
    MonoObject* result = nullptr;
    if (++g_ConversionDepth <= kMaxConversionDepth)
    {
        MonoManager* manager = GetMonoManagerIfExists();
        switch (argument.kind)
        {
        case kMessageArgumentInt:
        {
            int32_t value = argument.intValue;
            result = manager ? Box(manager->GetCommonClasses().int32, &value) : nullptr;
            break;
        }
        case kMessageArgumentFloat:
        {
            float value = argument.floatValue;
            result = manager ? Box(manager->GetCommonClasses().floatSingle, &value) : nullptr;
            break;
        }
        case kMessageArgumentText:
            result = reinterpret_cast<MonoObject*>(
                NewScriptingStringWithLength(argument.text.GetText(), size_t(argument.text.GetLength())));
            break;
        case kMessageArgumentArray:
        {
            // The element type is System.Object, so values of different kinds can sit side by
            // side, with numbers boxed. An element that cannot be converted is stored as null, so
            // the others keep their indices.
            MonoArray* array =
                mono_array_new(mono_domain_get(), mono_get_object_class(), argument.items.size());
            for (size_t i = 0; i < argument.items.size(); ++i)
                mono_array_setref(array, i, ConvertMessageArgument(argument.items[i]));
            result = reinterpret_cast<MonoObject*>(array);
            break;
        }
        default:
            break;
        }
    }
    --g_ConversionDepth;
    return result;
}

void DeliverQueuedMessages(MessageQueue& queue)
{
    // mono_domain_get answers for the calling thread, so delivery has to run on the thread that
    // runs the scripts for this to record their domain.
    g_ScriptDomain.store(mono_domain_get());
    MutexLock hold(queue.mutex);
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        const QueuedMessage& message = queue.messages[i];
        Transform* found = FindGameObjectByPath(message.objectName.GetText());
        if (!found)
        {
            // Reported and dropped: the list is cleared after the loop whatever happened, so a
            // message for an object that appears later is not tried again.
            PrintConsole("SendMessage: object %s not found!\n", message.objectName.GetText());
            continue;
        }
        MonoObject* argument = ConvertMessageArgument(message.argument);
        Vantu::GameObject* gameObject = found->GetGameObject();
        if (!gameObject ||
            !SendScriptMessageToGameObject(*gameObject, message.methodName.GetText(), argument))
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n",
                         message.objectName.GetText(), message.methodName.GetText());
    }
    queue.messages.clear();
}

void QueuePlatformCallback(const char* methodName, int32_t argument)
{
    const PlatformCallback entry = {methodName, argument};
    MutexLock hold(g_PlatformCallbacks.mutex);
    g_PlatformCallbacks.entries.push_back(entry);
}

void QueuePlatformCallbackNoArgument(const char* methodName)
{
    QueuePlatformCallback(methodName, kPlatformCallbackNoArgument);
}

void DeliverQueuedPlatformCallback()
{
    MutexLock hold(g_PlatformCallbacks.mutex);
    if (g_PlatformCallbacks.entries.empty())
        return;
    PlatformCallback entry = g_PlatformCallbacks.entries.front();
    if (entry.methodName)
    {
        // The argument goes in by address, as Mono expects for value types. An entry whose
        // argument equals kPlatformCallbackNoArgument is called with no argument list, so that
        // value cannot be delivered as a real argument.
        void* arguments[1] = {&entry.argument};
        CallScriptingMethodByName(GameCenterPlatformClass(), entry.methodName,
                                  entry.argument == kPlatformCallbackNoArgument ? nullptr : arguments);
    }
    g_PlatformCallbacks.entries.pop_front();
}

size_t GetQueuedPlatformCallbackCount()
{
    MutexLock hold(g_PlatformCallbacks.mutex);
    return g_PlatformCallbacks.entries.size();
}

void SetGameCenterDomain(MonoDomain* domain)
{
    g_GameCenterDomain.store(domain);
}

void* AttachThreadUnlessMain(MonoDomain* domain)
{
    // The main thread must keep its attachment, so it gets no token and DetachThreadToken leaves
    // it alone.
    if (CurrentThread::IsMainThread())
        return nullptr;
    AttachCurrentThreadToRuntime(domain ? domain : mono_get_root_domain());
    // Any non-null value: the caller only tests it and hands it back.
    return &g_ScriptDomain;
}

void DetachThreadToken(void* token)
{
    if (token)
        DetachCurrentThreadFromRuntime();
}

void InvokeGameCenterCallback(const char* methodName, int32_t argument)
{
    void* token = AttachThreadUnlessMain(CallbackDomain());
    void* arguments[1] = {&argument};
    CallScriptingMethodByName(GameCenterPlatformClass(), methodName, arguments);
    // Must run on the thread that attached, since the detach acts on the current thread.
    DetachThreadToken(token);
}

void InvokeGameCenterCallbackWithData(const char* methodName, void* data, int32_t argument)
{
    void* token = AttachThreadUnlessMain(CallbackDomain());
    void* arguments[2] = {data, &argument};
    CallScriptingMethodByName(GameCenterPlatformClass(), methodName, arguments);
    DetachThreadToken(token);
}

void InvokeGameCenterCallbackWithArray(const char* methodName, MonoArray* array)
{
    void* token = AttachThreadUnlessMain(CallbackDomain());
    // An array is a reference type, so its pointer goes in directly, where the integer in the
    // functions above goes in by address.
    void* arguments[1] = {array};
    CallScriptingMethodByName(GameCenterPlatformClass(), methodName, arguments);
    DetachThreadToken(token);
}
