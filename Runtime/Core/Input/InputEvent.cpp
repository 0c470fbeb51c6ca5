/*
 * Gives each event its own heap copy of the command name and passes events through a first-in,
 * first-out queue. Copying, assigning and renaming an event go through one helper, and the name is
 * freed under the same memory label it was allocated with. Two hooks create and destroy the queue,
 * so callers must be ready for a null pointer.
 */
#include "Runtime/Core/Input/InputEvent.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
// Null stays null, and a failed allocation also gives null, so a copied event can lack the name
// its source has.
char* CopyName(const char* name)
{
    if (!name)
        return nullptr;
    const size_t length = strlen(name) + 1;
    char* copy = static_cast<char*>(VANTU_MALLOC(kMemInput, length));
    if (copy)
        memcpy(copy, name, length);
    return copy;
}

InputEventQueue* s_Queue = RegisterRuntimeStaticObject<InputEventQueue>(
    nullptr,
    []
    {
        // The object is built in raw memory, so the destroy hook must run the destructor itself
        // before freeing it.
        void* memory = VANTU_MALLOC(kMemInput, sizeof(InputEventQueue));
        s_Queue = memory ? new (memory) InputEventQueue() : nullptr;
    },
    []
    {
        if (!s_Queue)
            return;
        s_Queue->~InputEventQueue();
        MemoryFree(s_Queue, kMemInput);
        s_Queue = nullptr;
    },
    0);
} // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePositionX(other.mousePositionX), mousePositionY(other.mousePositionY),
      deltaX(other.deltaX), deltaY(other.deltaY), button(other.button), modifiers(other.modifiers),
      pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), commandName(CopyName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    char* name = CopyName(other.commandName);
    MemoryFree(commandName, kMemInput);
    type = other.type;
    mousePositionX = other.mousePositionX;
    mousePositionY = other.mousePositionY;
    deltaX = other.deltaX;
    deltaY = other.deltaY;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    MemoryFree(commandName, kMemInput);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old name is freed, so passing this event's own GetCommandName() works.
    char* copy = CopyName(name);
    MemoryFree(commandName, kMemInput);
    commandName = copy;
}

void InputEventQueue::Push(const InputEvent& event)
{
    if (event.type != kInputEventIgnore)
        m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

const InputEvent* InputEventQueue::GetAt(int index) const
{
    if (index < 0 || size_t(index) >= m_Events.size())
        return nullptr;
    // The pointer refers to the queued element itself: later pushes leave it valid, but popping
    // that element or clearing the queue does not.
    return &m_Events[size_t(index)];
}

InputEventQueue* GetInputEventQueue()
{
    return s_Queue;
}
