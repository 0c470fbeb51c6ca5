// Writes the seed corpus of the serialized-file fuzzer into a folder: small content files made
// by our own writer from the engine's classes, in the current layout and the older ones the
// reader accepts, so that mutations start from files that open.
#include <cstdio>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"
#include "Classes/Registration/RegisterClasses.h"

namespace
{
// The global managers that exist, and a game object with a transform.
void AddObjects(SerializedFileWriter& writer, dynamic_array<Object*>& made)
{
    const int32_t classes[] = {ClassID_InputManager,       ClassID_TagManager, ClassID_TimeManager,
                               ClassID_DelayedCallManager, ClassID_GameObject, ClassID_Transform};
    int32_t pathID = 1;
    for (int32_t classID : classes)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        if (classID == ClassID_GameObject)
            object->SetName("Seed");
        if (classID == ClassID_Transform)
            static_cast<Transform*>(object)->SetLocalPosition(Vector3f(1, 2, 3));
        writer.AddObject(pathID++, *object, 0);
        made.push_back(object);
    }
    writer.AddExternal("sharedassets0.assets");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: SerializedFileFuzzCorpus FOLDER\n");
        return 2;
    }
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    InitializeEngineClasses(RegisterAllClasses);

    struct Layout
    {
        const char* name;
        int32_t formatVersion;
        bool bigEndian;
        bool longPathIDs;
    } layouts[] = {
        {"current", 9, false, false}, {"long-ids", 9, false, true}, {"big-endian", 9, true, false},
        {"format8", 8, false, false}, {"format7", 7, false, true},  {"format5", 5, false, false},
    };
    int status = 0;
    dynamic_array<Object*> made;
    for (const Layout& layout : layouts)
    {
        SerializedFileWriteOptions options;
        options.formatVersion = layout.formatVersion;
        options.bigEndian = layout.bigEndian;
        options.longPathIDs = layout.longPathIDs;
        SerializedFileWriter writer(options);
        AddObjects(writer, made);
        if (!writer.WriteToFile(std::string(argv[1]) + "/" + layout.name))
            status = 1;
    }
    SerializedFileWriter empty;
    if (!empty.WriteToFile(std::string(argv[1]) + "/empty"))
        status = 1;

    for (Object* object : made)
        Object::Delete(object);
    made.clear_dealloc();
    CleanupEngineClasses();
    DestroyRuntimeStatics();
    GetProcessAllocator().ThreadCleanup();
    return status;
}
