/*
 * Maps instance IDs to places in serialized files, opens those files on demand and loads objects
 * from them. A direct load reads, registers and awakes an object in one call. A threaded load
 * reads into a queue entry, marks it completed and leaves registering and the final awake to the
 * integration functions. m_MainMutex covers the files, index maps and loading, and
 * m_IntegrationMutex covers the queue; where both are held, the main one is taken first. While a
 * file is read it sits on top of m_ActiveFiles, and file references are resolved relative to it.
 */
#include "Runtime/Player/Serialize/PersistentManager.h"

#include <algorithm>
#include <climits>
#include <new>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/StringHelpers.h"
#include "Runtime/Core/Utilities/LoadProgress.h"
#include "Runtime/Player/Serialize/PathNamePersistentManager.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace
{
constexpr MemoryLabel kPersistentManagerLabel = kMemSerialization;
constexpr uint32_t kDiskBlockSize = 7168;
constexpr uint32_t kPoolChunkSize = 16384;
constexpr int32_t kInstanceIDFloor = 10000;
constexpr int32_t kAwakeLoadedOnMainThread = 1;
constexpr int32_t kAwakeIntegratedFromThread = 3;
// Indexed by resource image kind, so the order must follow that enumeration. OpenFile appends the
// entry to the resolved path: "data/level0" is looked up as "data/level0.resG" for the first one.
const char* const kResourceImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};

PersistentManager* g_PersistentManager = nullptr;

void ReportError(const char* message)
{
    ReportLogMessage(message, 0, "", __LINE__, LogModeError, 0, 0);
}

// Memory comes from the labelled allocator, so the result must go back through
// DeleteSerializedFile and not through delete. Null when the allocation fails.
SerializedFile* NewSerializedFile()
{
    void* memory = MemoryAllocate(sizeof(SerializedFile), 16, kPersistentManagerLabel, 0, __FILE__, __LINE__);
    return memory ? new (memory) SerializedFile() : nullptr;
}

// Accepts null because CloseFileSlot also runs on slots that hold no file.
void DeleteSerializedFile(SerializedFile* file)
{
    if (!file)
        return;
    file->~SerializedFile();
    MemoryFree(file, kPersistentManagerLabel);
}

// Orders redirects without regard to case. The equality tests after each lower_bound use the same
// StrICmp; a different comparison there would miss entries or match wrong ones.
struct RedirectLess
{
    bool operator()(const std::pair<std::string, std::string>& entry, const std::string& path) const
    {
        return StrICmp(entry.first.c_str(), path.c_str()) < 0;
    }
};
} // namespace

