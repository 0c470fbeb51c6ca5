#include "Runtime/Mono/MonoManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ScriptAssetInterface.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/Liveness/RuntimeAdditions.h"
#include "Runtime/Mono/ScriptLogLocation.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

MonoManager::MonoManager(MemoryLabel label) : ScriptingManager(label, *this, new ScriptingMethodFactory_Mono)
{
    m_CommonClasses = CommonScriptingClasses();
    SetLogPreprocessHook(&PreprocessScriptLogMessage);
}

MonoManager::~MonoManager()
{
    SetLogPreprocessHook(nullptr);
    m_ClassVTables.clear();
}

void MonoManager::AwakeAfterLoad(int32_t awakeMode)
{
    // One manager owns the loaded assemblies. A second one read from content (another file, or
    // a level) is refused as any duplicate manager is: reloading from it would replace the
    // scripts under the running game, and it would reload inside the loading integration.
    GameManager* current = GlobalManagerTable::GetSlot(kMonoManagerSlot);
    if (current && current != this)
    {
        ReportLogMessage("Multiple managers are loaded of type: MonoManager", 0, "", __LINE__, LogModeError, 0,
                         0);
        return;
    }
    ReloadAssembly();
}

int MonoManager::ReloadAssembly()
{
    // A manager read or made while no runtime runs (a tool, a test) has nothing to load into.
    if (!IsMonoRuntimeInitialized())
    {
        ErrorString("MonoManager: the scripting runtime is not running; no assembly was loaded");
        m_LastReloadResult = kReloadEngineAssemblyFailed;
        return m_LastReloadResult;
    }
    ReloadState state;
    m_LastReloadResult = BeginReloadAssembly(state);
    if (m_LastReloadResult == kReloadEngineAssemblyFailed)
        return m_LastReloadResult;
    m_LastReloadResult = EndReloadAssembly(state, GetAvailableAssemblies());
    return m_LastReloadResult;
}

MonoManager::AssemblyMask MonoManager::GetAvailableAssemblies() const
{
    AssemblyMask available(m_AssemblyNames.size(), false);
    // Assemblies after the first two are optional: one whose file is not there is not wanted
    // (the scripts that need it report themselves missing). One that is there but cannot be
    // loaded still fails the reload.
    for (size_t i = 0; i < available.size(); ++i)
        available[i] = i == 0 || (i >= 2 && IsRegularFile(GetAssemblyPath(int(i))));
    return available;
}

namespace
{
int32_t ExecutionOrderOf(int32_t instanceID)
{
    Object* behaviour = Object::IDToPointer(instanceID);
    return behaviour ? GetScriptAssetInterface().GetScriptExecutionOrder(*behaviour) : 0;
}

// Drops the managed state of every loaded object: the assemblies that made it go away.
void ReleaseManagedObjects(MonoManager::ReloadState& state)
{
    dynamic_array<int32_t> behaviours(kMemMono);
    Object::CollectObjectIDsOfClass(ClassID_MonoBehaviour, &behaviours, true);
    state.behaviourIDs.assign(behaviours.begin(), behaviours.end());
    std::stable_sort(state.behaviourIDs.begin(), state.behaviourIDs.end(),
                     [](int32_t a, int32_t b)
                     {
                         const int32_t orderA = ExecutionOrderOf(a), orderB = ExecutionOrderOf(b);
                         return orderA != orderB ? orderA < orderB : a < b;
                     });
    // Each behaviour lets go of its instance (which forgets the behaviour), its method table and
    // its script cache: all of them hold the classes and methods of the assemblies going away.
    for (int32_t instanceID : state.behaviourIDs)
    {
        Object* object = ResolveInstanceID(instanceID);
        if (object && object->IsDerivedFrom(ClassID_MonoBehaviour))
            static_cast<MonoBehaviour*>(object)->ReleaseScriptInstance();
    }

    dynamic_array<Object*> objects(kMemMono);
    Object::CollectObjectsOfClass(ClassID_Object, &objects, false);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject())
            object->SetCachedScriptingObject(nullptr);
}
} // namespace

