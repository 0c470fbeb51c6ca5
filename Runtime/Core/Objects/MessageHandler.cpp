/*
 * Turns the static message records and the handlers registered per class into the tables that
 * message delivery reads. CreateMessageHandler gives the records their IDs, registrations then
 * collect in g_Forwarders, and BuildMessageTables fills in inherited handlers and moves the result
 * into the registry with its bit matrix. From then on SendMessage reads one bit and, if it is set,
 * calls the handler. Registration needs the IDs and the matrix needs the registrations, so these
 * steps cannot change places.
 */
#include "Runtime/Core/Objects/MessageHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// The message list: static records, appended from their constructors at program start.
dynamic_array<MessageIdentifier*>* g_MessageIdentifiers = nullptr;

MessageHandler* g_MessageHandler = nullptr;
// Registrations collect here until BuildMessageTables hands them to the registry.
dynamic_array<MessageForwarder>* g_Forwarders = nullptr;

dynamic_array<MessageIdentifier*>& MessageIdentifierList()
{
    // Created on first use because the constructors of static records in other source files may
    // run before this file's own dynamic initialization.
    if (!g_MessageIdentifiers)
        g_MessageIdentifiers = new dynamic_array<MessageIdentifier*>(kMemNewDelete);
    return *g_MessageIdentifiers;
}

bool SameText(const char* a, const char* b)
{
    // A null text equals only another null, and strcmp must not be given one.
    if (!a || !b)
        return a == b;
    return strcmp(a, b) == 0;
}

// The highest registered class ID that derives from Component, computed once: every
// component class gets a forwarder even when only its base registers handlers.
int32_t HighestComponentClassID()
{
    // -2 means not computed yet, -1 that no component class was found. The result is kept for
    // good, so the first call must come after the classes are registered.
    static int32_t highest = -2;
    if (highest == -2)
    {
        highest = -1;
        for (int32_t classID = 0; classID < kClassIDCount; ++classID)
            if (Object::IsDerivedFrom(classID, ClassID_Component))
                highest = classID;
    }
    return highest;
}

int32_t HighestRegisteredClassID()
{
    int32_t highest = -1;
    for (int32_t classID = 0; classID < kClassIDCount; ++classID)
        if (Object::LookupClassInfo(classID))
            highest = classID;
    return highest;
}

void GrowForwarders(size_t count)
{
    if (!g_Forwarders)
        g_Forwarders = new dynamic_array<MessageForwarder>(kMemNewDelete);
    // Only grows. A resize can move the entries, so a forwarder pointer obtained before it must
    // not be used afterwards.
    if (g_Forwarders->size() < count)
        g_Forwarders->resize(count);
}

// Null (and reported) when the registration cannot be taken.
MessageForwarder* ForwarderForRegistration(int32_t classID)
{
    if (classID < 0 || classID >= kClassIDCount)
    {
        ErrorString(
            FormatString("Message callbacks cannot be registered for class ID %d", int(classID)).c_str());
        return nullptr;
    }
    // The table covers the larger of the two IDs: with class ID 4 and a highest component ID of
    // 200 it gets 201 entries.
    GrowForwarders(size_t(std::max(classID, HighestComponentClassID())) + 1);
    return &(*g_Forwarders)[classID];
}

void GrowMessageArrays(MessageForwarder& forwarder, size_t count)
{
    if (forwarder.handlers.size() < count)
        forwarder.handlers.resize(count);
    if (forwarder.parameterTypes.size() < count)
        forwarder.parameterTypes.resize(count);
}

// A handler of a class shadows its bases'; among bases the nearest wins.
void InheritFromAncestors(MessageForwarder& forwarder, int32_t classID)
{
    // Walks from the direct base upwards and stops at ClassID_Object, so handlers registered for
    // that class itself are not inherited.
    for (int32_t base = Object::GetSuperClassID(classID); base > ClassID_Object;
         base = Object::GetSuperClassID(base))
    {
        if (size_t(base) >= g_Forwarders->size())
            continue;
        const MessageForwarder& ancestor = (*g_Forwarders)[base];
        GrowMessageArrays(forwarder, ancestor.handlers.size());
        for (size_t id = 0; id < ancestor.handlers.size(); ++id)
        {
            // Slots already filled are kept, which is what lets the nearest class win. An ancestor
            // may itself have been filled from its bases already; the result is the same, because
            // those bases come next in this walk.
            if (forwarder.handlers[id] || !ancestor.handlers[id])
                continue;
            forwarder.handlers[id] = ancestor.handlers[id];
            forwarder.parameterTypes[id] = ancestor.parameterTypes[id];
        }
        // The two pointers are taken together, so the can-handle check stays paired with the
        // catch-all handler it was registered with.
        if (!forwarder.catchAllHandler)
        {
            forwarder.catchAllHandler = ancestor.catchAllHandler;
            forwarder.canHandle = ancestor.canHandle;
        }
    }
}