// Matches the whole name, ignoring case, so a longer path that merely ends in one of these names
// is not built in. Callers pass the path as it was named, before redirects and before it is made
// absolute.
bool IsBuiltinResourcePath(const std::string& path)
{
    static const char* const kBuiltinPaths[] = {"library/vantu default resources", "library/vantu_web_old",
                                                "library/vantu editor resources"};
    for (const char* builtin : kBuiltinPaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

PersistentManager::PersistentManager(uint32_t blockLimit)
    : m_Files(kPersistentManagerLabel), m_ToLocal(kPersistentManagerLabel),
      m_ToGlobal(kPersistentManagerLabel), m_PathRedirects(kPersistentManagerLabel), m_BlockLimit(blockLimit),
      m_ActiveFiles(kPersistentManagerLabel),
      m_QueuePool("Remapper pool", sizeof(QueuedObject), kPoolChunkSize, kPersistentManagerLabel),
      m_IndexPool("RemapperMap pool", OrderedNodeBlockSize<QueueIndexEntry>(), kPoolChunkSize,
                  kPersistentManagerLabel),
      m_QueueIndex(PoolNodeAllocator<QueueIndexEntry>(&m_IndexPool))
{
    // The instance publishes itself here, so code reached through the global pointer or the
    // interface finds it as soon as the constructor body starts.
    g_PersistentManager = this;
    SetPersistentManagerInterface(this);
    RegisterTypeNameAliases();
}

// By the time this runs the derived class's path tables are already destroyed, so nothing here may
// ask for a path name or look a path up.
PersistentManager::~PersistentManager()
{
    {
        MutexLock lock(m_MainMutex);
        for (size_t i = 0; i < m_Files.size(); ++i)
            CloseFileSlot(int32_t(i));
        // Objects still queued were never registered: nothing else can destroy them.
        MutexLock integration(m_IntegrationMutex);
        // Unlink moves m_QueueHead on, which is what ends this loop. The entry goes back to the
        // pool only after its object has been dealt with.
        while (QueuedObject* entry = m_QueueHead)
        {
            Unlink(entry);
            if (entry->object)
                Object::DestroyAndFree(entry->object);
            m_QueuePool.Deallocate(entry);
        }
        m_QueueIndex.clear();
    }
    ClearTypeNameAliases();
    // The interface and the global pointer are cleared only while they still name this instance,
    // so a manager installed later is left in place.
    if (&GetPersistentManagerInterface() == this)
        SetPersistentManagerInterface(nullptr);
    if (g_PersistentManager == this)
        g_PersistentManager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Paths and files

void PersistentManager::AddFileSlot()
{
    // The three arrays run parallel, indexed by file index, and must grow together. Growing can
    // move their elements, so a FileSlot reference must not be kept across a call that may add a
    // path.
    m_Files.push_back(FileSlot());
    m_ToLocal.push_back(FileIndexMap());
    m_ToGlobal.push_back(FileIndexMap());
}

// Keeps the redirect list sorted for binary search. An empty target removes the entry. A path that
// already has a redirect keeps its first target until that entry is removed.
void PersistentManager::SetPathRedirect(const std::string& path, const std::string& target)
{
    std::pair<std::string, std::string>* found =
        std::lower_bound(m_PathRedirects.begin(), m_PathRedirects.end(), path, RedirectLess());
    // lower_bound yields the first entry not less than the path, so "path is not less than the
    // entry" leaves only equality.
    const bool matches = found != m_PathRedirects.end() && StrICmp(path.c_str(), found->first.c_str()) >= 0;
    // Kept as an index because push_back below may move the storage and leave the found pointer
    // stale.
    const size_t index = size_t(found - m_PathRedirects.begin());
    if (target.empty())
    {
        if (!matches)
            return;
        // Rotation carries the entry to the end, where it can be cut off: removing index 1 from a,
        // b, c gives a, c, b and then a, c. The order of the rest is kept.
        std::rotate(m_PathRedirects.begin() + index, m_PathRedirects.begin() + index + 1,
                    m_PathRedirects.end());
        m_PathRedirects.resize(m_PathRedirects.size() - 1);
        return;
    }
    if (matches || !m_PathRedirects.push_back(std::make_pair(path, target)))
        return;
    // The new entry was appended and is now rotated into its sorted place: a, c, b with index 1
    // becomes a, b, c.
    std::rotate(m_PathRedirects.begin() + index, m_PathRedirects.end() - 1, m_PathRedirects.end());
}

// A redirect target is returned exactly as it was given, with no further redirect and without
// being made absolute. Other paths go through MakeAbsolutePath.
std::string PersistentManager::ResolvePath(const std::string& path) const
{
    const std::pair<std::string, std::string>* found =
        std::lower_bound(m_PathRedirects.begin(), m_PathRedirects.end(), path, RedirectLess());
    if (found != m_PathRedirects.end() && StrICmp(path.c_str(), found->first.c_str()) >= 0)
        return found->second;
    return MakeAbsolutePath(path);
}

// Opens the file on first use and returns the same object afterwards. Null covers an index out of
// range, an empty path name, a missing file and one that fails to open. May add file slots while
// registering the file's references.
SerializedFile* PersistentManager::OpenFile(int32_t fileIndex)
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Files.size())
        return nullptr;
    if (m_Files[fileIndex].file)
        return m_Files[fileIndex].file;
    const std::string path = GetPathName(fileIndex);
    if (path.empty())
        return nullptr;
    // A missing file stays closed and is tried again on the next request.
    const std::string resolved = ResolvePath(path);
    if (!IsRegularFile(resolved))
        return nullptr;
    SerializedFile* file = NewSerializedFile();
    if (!file)
        return nullptr;

    FileSlot& slot = m_Files[fileIndex];
    // The slot owns the file and the images before the open is tried, so a failure is cleaned up
    // by a single CloseFileSlot. An image that has no file on disk stays null.
    slot.file = file;
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        const std::string imagePath = resolved + "." + kResourceImageExtensions[i];
        slot.images[i] =
            IsRegularFile(imagePath) ? new ResourceImage(imagePath, i == kResourceImageStream) : nullptr;
    }
    // Tested on the original name, so a built-in file that is redirected elsewhere still gets its
    // option.
    const uint32_t options = IsBuiltinResourcePath(path) ? uint32_t(kBuiltinResourceFile) : 0u;
    if (!file->OpenFromDisk(resolved, slot.images, kDiskBlockSize, m_BlockLimit, options, 0))
    {
        CloseFileSlot(fileIndex);
        // The header checks themselves are silent; a file that is there but does not open
        // must not look like an empty one. Reported once: it is asked for again on every load.
        if (!m_Files[fileIndex].openFailureReported)
        {
            m_Files[fileIndex].openFailureReported = true;
            ReportError(("The file '" + resolved +
                         "' could not be opened: it is truncated, damaged or not a serialized file.")
                            .c_str());
        }
        return nullptr;
    }
    // The slot reference above must not be used after this call, because new references can grow
    // m_Files.
    RegisterFileReferences(fileIndex);
    return file;
}

// Deletes the file before the images it was opened with. The index maps are not touched here;
// CloseFile and CloseUnusedFiles clear them afterwards. openFailureReported also survives, which
// is what keeps a failing file from being reported again.
void PersistentManager::CloseFileSlot(int32_t fileIndex)
{
    FileSlot& slot = m_Files[fileIndex];
    DeleteSerializedFile(slot.file);
    slot.file = nullptr;
    for (ResourceImage*& image : slot.images)
    {
        delete image;
        image = nullptr;
    }
}