int MonoManager::BeginReloadAssembly(ReloadState& state)
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    PreloadManager& loading = GetLoadingOperationManager();
    loading.WaitForAllAsyncOperationsToComplete();
    loading.Stop();
    state.startTicks = Platform::GetTicks();
    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    ReleaseManagedObjects(state);
    m_CommonClasses = CommonScriptingClasses();
    m_MethodRegistry->Clear();
    m_TypeRegistry->Clear();
    std::fill(m_AssemblyImages.begin(), m_AssemblyImages.end(), nullptr);

    // The runtime has no security or verifier modes to turn off: code access security is gone.
    // Sockets are not restricted by a policy server either.
    SetSocketSecurityEnabled(false);
    AssemblyMask engineOnly(2, false);
    engineOnly[0] = true;
    const int failed = LoadAssemblies(engineOnly);
    mono_gc_collect(mono_gc_max_generation());
    // An empty list loads nothing and fails nothing: the reload goes on with every table empty.
    if (failed)
    {
        for (size_t i = 0; i < 2 && i < m_AssemblyImages.size(); ++i)
            m_AssemblyImages[i] = nullptr;
        m_ClassIDToClass.clear();
        m_ClassToClassID.clear();
        m_ClassVTables.clear();
        m_CommonClasses = CommonScriptingClasses();
        return kReloadEngineAssemblyFailed;
    }
    return kReloadSucceeded;
}

