#pragma once
// The engine's optional modules as the scripting runtime sees them: one entry per module with
// its class-registration function and its internal-call registration function, in the order the
// modules registered. The seven built-in modules (navigation, animation, 3D physics, terrain, 2D
// physics, audio, UI) are registered the first time the internal calls are, by the function the
// top of the engine installs (it knows every module); nothing calls the class-registration
// functions, which the entries only keep. Main thread only.
typedef void (*ModuleRegistrationFunction)();

struct ModuleEntry
{
    const char* name = nullptr;
    ModuleRegistrationFunction registerClasses = nullptr;
    ModuleRegistrationFunction registerInternalCalls = nullptr;
};

class ModuleRegistry
{
  public:
    static constexpr int kCapacity = 16;

    // Appended; refused (with a log line) when the table is full.
    static void Register(const ModuleEntry& entry);
    // When the table is empty, the built-in modules are registered first; then every entry's
    // internal-call registration runs, in table order.
    static void RegisterModuleInternalCalls();
    static int GetCount();
    static const ModuleEntry& GetEntry(int index);
    // Empties the table (tests and shutdown).
    static void Clear();
    // The function that registers the built-in modules; null installs none.
    static void SetBuiltinModuleRegistration(ModuleRegistrationFunction function);
};

// The engine interface's internal calls, then the modules'; the scripting runtime's start-up
// calls it once.
void RegisterAllEngineInternalCalls();