void PersistentManager::RegisterFileReferences(int32_t fileIndex)
{
    // Registering a reference may add file slots: the file is reached through its pointer,
    // the tables through the index.
    SerializedFile* file = m_Files[fileIndex].file;
    const ExternalReferenceList& externals = file->GetExternalReferences();
    // Inside a file, ID 0 is the file itself and ID i + 1 is entry i of its reference list. If
    // file 3 lists two files known globally as 5 and 7, its maps hold 1 for 5, 2 for 7 and 0 for
    // 3.
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const int32_t referenced = FindOrAddExternal(externals[i], true);
        // A reference that gets no index is left out, but the ones after it keep their numbers,
        // since those follow from the position in the list.
        if (referenced == -1)
            continue;
        m_ToLocal[fileIndex].Insert(referenced, int32_t(i + 1));
        m_ToGlobal[fileIndex].Insert(int32_t(i + 1), referenced);
    }
    m_ToLocal[fileIndex].Insert(fileIndex, 0);
    m_ToGlobal[fileIndex].Insert(0, fileIndex);
}

// Expects the caller to hold m_MainMutex. The path receives an index even when no such file
// exists, and an index of -1 makes OpenFile return null.
SerializedFile* PersistentManager::GetFileForPath(const std::string& path)
{
    return OpenFile(FindOrAddPath(path, true));
}

bool PersistentManager::IsFileOpen(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    // Looking up without creating means that asking about an unknown path leaves no slot behind.
    const int32_t fileIndex = FindOrAddPath(path, false);
    return fileIndex != -1 && m_Files[fileIndex].file != nullptr;
}

// Replaces whatever is open under the path with a file read from the given blocks. The file index
// is kept, so instance IDs already assigned to the path now lead to the new content.
bool PersistentManager::OpenFileFromMemory(const std::string& path, uint8_t** blocks, uint32_t readOffset,
                                           uint32_t length)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = FindOrAddPath(path, true);
    if (fileIndex == -1)
        return false;
    // A file already open for the path would be lost with its slot.
    if (m_Files[fileIndex].file)
    {
        CloseFileSlot(fileIndex);
        m_ToLocal[fileIndex].Clear();
        m_ToGlobal[fileIndex].Clear();
    }
    SerializedFile* file = NewSerializedFile();
    if (!file)
        return false;
    m_Files[fileIndex].file = file;
    const uint32_t options = IsBuiltinResourcePath(path) ? (kBuiltinResourceFile | kSerializedFileData)
                                                         : uint32_t(kSerializedFileData);
    // On failure the slot is emptied and the path stays out of m_MemoryFiles, although it keeps
    // its index.
    if (!file->OpenFromMemory(ResolvePath(path), blocks, length, readOffset, options))
    {
        CloseFileSlot(fileIndex);
        return false;
    }
    RegisterFileReferences(fileIndex);
    // The set has a mutex of its own so that IsMemoryFile can answer without waiting for a load
    // that holds m_MainMutex.
    MutexLock memoryFiles(m_MemoryFileMutex);
    m_MemoryFiles.insert(path);
    return true;
}

// Closing drops the open file and its reference maps, but not its index or the instance IDs
// assigned to its objects. A later request for one of them makes OpenFile try the path again.
void PersistentManager::CloseFile(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = FindOrAddPath(path, false);
    if (fileIndex == -1 || !m_Files[fileIndex].file)
        return;
    CloseFileSlot(fileIndex);
    m_ToLocal[fileIndex].Clear();
    m_ToGlobal[fileIndex].Clear();
    MutexLock memoryFiles(m_MemoryFileMutex);
    m_MemoryFiles.erase(path);
}

// Closes files that can be opened again from disk. Memory files stay because OpenFile reads from
// disk only and could not bring them back. A dirty file counts as both kept and dirty: of three
// open disk files with one dirty, two are closed and the message reports 1 and 1.
void PersistentManager::CloseUnusedFiles()
{
    MutexLock lock(m_MainMutex);
    int closed = 0, kept = 0, dirty = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file;
        if (!file)
            continue;
        // A dirty file holds destroyed marks that exist only in memory: reopening it from disk
        // would bring the destroyed objects back.
        if (file->IsDirty())
            ++dirty;
        if (file->IsFromMemory() || file->IsDirty())
        {
            ++kept;
            continue;
        }
        CloseFileSlot(int32_t(i));
        m_ToLocal[i].Clear();
        m_ToGlobal[i].Clear();
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized "
                 "files: %d)\n",
                 closed, kept, dirty);
}

bool PersistentManager::IsMemoryFile(const std::string& path)
{
    MutexLock memoryFiles(m_MemoryFileMutex);
    return m_MemoryFiles.count(path) != 0;
}

// ---------------------------------------------------------------------------------------------
// Instance IDs

int32_t PersistentManager::GetInstanceIDForPath(const char* path, int32_t pathID)
{
    MutexLock lock(m_MainMutex);
    // Neither opens the file nor checks that the object exists; it merely ties an ID to the place.
    // The result is 0 when the path gets no index.
    const int32_t fileIndex = FindOrAddPath(path, true);
    if (fileIndex == -1)
        return 0;
    return m_Remapper.GetOrAssign(ObjectLocation{fileIndex, pathID});
}

// Opens the file if needed and reads the class from its table without loading the object. The
// result is -1 when the file or the object is not available.
int32_t PersistentManager::GetClassIDForPath(const char* path, int32_t pathID)
{
    MutexLock lock(m_MainMutex);
    SerializedFile* file = GetFileForPath(path);
    if (!file || !file->IsAvailable(pathID))
        return -1;
    return file->GetClassID(pathID);
}