int MonoManager::EndReloadAssembly(const ReloadState& state, const AssemblyMask& available)
{
    const int result = LoadAssemblies(available);
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    if (Object::CollectObjectIDsOfClass(ClassID_MonoBehaviour, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::CollectObjectIDsOfClass(ClassID_MonoScript, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    const double seconds =
        double(Platform::GetTicks() - state.startTicks) / double(Platform::GetTicksPerSecond());
    PrintConsole("- Completed reload, in %6.3f seconds\n", double(float(seconds)));
    return result;
}

namespace
{
// The image of the assembly at path, read and checked but not yet loaded, or null (console
// lines as the loader reports them); absolute is the path the runtime knows it by.
MonoImage* OpenAssemblyImage(const std::string& path, std::string& absolute)
{
    absolute = MakeAbsolutePath(path);
    std::string bytes;
    if (!ReadWholeFile(bytes, absolute))
    {
        // Never handed to the runtime, whose loader would block on a FIFO.
        struct stat status;
        if (stat(absolute.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            ErrorString(FormatString("The assembly %s is not a regular file", path.c_str()).c_str());
        return nullptr;
    }
    // The runtime trusts the structure of what it loads and aborts the process on a damaged
    // file: it only gets images that are well formed.
    std::string damage;
    if (!CheckAssemblyImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), damage))
    {
        PrintConsole("Failed loading assembly %s\n", path.c_str());
        ErrorString(FormatString("The assembly %s is damaged: %s", path.c_str(), damage.c_str()).c_str());
        return nullptr;
    }
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* opened = mono_image_open_from_data_with_name(bytes.data(), uint32_t(bytes.size()), true,
                                                            &status, false, absolute.c_str());
    if (status != MONO_IMAGE_OK || !opened)
    {
        PrintConsole("Failed loading assembly %s\n", path.c_str());
        return nullptr;
    }
    return opened;
}

// Loads an image that OpenAssemblyImage opened into the domain; its loaded image, or null.
MonoImage* LoadOpenedAssembly(MonoImage* opened, const std::string& path, const std::string& absolute)
{
    PrintConsole("Loading %s into Vantu Child Domain\n", absolute.c_str());
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = mono_assembly_load_from_full(opened, absolute.c_str(), &status, false);
    if (!assembly)
    {
        mono_image_close(opened);
        PrintConsole("Failed loading assembly '%s'\n", path.c_str());
        return nullptr;
    }
    MonoImage* image = mono_assembly_get_image(assembly);
    mono_image_close(opened);
    return image;
}

// The names of the assemblies the image references, as its metadata gives them.
std::vector<std::string> ReferencedAssemblyNames(MonoImage* image)
{
    std::vector<std::string> names;
    const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_ASSEMBLYREF);
    const int rows = table ? mono_table_info_get_rows(table) : 0;
    for (int row = 0; row < rows; ++row)
    {
        uint32_t columns[MONO_ASSEMBLYREF_SIZE];
        mono_metadata_decode_row(table, row, columns, MONO_ASSEMBLYREF_SIZE);
        if (const char* name = mono_metadata_string_heap(image, columns[MONO_ASSEMBLYREF_NAME]))
            names.push_back(name);
    }
    return names;
}

// Another assembly in the engine's place (a script assembly copied over it) would load, leave
// every engine class missing and run no script; a copy of the engine in a script assembly's
// place would hide the game's scripts. Either is refused, so that start-up ends.
bool IsAssemblyInItsPlace(MonoImage* engine, int index, MonoImage* image, const std::string& path)
{
    if (index == 0)
    {
        if (mono_class_from_name(image, "VantuEngine", "MonoBehaviour") &&
            mono_class_from_name(image, "VantuEngine", "Object"))
            return true;
        ErrorString(
            FormatString("The engine assembly %s does not hold the engine's classes "
                         "(VantuEngine.Object, VantuEngine.MonoBehaviour): it is not the engine's assembly",
                         path.c_str())
                .c_str());
        return false;
    }
    if (index < 2 || !engine ||
        (image != engine && strcmp(mono_image_get_name(image), mono_image_get_name(engine)) != 0))
        return true;
    ErrorString(
        FormatString("The script assembly %s is the engine's assembly, not the scripts' own", path.c_str())
            .c_str());
    return false;
}
} // namespace

int MonoManager::LoadAssemblies(const AssemblyMask& wanted)
{
    bool failed = false;
    bool engineTouched = false;
    const size_t count = std::min(m_AssemblyNames.size(), wanted.size());
    // Per listed assembly: 0 not reached yet, 1 being loaded, 2 done.
    std::vector<uint8_t> progress(count, 0);
    std::function<void(size_t)> load = [&](size_t i)
    {
        if (progress[i])
            return;
        progress[i] = 1;
        if (!wanted[i])
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            progress[i] = 2;
            return;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        if (i <= 1 && m_AssemblyImages[i])
        {
            progress[i] = 2;
            return;
        }
        const std::string path = GetAssemblyPath(int(i));
        m_AssemblyImages[i] = nullptr;
        std::string absolute;
        MonoImage* image = OpenAssemblyImage(path, absolute);
        if (image)
        {
            // The runtime loads the assemblies that a native image references itself, from
            // their files and unchecked, as it loads the image: the listed assemblies this one
            // references are loaded (and checked) before it, in the list's order.
            const std::vector<std::string> references = ReferencedAssemblyNames(image);
            for (size_t j = 0; j < count; ++j)
                if (!progress[j] && std::find(references.begin(), references.end(),
                                              m_AssemblyNames[j].substr(0, m_AssemblyNames[j].rfind(".dll"))) !=
                                        references.end())
                    load(j);
            image = LoadOpenedAssembly(image, path, absolute);
        }
        if (i <= 1)
            engineTouched = true;
        if (image && !IsAssemblyInItsPlace(GetEngineImage(), int(i), image, path))
            image = nullptr;
        m_AssemblyImages[i] = image;
        if (!image)
        {
            const std::string message = "Loading script assembly \"" + path + "\" failed!";
            ReportLogMessage(message.c_str(), 0, "Runtime/Mono/MonoManager", __LINE__, 68, GetInstanceID(),
                             0);
            failed = true;
        }
        progress[i] = 2;
    };
    for (size_t i = 0; i < count; ++i)
        load(i);
    if (engineTouched && GetEngineImage())
        CallStaticScriptingMethod("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
    return failed ? 1 : 0;
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || size_t(index) >= m_AssemblyNames.size())
        return std::string();
    return JoinPath("Managed", m_AssemblyNames[size_t(index)]);
}

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || size_t(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[size_t(index)];
}

MonoClass* MonoManager::FindClass(const char* name, const char* nameSpace)
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
        if (image)
            if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
                return klass;
    return nullptr;
}

MonoClass* MonoManager::FindClassInAssembly(const char* name, const char* nameSpace, const char* assemblyName)
{
    MonoImage* image = nullptr;
    const int index = GetAssemblyIndexFromAssemblyName(assemblyName ? assemblyName : "");
    if (index >= 0)
    {
        image = GetAssemblyImage(index);
    }
    else
    {
        std::string bare(assemblyName ? assemblyName : "");
        const size_t dll = bare.rfind(".dll");
        if (dll != std::string::npos)
            bare.erase(dll);
        // The runtime parses the text when it makes the name.
        MonoAssemblyName* parsed = mono_assembly_name_new(bare.c_str());
        if (parsed)
        {
            if (MonoAssembly* assembly = mono_assembly_loaded(parsed))
                image = mono_assembly_get_image(assembly);
            mono_assembly_name_free(parsed);
        }
    }
    return image ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    std::vector<std::string>::const_iterator found =
        std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name);
    return found == m_AssemblyNames.end() ? -1 : int(found - m_AssemblyNames.begin());
}

