#pragma once
// The message registry: message IDs (assigned in name order), per-class handler tables with
// inheritance from base classes, and the class-by-message bit matrix that decides with one bit
// read whether objects of a class receive a message. Classes register their native handlers
// from their initialization hooks; the script component class registers one catch-all handler
// (RegisterAllMessagesCallback) that forwards script messages to the script's method of the
// same name. Main thread only; everything is written during start-up.
//
// Start-up order: CreateMessageHandler (after InitializeAllClasses, before the class
// initialization hooks), registrations, BuildMessageTables (after the post-initialization
// hooks; later registrations are not taken into account). Shutdown: DestroyMessageHandler
// (the GameObject class's clean-up hook), then FreeMessageIdentifierList.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

typedef void (*MessageHandlerFunction)(Object* receiver, int32_t messageID, MessageData& data);
// Asked with empty data whether the catch-all handler would really handle the message for
// this object (a script component answers whether its script has such a method).
typedef bool (*CanHandleMessageFunction)(Object* receiver, int32_t messageID, MessageData& data);

// The handlers of one class.
struct MessageForwarder
{
    MessageForwarder() : handlers(kMemNewDelete), parameterTypes(kMemNewDelete) {}

    // Indexed by message ID; null where the class has no handler.
    dynamic_array<MessageHandlerFunction> handlers;
    // Indexed by message ID: the type the class declared for its handler (0: not declared).
    dynamic_array<int32_t> parameterTypes;
    MessageHandlerFunction catchAllHandler = nullptr;
    CanHandleMessageFunction canHandle = nullptr;

    // The class's own handler for the message, else its catch-all handler, else null.
    MessageHandlerFunction GetHandler(int32_t messageID) const;
    bool HasOwnHandler(int32_t messageID) const;
};

class MessageHandler
{
  public:
    MessageHandler();

    // The matrix bit: false for class or message IDs outside the tables, and before
    // BuildMessageTables.
    bool HasMessageCallback(int32_t classID, int32_t messageID) const;
    // Switches the matrix bit off, or back on where the class has a handler for the message;
    // nothing for IDs outside the tables. Lets a caller silence a class's handler for a while
    // without a check in the handler itself.
    void SetMessageCallbackEnabled(int32_t classID, int32_t messageID, bool enabled);
    // Delivers to one object of class classID whose bit is set.
    void HandleMessage(Object* receiver, int32_t classID, int32_t messageID, MessageData& data) const;
    // True when the class has a handler of its own for the message, or a catch-all handler
    // that the can-handle check confirms for this receiver (messages with option 1 only).
    bool WillHandleMessage(Object* receiver, int32_t classID, int32_t messageID) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // Null for IDs outside 0 .. count - 1.
    const MessageIdentifier* GetMessageForID(int32_t messageID) const;
    const char* MessageIDToName(int32_t messageID) const;
    int32_t MessageIDToParameterType(int32_t messageID) const;
    // -1 when no message has that name.
    int32_t MessageNameToID(const std::string& name) const;

  private:
    friend void CreateMessageHandler();
    friend void BuildMessageTables();

    void AssignMessages(const dynamic_array<MessageIdentifier*>& byName);
    void BuildMatrix(dynamic_array<MessageForwarder>& forwarders);

    dynamic_array<uint32_t> m_SupportedMessages;
    dynamic_array<MessageForwarder> m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    dynamic_array<MessageIdentifier> m_Messages;
    std::map<std::string, int32_t> m_NameToID;
};

// Null before CreateMessageHandler and after DestroyMessageHandler.
MessageHandler* GetMessageHandlerPtr();
// The registry; callers run after CreateMessageHandler.
MessageHandler& GetMessageHandler();

void CreateMessageHandler();
void BuildMessageTables();
void DestroyMessageHandler();

// Registers a class's handler for one message; the type is the argument type code the
// handler expects (0: not declared). Refused when the class ID is outside the class table or
// the message has no ID.
void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message,
                             MessageHandlerFunction handler, int32_t parameterType);
// Registers a class's catch-all handler: it receives every message with option 1 for which
// the class has no handler of its own.
void RegisterAllMessagesCallback(int32_t classID, MessageHandlerFunction catchAllHandler,
                                 CanHandleMessageFunction canHandle);

// Bits of the supported-message mask a game object keeps, with which senders of frequent
// messages skip whole game objects.
enum SupportedMessageBits : uint32_t
{
    kSupportsTransformChanged = 0x8,
    kSupportsVelocityChanged = 0x20,
};