bool PersistentManager::GetAllPathIDs(const char* path, dynamic_array<int32_t>& pathIDs)
{
    MutexLock lock(m_MainMutex);
    SerializedFile* file = GetFileForPath(path);
    if (!file)
        return false;
    file->GetAllPathIDs(pathIDs);
    return true;
}

bool PersistentManager::GetAllPathIDsWithClassIDs(const char* path, dynamic_array<int32_t>& pathIDs,
                                                  dynamic_array<int32_t>& classIDs)
{
    MutexLock lock(m_MainMutex);
    SerializedFile* file = GetFileForPath(path);
    if (!file)
        return false;
    // The classes come from the same pass over the file's table as the path IDs (any path IDs
    // the list held before are looked up).
    if (!classIDs.resize(pathIDs.size()))
        return false;
    for (size_t i = 0; i < pathIDs.size(); ++i)
        classIDs[i] = file->GetClassID(pathIDs[i]);
    file->GetAllPathIDs(pathIDs, &classIDs);
    // The two lists are paired by position, so the result counts only when they are equally long.
    return classIDs.size() == pathIDs.size();
}

// Resolves a reference found in the file being read, and so works only while a file is active.
// With file 3 active and its ID 2 standing for global file 7, the pair (2, 40) becomes the
// instance ID of object 40 in file 7. A path ID of 0 gives 0, as does a file ID without a mapping.
int32_t PersistentManager::FileReferenceToInstanceID(int32_t fileID, int32_t pathID)
{
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    const int32_t activeFile = m_ActiveFiles.back();
    // File ID 0 means the active file, so no map is consulted for it.
    int32_t fileIndex = activeFile;
    if (fileID != 0 && !m_ToGlobal[activeFile].Find(fileID, fileIndex))
        return 0;
    return m_Remapper.GetOrAssign(ObjectLocation{fileIndex, pathID});
}

// The inverse of FileReferenceToInstanceID, again relative to the active file. An unknown ID, or a
// call with no active file, yields a default FileReference.
FileReference PersistentManager::InstanceIDToFileReference(int32_t instanceID)
{
    ObjectLocation location;
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper.Lookup(instanceID, location))
        return FileReference();
    const int32_t activeFile = m_ActiveFiles.back();
    int32_t fileID = 0;
    if (!m_ToLocal[activeFile].Find(location.serializedFileIndex, fileID))
    {
        // The active file gains a reference to the object's file.
        SerializedFile* file = m_Files[activeFile].file;
        if (!file)
            return FileReference();
        const size_t before = file->GetExternalReferences().size();
        fileID = file->AddExternal(GetExternalReference(location.serializedFileIndex));
        // A new reference must land at the end of the list: with two entries before, its ID has to
        // be 3. Any other result is refused, because the maps number references by position.
        if (size_t(fileID) != before + 1)
            return FileReference();
        // Both directions are recorded together so that the new ID can also be resolved back.
        m_ToLocal[activeFile].Insert(location.serializedFileIndex, fileID);
        m_ToGlobal[activeFile].Insert(fileID, location.serializedFileIndex);
    }
    return FileReference{fileID, location.pathID};
}

bool PersistentManager::IsObjectLoadable(int32_t instanceID)
{
    MutexLock lock(m_MainMutex);
    // An object in the queue, or one marked as being loaded, is accepted without touching its
    // file. Otherwise the file is opened and its table consulted, but the object itself is not
    // read.
    if (IsQueuedOrLoading(instanceID))
        return true;
    ObjectLocation location;
    if (!m_Remapper.Lookup(instanceID, location))
        return false;
    SerializedFile* file = OpenFile(location.serializedFileIndex);
    if (!file || !file->IsAvailable(location.pathID))
        return false;
    const ClassRecord* record = Object::LookupClassInfo(file->GetClassID(location.pathID));
    return record && !record->isAbstract;
}

void PersistentManager::CollectLoadedObjectsOfFile(const std::string& path, std::set<int32_t>& instanceIDs)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = FindOrAddPath(path, false);
    if (fileIndex != -1)
        m_Remapper.CollectLoaded(fileIndex, instanceIDs);
}

// Drops the instance IDs assigned to the file's objects. The file stays open and the path keeps
// its index. False means that the path was never registered.
bool PersistentManager::ForgetFileObjects(const std::string& path)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = FindOrAddPath(path, false);
    if (fileIndex == -1)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_Remapper.RemoveFile(fileIndex, removed);
    return true;
}

void PersistentManager::DestroyObjectInFile(int32_t instanceID)
{
    ObjectLocation location;
    if (!m_Remapper.Lookup(instanceID, location))
        return;
    if (SerializedFile* file = OpenFile(location.serializedFileIndex))
        file->DestroyObject(location.pathID);
}

void PersistentManager::DetachObjectFromFile(int32_t instanceID, bool destroyInFile)
{
    Object* object = Object::IDToPointer(instanceID);
    // An object that is not persistent has no place in a file to give up. One that is not in
    // memory still goes on, since its file entry and its ID can be removed without it.
    if (object && !object->IsPersistent())
        return;
    MutexLock lock(m_MainMutex);
    // Must come before the ID is removed, because DestroyObjectInFile finds the object through
    // that mapping.
    if (destroyInFile)
        DestroyObjectInFile(instanceID);
    m_Remapper.Remove(instanceID);
    if (object)
        object->SetIsPersistent(false);
}

