#pragma once
// Engine messages: a named event that engine code sends to a game object and that every
// component whose class handles it receives, synchronously. Each message is one static
// MessageIdentifier; its ID is assigned by the message registry at start-up (name order), and
// stays -1 until then. MessageData carries the argument.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"

// What MessageData::data carries. Any class ID (1 GameObject, 2 Component, 43 Mesh, ...) means
// a pointer to an object of that class or of a class derived from it.
enum MessageArgumentType : int32_t
{
    kNoArgument = 0,
    kIntArgument = 100000,
    kBoolArgument = 100001,
    kFloatArgument = 100002,
    // The script argument is handed to scripts unchanged.
    kScriptObjectArgument = 100003,
    kCollisionArgument = 100004,
    // A pointer to a velocity (three floats).
    kVelocityArgument = 100005,
    // A pointer to root-motion data the receiver may mark as handled.
    kRootMotionArgument = 100006,
    kCollision2DArgument = 100007,
};

enum MessageOptions : uint32_t
{
    kNoMessageOptions = 0,
    // Also offered to catch-all handlers (script components).
    kSendToScripts = 1,
    // Gets no message ID in this system and cannot be sent.
    kMessageHasNoID = 2,
    // The scripting host skips disabled script components.
    kDontSendToDisabledScripts = 4,
};

struct MessageIdentifier
{
    // Appends the record to the process-wide list (a static record: from program start).
    MessageIdentifier(const char* name, uint32_t options, int32_t parameterType,
                      const char* scriptParameterTypeName = nullptr);
    // Copies (the registry keeps its own) are not on the list.
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;
    // A record that goes away leaves the list, so the registry never reads a dead one.
    ~MessageIdentifier();

    const char* messageName;
    // The managed type under which scripts receive the argument, or null.
    const char* scriptParameterTypeName;
    int32_t messageID;
    int32_t parameterType;
    uint32_t options;
};

// The argument of one send. Empty data is all zero. On 64-bit, data holds a full pointer.
struct MessageData
{
    int32_t type = kNoArgument;
    intptr_t data = 0;
    ScriptingObjectPtr scriptArgument = nullptr;

    MessageData() = default;

    static MessageData Int(int32_t value) { return Make(kIntArgument, intptr_t(value)); }
    static MessageData Bool(bool value) { return Make(kBoolArgument, value ? 1 : 0); }
    static MessageData Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return Make(kFloatArgument, intptr_t(bits));
    }
    // type: a class ID or one of the pointer types above.
    static MessageData Pointer(const void* pointer, int32_t type)
    {
        return Make(type, reinterpret_cast<intptr_t>(pointer));
    }

    int32_t GetInt() const { return int32_t(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        uint32_t bits = uint32_t(data);
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template <class T> T* GetPointer() const { return reinterpret_cast<T*>(data); }

  private:
    static MessageData Make(int32_t type, intptr_t data)
    {
        MessageData result;
        result.type = type;
        result.data = data;
        return result;
    }
};

// The process-wide list of message identifiers in registration order (created on first use).
// Freed at shutdown, after every object is gone.
int GetRegisteredMessageIdentifierCount();
MessageIdentifier* GetRegisteredMessageIdentifier(int index);
void FreeMessageIdentifierList();