bool TestBit(const dynamic_array<uint32_t>& bits, size_t index)
{
    // The upper part of the index picks the 32-bit word, the low five bits the position in it:
    // index 70 is word 2, bit 6.
    return (bits[index >> 5] >> (index & 31)) & 1;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, uint32_t options, int32_t parameterType,
                                     const char* scriptParameterTypeName)
    : messageName(name), scriptParameterTypeName(scriptParameterTypeName), messageID(-1),
      parameterType(parameterType), options(options)
{
    // The list holds the address of the record, so the record must stay in place until its
    // destructor takes it out.
    MessageIdentifierList().push_back(this);
}

MessageIdentifier::~MessageIdentifier()
{
    // Static records can be destroyed after FreeMessageIdentifierList has run; there is then no
    // list to leave.
    if (!g_MessageIdentifiers)
        return;
    MessageIdentifier** found = std::find(g_MessageIdentifiers->begin(), g_MessageIdentifiers->end(), this);
    if (found != g_MessageIdentifiers->end())
        g_MessageIdentifiers->erase(found);
}

int GetRegisteredMessageIdentifierCount()
{
    return g_MessageIdentifiers ? int(g_MessageIdentifiers->size()) : 0;
}

MessageIdentifier* GetRegisteredMessageIdentifier(int index)
{
    if (index < 0 || index >= GetRegisteredMessageIdentifierCount())
        return nullptr;
    return (*g_MessageIdentifiers)[index];
}

void FreeMessageIdentifierList()
{
    delete g_MessageIdentifiers;
    // The null tells record destructors that run later that the list is gone.
    g_MessageIdentifiers = nullptr;
}

MessageHandlerFunction MessageForwarder::GetHandler(int32_t messageID) const
{
    if (messageID >= 0 && size_t(messageID) < handlers.size() && handlers[messageID])
        return handlers[messageID];
    return catchAllHandler;
}

bool MessageForwarder::HasOwnHandler(int32_t messageID) const
{
    // Once BuildMessageTables has run, this also covers handlers copied from base classes, but not
    // the catch-all handler.
    return messageID >= 0 && size_t(messageID) < handlers.size() && handlers[messageID];
}

MessageHandler::MessageHandler()
    : m_SupportedMessages(kMemNewDelete), m_Forwarders(kMemNewDelete), m_Messages(kMemNewDelete)
{
}

bool MessageHandler::HasMessageCallback(int32_t classID, int32_t messageID) const
{
    // As unsigned numbers, negative IDs become very large, so one comparison rejects both ends of
    // the range. Before the tables are built the class count is 0 and the answer is false for
    // every ID.
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return false;
    // One row per message, one column per class: with 300 classes, message 2 and class 10 give bit
    // 610, which is bit 2 of word 19.
    return TestBit(m_SupportedMessages, size_t(messageID) * m_ClassCount + classID);
}

void MessageHandler::SetMessageCallbackEnabled(int32_t classID, int32_t messageID, bool enabled)
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return;
    const MessageForwarder& forwarder = m_Forwarders[classID];
    const bool receives = forwarder.HasOwnHandler(messageID) ||
                          (forwarder.catchAllHandler && (m_Messages[messageID].options & kSendToScripts));
    const size_t bit = size_t(messageID) * m_ClassCount + classID;
    // Enabling a message that the class cannot receive clears the bit, so a set bit has a handler
    // behind it.
    if (enabled && receives)
        m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
    else
        m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
}

void MessageHandler::HandleMessage(Object* receiver, int32_t classID, int32_t messageID,
                                   MessageData& data) const
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount))
        return;
    // Neither the matrix bit nor the message's options are tested here, and a catch-all handler
    // would receive any message without its own handler. Callers check HasMessageCallback first,
    // as SendMessage does.
    if (MessageHandlerFunction handler = m_Forwarders[classID].GetHandler(messageID))
        handler(receiver, messageID, data);
}