void PersistentManager::RaiseInstanceIDFloor()
{
    // A highest ID of up to 9999 is raised to 10000; anything from 10000 on is left alone, so the
    // counter never moves down here.
    if (m_Remapper.GetHighestID() <= kInstanceIDFloor - 1)
        m_Remapper.SetHighestID(kInstanceIDFloor);
    EnsureRuntimeIDsBelow10000();
}

// ---------------------------------------------------------------------------------------------
// Loading

void PersistentManager::ReadFromFile(int32_t fileIndex, SerializedFile& file, int32_t pathID,
                                     int32_t instanceID, bool threaded, bool persistent, Object*& object)
{
    // References met during the read are resolved against the top of this stack. It is a stack
    // because reading one object can lead to reading another from a different file; the pop below
    // restores the outer file.
    m_ActiveFiles.push_back(fileIndex);
    file.ReadObject(pathID, instanceID,
                    threaded ? SerializedFile::kReadOnLoadingThread : SerializedFile::kReadOnMainThread,
                    persistent, nullptr, object);
    m_ActiveFiles.resize(m_ActiveFiles.size() - 1);
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    MutexLock lock(m_MainMutex);
    // The queue is asked first because objects waiting there are not registered yet, so
    // IDToPointer would not find them and a second copy would be read.
    if (Object* object = TakeQueuedObject(instanceID))
        return object;
    // Already in memory: reading it again would make a second object under the same ID.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    ObjectLocation location;
    // A file index of -1 marks an ID that is known but has no file behind it.
    if (!m_Remapper.Lookup(instanceID, location) || location.serializedFileIndex == -1)
        return nullptr;
    SerializedFile* file = OpenFile(location.serializedFileIndex);
    if (!file)
        return nullptr;
    Object* object = nullptr;
    ReadFromFile(location.serializedFileIndex, *file, location.pathID, instanceID, false, true, object);
    if (object)
    {
        // Values read from a file are repaired before anything uses them.
        object->CheckConsistency();
        object->AwakeAfterLoad(kAwakeLoadedOnMainThread);
    }
    return object;
}

// Reads the stored state into an object that already exists. LoadObject cannot do this, as it
// returns an object that is in memory without reading.
bool PersistentManager::ReloadObjectFromFile(Object& object)
{
    MutexLock lock(m_MainMutex);
    ObjectLocation location;
    if (!m_Remapper.Lookup(object.GetInstanceID(), location))
    {
        ReportError("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file =
        location.serializedFileIndex == -1 ? nullptr : OpenFile(location.serializedFileIndex);
    if (!file)
    {
        ReportError("Trying to reload asset but can't find object on disk");
        return false;
    }
    // The read gets the existing object through this pointer, where a fresh load passes null.
    Object* slot = &object;
    ReadFromFile(location.serializedFileIndex, *file, location.pathID, object.GetInstanceID(), false, true,
                 slot);
    object.CheckConsistency();
    object.AwakeAfterLoad(kAwakeLoadedOnMainThread);
    return true;
}

// From the moment the flag is set, the main thread may take the entry and give it back to the
// pool. Callers must not touch the entry afterwards.
void PersistentManager::MarkCompleted(QueuedObject* entry)
{
    MutexLock lock(m_IntegrationMutex);
    entry->completed = true;
}

// The order is fixed: queue the entry, read into it, run the threaded awake, then mark it
// completed. An entry whose read produced no object is completed too, since an unfinished head
// stops IntegrateQueuedObjects.
void PersistentManager::ReadQueued(int32_t fileIndex, SerializedFile& file, int32_t pathID,
                                   int32_t instanceID, bool persistent, LoadProgress* progress)
{
    QueuedObject* entry = AddQueueEntry(instanceID);
    if (!entry)
    {
        // Progress moves even though nothing was read, so the total can still be reached.
        if (progress)
            progress->Advance(1);
        return;
    }
    // Straight into the entry: a reference back to this object found while it is read or
    // thread-awoken finds it in the queue instead of reading it again.
    ReadFromFile(fileIndex, file, pathID, instanceID, true, persistent, entry->object);
    if (progress)
        progress->Advance(1);
    if (Object* object = entry->object)
        object->AwakeAfterThreadedLoad();
    MarkCompleted(entry);
}

// Loads a single object on the loading thread. If the ID is queued already, that object is
// returned as it stands, possibly before its read has finished, which lets objects that refer to
// each other load without endless recursion.
Object* PersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    MutexLock lock(m_MainMutex);
    if (Object* object = FindQueuedObject(instanceID))
        return object;
    ObjectLocation location;
    if (!m_Remapper.Lookup(instanceID, location) || location.serializedFileIndex == -1)
        return nullptr;
    SerializedFile* file = OpenFile(location.serializedFileIndex);
    if (!file)
        return nullptr;

    m_ActiveFiles.push_back(location.serializedFileIndex);
    QueuedObject* entry = AddQueueEntry(instanceID);
    {
        MutexLock integration(m_IntegrationMutex);
        // This mark outlives the queue entry. The main thread may integrate the object while a
        // list or whole-file load is still running, and the mark keeps that loop from reading the
        // ID again. The running load clears the set when it ends.
        m_BeingLoaded.insert(instanceID);
    }
    Object* object = nullptr;
    if (entry)
    {
        // IDs from the preallocated range are read as not persistent.
        ReadFromFile(location.serializedFileIndex, *file, location.pathID, instanceID, true,
                     !m_Remapper.IsInPreallocatedRange(instanceID), entry->object);
        object = entry->object;
    }
    m_ActiveFiles.resize(m_ActiveFiles.size() - 1);
    if (entry)
    {
        if (object)
            object->AwakeAfterThreadedLoad();
        MarkCompleted(entry);
    }
    return object;
}

void PersistentManager::LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    MutexLock lock(m_MainMutex);
    dynamic_array<int32_t> wanted(kMemTempAlloc);
    // Works on a copy because ClearPresentInstanceIDs overwrites entries with 0, and the caller's
    // list must stay as it is.
    wanted.assign(instanceIDs, instanceIDs + count);
    ClearPresentInstanceIDs(wanted.data(), count);
    for (int32_t instanceID : wanted)
    {
        ObjectLocation location;
        SerializedFile* file = nullptr;
        // Being loaded is tested inside the loop, not up front, because reading an earlier object
        // may already have pulled this one in. IDs without a location or a file are skipped but
        // still advance the progress.
        if (instanceID != 0 && !IsBeingLoaded(instanceID) && m_Remapper.Lookup(instanceID, location))
            file = OpenFile(location.serializedFileIndex);
        if (!file)
        {
            if (progress)
                progress->Advance(1);
            continue;
        }
        m_ActiveFiles.push_back(location.serializedFileIndex);
        ReadQueued(location.serializedFileIndex, *file, location.pathID, instanceID, true, progress);
        m_ActiveFiles.resize(m_ActiveFiles.size() - 1);
    }
    ClearBeingLoaded();
}

