#pragma once
// Mouse and keyboard events on their way from the platform layer to the immediate-mode GUI
// and to scripts, and the process-wide queue that carries them through one frame. Main
// thread only; no locks.
#include <cstdint>
#include <deque>

enum InputEventType : int32_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventRepaint = 7,
    kInputEventIgnore = 11, // no event: the type of a new event
    kInputEventUsed = 12,
};

struct InputEvent
{
    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // The command name is owned: copied with the event, freed with it. Null clears it.
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return commandName; }

    int32_t type = kInputEventIgnore;
    float mousePositionX = 0.0f, mousePositionY = 0.0f;
    float deltaX = 0.0f, deltaY = 0.0f;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;

  private:
    char* commandName = nullptr;
};

class InputEventQueue
{
  public:
    // Appends a copy; an event of type kInputEventIgnore is dropped.
    void Push(const InputEvent& event);
    // Copies the front event out and removes it; false when the queue is empty.
    bool Pop(InputEvent& event);
    int GetCount() const { return int(m_Events.size()); }
    // Null for an index outside the queue.
    const InputEvent* GetAt(int index) const;
    void Clear() { m_Events.clear(); }

  private:
    std::deque<InputEvent> m_Events;
};

// The process's queue: a runtime static, null before the statics are created and after
// they are destroyed.
InputEventQueue* GetInputEventQueue();