bool MessageHandler::WillHandleMessage(Object* receiver, int32_t classID, int32_t messageID) const
{
    // A message switched off with SetMessageCallbackEnabled is refused here, even though its
    // handler is still in the table.
    if (!HasMessageCallback(classID, messageID))
        return false;
    const MessageForwarder& forwarder = m_Forwarders[classID];
    if (forwarder.HasOwnHandler(messageID))
        return true;
    if (!forwarder.catchAllHandler || !(m_Messages[messageID].options & kSendToScripts))
        return false;
    MessageData empty;
    // A catch-all handler registered without a can-handle check counts as not handling the
    // message, although HandleMessage would still call it.
    return forwarder.canHandle && forwarder.canHandle(receiver, messageID, empty);
}

const MessageIdentifier* MessageHandler::GetMessageForID(int32_t messageID) const
{
    if (uint32_t(messageID) >= uint32_t(m_MessageCount))
        return nullptr;
    // Points into the registry's own array, so it is valid only as long as the registry lives and
    // its messages are not assigned again.
    return &m_Messages[messageID];
}

const char* MessageHandler::MessageIDToName(int32_t messageID) const
{
    const MessageIdentifier* message = GetMessageForID(messageID);
    return message ? message->messageName : "";
}

int32_t MessageHandler::MessageIDToParameterType(int32_t messageID) const
{
    const MessageIdentifier* message = GetMessageForID(messageID);
    return message ? message->parameterType : kNoArgument;
}

int32_t MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int32_t>::const_iterator found = m_NameToID.find(name);
    return found == m_NameToID.end() ? -1 : found->second;
}

void MessageHandler::AssignMessages(const dynamic_array<MessageIdentifier*>& byName)
{
    m_Messages.clear();
    m_NameToID.clear();
    for (size_t id = 0; id < byName.size(); ++id)
    {
        // The registry works on its own copies, whose ID equals their index. The static records
        // get their IDs afterwards, in CreateMessageHandler.
        MessageIdentifier copy = *byName[id];
        copy.messageID = int32_t(id);
        m_Messages.push_back(copy);
        m_NameToID[copy.messageName] = int32_t(id);
    }
    m_MessageCount = int(m_Messages.size());
}