int PersistentManager::LoadWholeFileThreaded(const std::string& path, const int32_t* pathIDs,
                                             int32_t* instanceIDs, int count, bool preallocate,
                                             LoadProgress* progress)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = FindOrAddPath(path, true);
    SerializedFile* file = fileIndex == -1 ? nullptr : OpenFile(fileIndex);
    if (!file)
        return 1;

    dynamic_array<int32_t> allPathIDs(kMemTempAlloc);
    dynamic_array<int32_t> ownInstanceIDs(kMemTempAlloc);
    // A negative count or a missing list means the whole file. The progress total grows only in
    // this case, and any instanceIDs array passed in is not filled.
    if (count < 0 || !pathIDs)
    {
        file->GetAllPathIDs(allPathIDs);
        pathIDs = allPathIDs.data();
        count = int(allPathIDs.size());
        if (progress)
            progress->AddToTotal(float(count));
        instanceIDs = nullptr;
    }
    // With a list of path IDs given, the caller's array receives the instance IDs; without an
    // array a temporary one is used.
    if (!instanceIDs)
    {
        if (!ownInstanceIDs.resize(size_t(count)))
            return 1;
        instanceIDs = ownInstanceIDs.data();
    }

    if (preallocate)
    {
        int32_t highestPathID = 0;
        for (int i = 0; i < count; ++i)
            highestPathID = std::max(highestPathID, pathIDs[i]);
        // IDs are laid out two apart from the current highest. With a highest ID of 100 and a
        // highest path ID of 5, the range runs from 102 to 112 and path ID 3 gets 108. The sums
        // are made in 64 bits, so a range past INT32_MAX is noticed and refused before any ID
        // changes.
        const int64_t begin = int64_t(m_Remapper.GetHighestID()) + 2;
        const int64_t end = begin + 2 * int64_t(highestPathID);
        if (highestPathID > SerializedFile::kMaxPathID || end > INT32_MAX)
        {
            ReportError(("Can't load " + path + ": its path IDs leave no room for instance IDs").c_str());
            return 1;
        }
        m_Remapper.SetHighestID(int32_t(end));
        m_Remapper.SetPreallocatedRange(int32_t(begin), int32_t(end), fileIndex);
        // Path IDs below 0 would land outside the range, on IDs that may be taken.
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = pathIDs[i] < 0 ? 0 : int32_t(begin + 2 * int64_t(pathIDs[i]));
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrAssign(ObjectLocation{fileIndex, pathIDs[i]});
        // Objects already queued or loaded become 0 and are skipped below. The array is changed in
        // place, so a caller that passed one sees 0 at those positions.
        ClearPresentInstanceIDs(instanceIDs, count);
    }

    m_ActiveFiles.push_back(fileIndex);
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == 0 || IsBeingLoaded(instanceIDs[i]))
        {
            if (progress)
                progress->Advance(1);
            continue;
        }
        // Objects under preallocated IDs are read as not persistent, because they are not tied to
        // their place in the file.
        ReadQueued(fileIndex, *file, pathIDs[i], instanceIDs[i], !preallocate, progress);
    }
    m_ActiveFiles.resize(m_ActiveFiles.size() - 1);
    ClearBeingLoaded();
    if (preallocate)
        m_Remapper.ClearPreallocatedRange();
    return 0;
}

