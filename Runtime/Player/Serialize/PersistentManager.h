#pragma once
// The persistent manager owns every serialized file the player has open and knows where each
// persistent object lives. A file is named by its path: the path receives a file index the
// first time it is mentioned and keeps it for the life of the process; the file is opened
// lazily when one of its objects is needed and may be closed and opened again without
// changing any instance ID (the Remapper keeps the IDs).
//
// Loading. On the main thread a referenced object that is not in memory is read on demand
// (LoadObject). On the loading thread objects are created and read, their thread-safe
// post-load step runs there, and they wait in the integration queue, outside the instance-ID
// map, until the main thread registers and awakes them: a few per frame within a time budget
// (IntegrateQueuedObjects, only while the loading thread waits in WaitForIntegration), all at
// once (IntegrateAllQueuedObjects), or through an awake queue of the level being activated
// (MoveQueueTo).
//
// Locks, always taken in this order: the main lock (a whole load, including object creation,
// the read and the awake of a main-thread load; it guards the file table, the file-ID maps,
// the paths, the active-file stack and the Remapper), the integration lock (the queue, its
// index, the being-loaded set; the main thread's per-frame integration only try-locks it),
// then the object-registry lock. The memory-file lock guards the set of files opened from
// memory. All are recursive: a load may start another load on the same thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/FileIndexMap.h"
#include "Runtime/Player/Serialize/PoolNodeAllocator.h"
#include "Runtime/Player/Serialize/Remapper.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Serialize/SerializedFile.h"

class LoadProgress;
class ObjectAwakeQueue;

// An object being loaded on the loading thread, waiting for the main thread.
struct QueuedObject
{
    int32_t instanceID;
    // Set as soon as the read creates the object; null when the file could not produce it.
    Object* object;
    // The read and the thread-safe post-load step are done. Written under the integration
    // lock, after the object, so that the main thread sees a finished object once it reads
    // true under that lock.
    bool completed;
    QueuedObject* previous;
    QueuedObject* next;
};

class PersistentManager : public PersistentManagerInterface
{
  public:
    // `blockLimit`: blocks cached per file opened from disk.
    explicit PersistentManager(uint32_t blockLimit);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path names: file index or -1.
    virtual int32_t FindOrAddExternal(const ExternalReference& reference, bool create) = 0;
    virtual int32_t FindOrAddPath(const std::string& path, bool create) = 0;
    virtual std::string GetPathName(int32_t fileIndex) = 0;
    virtual ExternalReference GetExternalReference(int32_t fileIndex) = 0;

    void Lock() override { m_MainMutex.Lock(); }
    void Unlock() override { m_MainMutex.Unlock(); }

    // Paths and files. Redirects and resolving take no lock (start-up, main thread).
    // A non-empty target adds a redirect unless the path has one; an empty one removes it.
    void SetPathRedirect(const std::string& path, const std::string& target);
    // The redirect target, else the absolute path.
    std::string ResolvePath(const std::string& path) const;
    // Opens the file of the index when it is closed and can be opened; null otherwise. Caller
    // holds the main lock.
    SerializedFile* OpenFile(int32_t fileIndex);
    // Registers the path; caller holds the main lock.
    SerializedFile* GetFileForPath(const std::string& path);
    bool IsFileOpen(const std::string& path);
    // A serialized file held in memory blocks of SerializedFile::kMemoryBlockSize bytes (not
    // owned; they must outlive the file), starting `readOffset` bytes into them. It stays open
    // until CloseFile names its path.
    bool OpenFileFromMemory(const std::string& path, uint8_t** blocks, uint32_t readOffset, uint32_t length);
    void CloseFile(const std::string& path);
    // Closes every file opened from disk; their objects load again on demand.
    void CloseUnusedFiles() override;
    bool IsMemoryFile(const std::string& path);

    // Instance IDs.
    int32_t GetInstanceIDForPath(const char* path, int32_t pathID) override;
    int32_t GetClassIDForPath(const char* path, int32_t pathID) override;
    bool GetAllPathIDs(const char* path, dynamic_array<int32_t>& pathIDs) override;
    // The same list with each object's class ID beside it (the same index): the file is found
    // once for the whole list instead of once per object.
    bool GetAllPathIDsWithClassIDs(const char* path, dynamic_array<int32_t>& pathIDs,
                                   dynamic_array<int32_t>& classIDs);
    // Relative to the file whose object is being read or written; caller holds the main lock.
    int32_t FileReferenceToInstanceID(int32_t fileID, int32_t pathID) override;
    FileReference InstanceIDToFileReference(int32_t instanceID) override;
    bool IsObjectLoadable(int32_t instanceID) override;
    void CollectLoadedObjectsOfFile(const std::string& path, std::set<int32_t>& instanceIDs);
    bool ForgetFileObjects(const std::string& path);
    void DetachObjectFromFile(int32_t instanceID, bool destroyInFile) override;
    // After the global managers are loaded: file objects get IDs from 10002 on, run-time
    // objects below -10000.
    void RaiseInstanceIDFloor() override;
    Remapper& GetRemapper() { return m_Remapper; }