void MessageHandler::BuildMatrix(dynamic_array<MessageForwarder>& forwarders)
{
    // Moves the registrations into the registry; the caller must not rely on the contents of its
    // array afterwards.
    m_Forwarders = std::move(forwarders);
    // The class count is the row length of the matrix, so it has to be final before a bit index is
    // computed.
    m_ClassCount = int(m_Forwarders.size());
    const size_t bitCount = size_t(m_MessageCount) * m_ClassCount;
    // Rounds up to whole words: 70 bits need (70 + 31) / 32 = 3 words.
    m_SupportedMessages.resize((bitCount + 31) / 32);
    std::fill(m_SupportedMessages.begin(), m_SupportedMessages.end(), 0u);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_Messages[messageID];
            const bool receives = forwarder.HasOwnHandler(messageID) ||
                                  (forwarder.catchAllHandler && (message.options & kSendToScripts));
            if (!receives)
                continue;
            // A message ID past the end of the array counts as not declared, so a class with only
            // a catch-all handler passes the type check below.
            const int32_t declared =
                size_t(messageID) < forwarder.parameterTypes.size() ? forwarder.parameterTypes[messageID] : 0;
            if (declared != 0 && declared != message.parameterType)
            {
                ErrorString(
                    FormatString("The message: %s in the class with classID: %d uses a parameter type "
                                 "that is different from the message's parameter type: %d != %d.",
                                 message.messageName, classID, int(declared), int(message.parameterType))
                        .c_str());
                // The bit stays clear after a type conflict, so the handler is not called with an
                // argument of a type it does not expect.
                continue;
            }
            const size_t bit = size_t(messageID) * m_ClassCount + classID;
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

MessageHandler* GetMessageHandlerPtr()
{
    return g_MessageHandler;
}

MessageHandler& GetMessageHandler()
{
    return *g_MessageHandler;
}

void CreateMessageHandler()
{
    // Drops an existing registry together with its pending registrations, so a repeated call
    // starts from nothing.
    DestroyMessageHandler();
    g_MessageHandler = new MessageHandler();
    g_Forwarders = new dynamic_array<MessageForwarder>(kMemNewDelete);

    struct NameLess
    {
        // Compares the text, not the pointer. Equal names from different records therefore meet in
        // one entry, and the IDs do not depend on the order in which static constructors ran:
        // "Awake" and "Start" alone would get 0 and 1.
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };
    std::map<const char*, MessageIdentifier*, NameLess> byName;
    dynamic_array<MessageIdentifier*>& list = MessageIdentifierList();
    for (MessageIdentifier* message : list)
    {
        if (message->options & kMessageHasNoID)
            continue;
        std::pair<std::map<const char*, MessageIdentifier*, NameLess>::iterator, bool> inserted =
            byName.insert(std::make_pair(message->messageName, message));
        // insert leaves an existing entry alone. A duplicate that gets past this point is only
        // compared with the stored record and reported on a difference; it still receives the
        // shared ID below.
        if (inserted.second)
            continue;
        // The first definition stays.
        const MessageIdentifier& stored = *inserted.first->second;
        if (stored.parameterType != message->parameterType ||
            !SameText(stored.scriptParameterTypeName, message->scriptParameterTypeName))
            ErrorString((std::string("There are conflicting definitions of the message: ") +
                         message->messageName +
                         ". The parameter of one message has to be the same across all definitions of that "
                         "message.")
                            .c_str());
        if (stored.options != message->options)
            ErrorString((std::string("There are conflicting options of the message: ") + message->messageName)
                            .c_str());
    }

    dynamic_array<MessageIdentifier*> ordered(kMemNewDelete);
    for (const auto& entry : byName)
        ordered.push_back(entry.second);
    // Has to come before the loop below, which reads the IDs back by name.
    g_MessageHandler->AssignMessages(ordered);

    // Writes the ID into every static record, so two records of the same name can both be used to
    // register or send. A record flagged kMessageHasNoID gets -1 even when another record of that
    // name has an ID.
    for (MessageIdentifier* message : list)
        message->messageID = byName.count(message->messageName) && !(message->options & kMessageHasNoID)
                                 ? g_MessageHandler->MessageNameToID(message->messageName)
                                 : -1;
}

void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message,
                             MessageHandlerFunction handler, int32_t parameterType)
{
    // Records start with -1, so a registration made before CreateMessageHandler ends here, as does
    // one for a message flagged to have no ID.
    if (message.messageID < 0)
    {
        ErrorString((std::string("The message ") + message.messageName +
                     " has no message ID: callbacks cannot be registered for it")
                        .c_str());
        return;
    }
    MessageForwarder* forwarder = ForwarderForRegistration(classID);
    if (!forwarder)
        return;
    // Message ID 7 needs arrays of 8 entries. A second registration for the same class and message
    // replaces the first.
    GrowMessageArrays(*forwarder, size_t(message.messageID) + 1);
    forwarder->handlers[message.messageID] = handler;
    forwarder->parameterTypes[message.messageID] = parameterType;
}

void RegisterAllMessagesCallback(int32_t classID, MessageHandlerFunction catchAllHandler,
                                 CanHandleMessageFunction canHandle)
{
    MessageForwarder* forwarder = ForwarderForRegistration(classID);
    if (!forwarder)
        return;
    // One pair per class: registering again replaces both pointers.
    forwarder->catchAllHandler = catchAllHandler;
    forwarder->canHandle = canHandle;
}

void BuildMessageTables()
{
    if (!g_MessageHandler)
        return;
    // Gives each registered class an entry, even one that registered nothing but inherits
    // handlers. With no class registered, -1 is raised to 0 and the table still has one entry.
    GrowForwarders(size_t(std::max(HighestRegisteredClassID(), 0)) + 1);
    dynamic_array<MessageForwarder>& forwarders = *g_Forwarders;
    for (int32_t classID = 0; classID < int32_t(forwarders.size()); ++classID)
        if (Object::LookupClassInfo(classID))
            InheritFromAncestors(forwarders[classID], classID);
    // Must follow the inheritance loop, because the matrix bits are computed from the completed
    // handler arrays.
    g_MessageHandler->BuildMatrix(forwarders);
    forwarders.clear_dealloc();
}

void DestroyMessageHandler()
{
    delete g_MessageHandler;
    g_MessageHandler = nullptr;
    delete g_Forwarders;
    // With both pointers null again, a second call does nothing, which CreateMessageHandler relies
    // on for its first run.
    g_Forwarders = nullptr;
}

void Object::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    const int32_t classID = GetClassID();
    MessageHandler* handler = g_MessageHandler;
    // The message is dropped silently when there is no registry, when its ID is -1, which fails
    // the range check, or when the class's bit is clear.
    if (handler && handler->HasMessageCallback(classID, message.messageID))
        handler->HandleMessage(this, classID, message.messageID, data);
}