// Opens the gate for IntegrateQueuedObjects and blocks until the queue is empty, then closes it
// again. It must not run on the thread that integrates, which would then wait for itself.
void PersistentManager::WaitForIntegration()
{
    {
        MutexLock lock(m_IntegrationMutex);
        m_IntegrationAllowed = true;
    }
    // Woken by the main thread when it takes the last queued object. Waiting on that condition
    // rather than sleeping and looking again at fixed intervals: a timed poll would only delay
    // each load by up to one interval after the queue had emptied, for nothing.
    for (;;)
    {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> count(m_QueueEmptiedMutex);
            // The count is taken before the queue is examined. If the queue empties between that
            // look and the wait, the count already differs and the wait returns at once; taken
            // later, the wake-up could be missed.
            seen = m_QueueEmptiedCount;
        }
        bool empty;
        {
            // The two mutexes are held one after the other, never together. NotifyQueueEmptied
            // runs with m_IntegrationMutex held and takes the count's mutex inside it, so nesting
            // them the other way round could deadlock.
            MutexLock lock(m_IntegrationMutex);
            empty = m_QueueHead == nullptr;
        }
        if (empty)
            break;
        std::unique_lock<std::mutex> count(m_QueueEmptiedMutex);
        // Waking proves only that the queue was empty at some moment, so the loop looks at the
        // head again.
        m_QueueEmptied.wait(count, [&] { return m_QueueEmptiedCount != seen; });
    }
    MutexLock lock(m_IntegrationMutex);
    m_IntegrationAllowed = false;
}

// ---------------------------------------------------------------------------------------------
// The integration queue

QueuedObject* PersistentManager::AddQueueEntry(int32_t instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    void* memory = m_QueuePool.Allocate();
    if (!memory)
        return nullptr;
    // The entry joins the tail with no object and not completed, so it can be found by its ID
    // while the read is still going on. Integration follows the order of queueing.
    QueuedObject* entry = new (memory) QueuedObject{instanceID, nullptr, false, m_QueueTail, nullptr};
    if (m_QueueTail)
        m_QueueTail->next = entry;
    else
        m_QueueHead = entry;
    m_QueueTail = entry;
    // A file's objects are queued in increasing instance-ID order: each goes at the end of the
    // index without a search from its root.
    if (m_QueueIndex.empty() || m_QueueIndex.rbegin()->first < instanceID)
        m_QueueIndex.emplace_hint(m_QueueIndex.end(), instanceID, entry);
    else
        m_QueueIndex[instanceID] = entry;
    return entry;
}

// The count changes under its mutex, so a waiter cannot check it, miss the change and then sleep
// through the notification.
void PersistentManager::NotifyQueueEmptied()
{
    {
        std::lock_guard<std::mutex> count(m_QueueEmptiedMutex);
        ++m_QueueEmptiedCount;
    }
    m_QueueEmptied.notify_all();
}

// Needs m_IntegrationMutex held. Takes the entry out of the list and the index but leaves its
// memory and object to the caller.
void PersistentManager::Unlink(QueuedObject* entry)
{
    if (entry->previous)
        entry->previous->next = entry->next;
    else
        m_QueueHead = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    else
        m_QueueTail = entry->previous;
    if (!m_QueueHead)
        NotifyQueueEmptied();
    // A later load of the same ID may have taken over the index entry.
    QueueIndex::iterator indexed = m_QueueIndex.find(entry->instanceID);
    if (indexed != m_QueueIndex.end() && indexed->second == entry)
        m_QueueIndex.erase(indexed);
}

// Null means either no entry or an entry whose object has not been created yet; IsQueuedOrLoading
// tells these apart.
Object* PersistentManager::FindQueuedObject(int32_t instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    QueueIndex::iterator found = m_QueueIndex.find(instanceID);
    return found == m_QueueIndex.end() ? nullptr : found->second->object;
}

bool PersistentManager::IsQueuedOrLoading(int32_t instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    return m_QueueIndex.count(instanceID) != 0 || m_BeingLoaded.count(instanceID) != 0;
}

bool PersistentManager::IsBeingLoaded(int32_t instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    return m_BeingLoaded.count(instanceID) != 0;
}

void PersistentManager::ClearBeingLoaded()
{
    MutexLock lock(m_IntegrationMutex);
    m_BeingLoaded.clear();
}