uint32_t MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    std::vector<MonoImage*>::const_iterator found =
        std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return found == m_AssemblyImages.end() ? 0xFFFFFFFFu : uint32_t(found - m_AssemblyImages.begin());
}

MonoClass* MonoManager::GetEngineClass(const char* name, bool optional)
{
    MonoImage* image = GetEngineImage();
    MonoClass* klass = image ? mono_class_from_name(image, "VantuEngine", name) : nullptr;
    if (!klass && !optional)
        ErrorString(
            FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name)
                .c_str());
    return klass;
}

// The type registry's lookup ignores the assembly name: the core library first, then the loaded
// assemblies in their order.
MonoClass* MonoManager::FindClassForTypeRegistry(const char* /*assembly*/, const char* nameSpace,
                                                 const char* name)
{
    return FindClass(name, nameSpace);
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    m_ClassVTables.assign(m_ClassIDToClass.size(), nullptr);
    for (size_t i = 0; i < m_ClassIDToClass.size(); ++i)
        if (m_ClassIDToClass[i])
            m_ClassVTables[i] = mono_class_vtable(mono_domain_get(), m_ClassIDToClass[i]);
}

MonoVTable* MonoManager::GetClassVTable(int32_t classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassVTables.size())
        return nullptr;
    return m_ClassVTables[size_t(classID)];
}

void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(*this, m_CommonClasses);
    ScriptingMethod* setProjectFolder = m_CommonClasses.stackTraceUtility_SetProjectFolder;
    if (!setProjectFolder)
        return;
    std::string folder = GetCurrentDirectory();
    if (!folder.empty())
        folder += "/";
    if (!CurrentThreadHasRuntimeThreadObject())
    {
        ReportLogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001, 0, 0);
        return;
    }
    void* arguments[] = {NewScriptingString(folder.c_str())};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder->monoMethod, nullptr, arguments, &exception);
    if (exception)
        LogScriptingException(exception, 0, "");
}

MonoManager* GetMonoManager()
{
    return static_cast<MonoManager*>(GlobalManagerTable::GetSlot(kMonoManagerSlot));
}

MonoManager* GetMonoManagerIfExists()
{
    return GetMonoManager();
}

void PostprocessStacktrace(const char* trace, std::string& output)
{
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingMethod* method =
        manager ? manager->GetCommonClasses().stackTraceUtility_PostprocessStacktrace : nullptr;
    if (!method)
        return;
    if (!CurrentThreadHasRuntimeThreadObject())
    {
        ReportLogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001, 0, 0);
        return;
    }
    mono_bool strip = true;
    void* arguments[] = {NewScriptingString(trace), &strip};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method->monoMethod, nullptr, arguments, &exception);
    if (exception)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result));
}

MonoMethod* FindEngineMethod(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager)
        return nullptr;
    static const char* const kNamespaces[] = {"VantuEngine", "VantuEditor", "VantuEditorInternal"};
    for (const char* nameSpace : kNamespaces)
        if (MonoClass* klass = manager->FindClass(className, nameSpace))
            return mono_class_get_method_from_name(klass, methodName, -1);
    return nullptr;
}

namespace
{
void RegisterMonoManagerClass()
{
    if (!Object::LookupClassInfo(ClassID_GlobalGameManager))
        RegisterObjectClass<GlobalGameManager>();
    Object::RegisterClass(ClassID_MonoManager, ClassID_GlobalGameManager, "MonoManager", sizeof(MonoManager),
                          &ProduceObjectOfClass<MonoManager>, false);
    // With the class: a build (or test) that stands another class in for it keeps that
    // class's transfer.
    RegisterObjectTransfers<MonoManager>();
}
} // namespace

void RegisterClass_MonoManager()
{
    RegisterClassCallbacks(ClassID_MonoManager, &RegisterMonoManagerClass, nullptr, nullptr, nullptr);
}