    // Loading on the main thread.
    Object* LoadObject(int32_t instanceID) override;
    bool ReloadObjectFromFile(Object& object);
    void IntegrateQueuedObjects(float timeLimit);
    bool HasQueuedObjects();
    void IntegrateAllQueuedObjects();
    // Moves every queued object into the awake queue (entries without object are dropped).
    // The caller holds the main lock, so that no load is writing into an entry.
    void MoveQueueTo(ObjectAwakeQueue& queue);
    void AwakeQueuedObjects(ObjectAwakeQueue& queue);

    // Loading on the loading thread (or any thread but the main one).
    Object* LoadObjectThreaded(int32_t instanceID) override;
    void LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // Path IDs null or count -1: every live object of the file. 0 on success, 1 when the
    // path has no file index or its file cannot be opened. With `preallocate` the objects get
    // consecutive IDs (by path ID) that no map holds: they are not persistent.
    int LoadWholeFileThreaded(const std::string& path, const int32_t* pathIDs, int32_t* instanceIDs,
                              int count, bool preallocate, LoadProgress* progress);
    void WaitForIntegration();

    // The integration queue.
    QueuedObject* AddQueueEntry(int32_t instanceID);
    Object* FindQueuedObject(int32_t instanceID);
    Object* TakeQueuedObject(int32_t instanceID);
    bool IsQueuedOrLoading(int32_t instanceID);
    void ClearPresentInstanceIDs(int32_t* instanceIDs, int count);

  protected:
    // A new file index: an empty file slot and empty file-ID maps.
    void AddFileSlot();

  private:
    struct FileSlot
    {
        SerializedFile* file = nullptr;
        // Owned with the file and freed when it closes: readers copy out of them.
        ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, nullptr};
        bool openFailureReported = false;
    };
    typedef std::pair<const int32_t, QueuedObject*> QueueIndexEntry;
    typedef std::map<int32_t, QueuedObject*, std::less<int32_t>, PoolNodeAllocator<QueueIndexEntry>>
        QueueIndex;

    void CloseFileSlot(int32_t fileIndex);
    void RegisterFileReferences(int32_t fileIndex);
    void DestroyObjectInFile(int32_t instanceID);
    // The common read step: the file is the active one while its object is read.
    void ReadFromFile(int32_t fileIndex, SerializedFile& file, int32_t pathID, int32_t instanceID,
                      bool threaded, bool persistent, Object*& object);
    // Queues, reads and finishes one object on the loading thread.
    void ReadQueued(int32_t fileIndex, SerializedFile& file, int32_t pathID, int32_t instanceID,
                    bool persistent, LoadProgress* progress);
    void MarkCompleted(QueuedObject* entry);
    bool IsBeingLoaded(int32_t instanceID);
    void ClearBeingLoaded();
    // Integration lock held.
    void Unlink(QueuedObject* entry);
    // Wakes a loading thread waiting for the queue to empty.
    void NotifyQueueEmptied();
    // Integration lock held on entry; released on return.
    Object* IntegrateQueuedObject(QueuedObject* entry);

    dynamic_array<FileSlot> m_Files;
    dynamic_array<FileIndexMap> m_ToLocal;  // per file: other file's index -> file ID
    dynamic_array<FileIndexMap> m_ToGlobal; // per file: file ID -> file index
    Remapper m_Remapper;
    dynamic_array<std::pair<std::string, std::string>> m_PathRedirects; // sorted, ASCII case-insensitive
    uint32_t m_BlockLimit;
    dynamic_array<int32_t> m_ActiveFiles; // the top is the file being read
    std::set<std::string> m_MemoryFiles;

    Mutex m_MainMutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryFileMutex;

    std::atomic<bool> m_IntegrationAllowed{false};
    FixedBlockAllocator m_QueuePool;
    FixedBlockAllocator m_IndexPool;
    QueuedObject* m_QueueHead = nullptr;
    QueuedObject* m_QueueTail = nullptr;
    QueueIndex m_QueueIndex;
    std::set<int32_t> m_BeingLoaded;
    // Raised each time the integration queue becomes empty; WaitForIntegration sleeps on it.
    std::mutex m_QueueEmptiedMutex;
    std::condition_variable m_QueueEmptied;
    uint64_t m_QueueEmptiedCount = 0; // guarded by m_QueueEmptiedMutex
};

// True for the built-in resource paths (any case).
bool IsBuiltinResourcePath(const std::string& path);

// The one persistent manager: created at start-up before any content is read, installed as
// the object model's persistent manager, destroyed at shutdown.
void CreatePersistentManager();
void DestroyPersistentManager();
// Only between the two.
PersistentManager& GetPersistentManager();
// The same, or null outside them.
PersistentManager* GetPersistentManagerPtr();