// Replaces the IDs of objects that need no loading with 0 and keeps the positions, so the list
// still lines up with its path IDs. The queue must be checked before the registry: integration
// moves an object from one to the other under m_IntegrationMutex, so an object that has left the
// queue is found registered. In the opposite order it could slip past both checks.
void PersistentManager::ClearPresentInstanceIDs(int32_t* instanceIDs, int count)
{
    {
        MutexLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0 && m_QueueIndex.count(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    Object::FilterLoadedIDs(instanceIDs, count);
}

// Entered with m_IntegrationMutex held and the entry already unlinked; it releases that mutex on
// every path. Returns the object the engine knows under the ID, or null when the read produced
// none.
Object* PersistentManager::IntegrateQueuedObject(QueuedObject* entry)
{
    Object* object = entry->object;
    m_QueuePool.Deallocate(entry);
    if (!object)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    // The lookup and the insertion share one registry lock, so no other thread can register the
    // same ID between them.
    LockObjectRegistry();
    Object* present = Object::IDToPointerUnlocked(object->GetInstanceID());
    if (!present)
        Object::SetClassIDAndInsert(object);
    UnlockObjectRegistry();
    // Released before the awake calls, so that they can queue or load objects and the loading
    // thread is not held up by them.
    m_IntegrationMutex.Unlock();
    if (present && present != object)
    {
        // The ID was read again on its own in the meantime: that object is the one the engine
        // knows, this copy was never registered.
        Object::DestroyAndFree(object);
        return present;
    }
    object->CheckConsistency();
    object->AwakeAfterLoad(kAwakeIntegratedFromThread);
    return object;
}

Object* PersistentManager::TakeQueuedObject(int32_t instanceID)
{
    // Locked by hand rather than with MutexLock because IntegrateQueuedObject does the unlocking
    // on the successful path.
    m_IntegrationMutex.Lock();
    QueueIndex::iterator found = m_QueueIndex.find(instanceID);
    if (found == m_QueueIndex.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    QueuedObject* entry = found->second;
    if (!entry->completed)
    {
        ReportError(
            "Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Unlink(entry);
    return IntegrateQueuedObject(entry);
}

// Integrates queued objects in order until the time is used up, the queue is empty or the gate
// closes. TryLock keeps the caller from stalling on the loading thread; the work is simply left
// for the next call.
void PersistentManager::IntegrateQueuedObjects(float timeLimit)
{
    if (!m_IntegrationAllowed || !m_IntegrationMutex.TryLock())
        return;
    // The gate is checked again under the lock, since it may have closed after the first test.
    if (!m_QueueHead || !m_IntegrationAllowed)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = Platform::GetTimeSinceStartup();
    for (;;)
    {
        QueuedObject* entry = m_QueueHead;
        // An unfinished head ends the call even when later entries are ready, so objects are not
        // awoken out of order.
        if (!entry->completed)
        {
            ReportError("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        Unlink(entry);
        IntegrateQueuedObject(entry);
        // IntegrateQueuedObject gave the mutex up, so each round has to take it again.
        if (!m_IntegrationAllowed || !m_IntegrationMutex.TryLock())
            return;
        // Time is checked after an object, so even a limit of 0 integrates one. With a limit of
        // 0.01 and objects of 0.004 seconds each, the third brings the total to 0.012 and ends the
        // call.
        if (!m_QueueHead || Platform::GetTimeSinceStartup() - start > timeLimit)
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

bool PersistentManager::HasQueuedObjects()
{
    MutexLock lock(m_IntegrationMutex);
    return m_QueueHead != nullptr;
}

// Does not look at the completed flags. The caller must hold m_MainMutex, which the loading
// functions keep from queueing an entry until it is completed. Entries without an object are
// dropped.
void PersistentManager::MoveQueueTo(ObjectAwakeQueue& queue)
{
    MutexLock lock(m_IntegrationMutex);
    queue.Reserve(m_QueueIndex.size());
    // The whole queue goes: its nodes are walked once and the index is emptied at the end,
    // instead of unlinking each node and erasing its index entry one by one.
    QueuedObject* entry = m_QueueHead;
    const bool emptied = entry != nullptr;
    m_QueueHead = m_QueueTail = nullptr;
    while (entry)
    {
        // Read before the entry returns to the pool, after which its fields are gone.
        QueuedObject* const next = entry->next;
        if (entry->object)
            queue.Add(*entry->object);
        m_QueuePool.Deallocate(entry);
        entry = next;
    }
    m_QueueIndex.clear();
    if (emptied)
        NotifyQueueEmptied();
}

void PersistentManager::IntegrateAllQueuedObjects()
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    {
        MutexLock lock(m_MainMutex);
        MoveQueueTo(queue);
    }
    // Runs after m_MainMutex is released, so awake code does not hold up other loads. The whole
    // batch is registered before any of it awakes, which lets objects find each other by ID.
    queue.RegisterObjects();
    AwakeQueuedObjects(queue);
}

void PersistentManager::AwakeQueuedObjects(ObjectAwakeQueue& queue)
{
    queue.AwakeFromLoad(kAwakeIntegratedFromThread);
}

// ---------------------------------------------------------------------------------------------
// The one instance

void CreatePersistentManager()
{
    void* memory =
        MemoryAllocate(sizeof(PathNamePersistentManager), 16, kPersistentManagerLabel, 0, __FILE__, __LINE__);
    // The result is not stored here because the constructor sets g_PersistentManager itself. If
    // the allocation fails, that pointer stays null.
    if (memory)
        new (memory) PathNamePersistentManager(2);
}

void DestroyPersistentManager()
{
    // Kept in a local because the destructor clears the global, and the memory still has to be
    // freed afterwards with the label it was allocated under.
    PersistentManager* manager = g_PersistentManager;
    if (!manager)
        return;
    manager->~PersistentManager();
    MemoryFree(manager, kPersistentManagerLabel);
}

// Valid only between creation and destruction, as the pointer is followed without a check.
// GetPersistentManagerPtr returns null outside that time.
PersistentManager& GetPersistentManager()
{
    return *g_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return g_PersistentManager;
}
