#include <cstring>

#include "Mono/Serialization/ManagedFieldTestSupport.h"
#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

namespace
{
struct EveryValueFixture : ManagedFieldFixture
{
    // Every value field filled with something recognisable.
    MonoObject* MakeFilled()
    {
        MonoObject* o = NewFixtureInstance("EveryValue");
        SetFieldValue<MonoBoolean>(o, "flag", 1);
        SetFieldValue<int32_t>(o, "number", -5);
        SetFieldValue<double>(o, "precise", 2.5);
        SetFieldValue<float>(o, "ratio", 0.25f);
        SetFieldValue<uint8_t>(o, "small", 7);
        SetStringField(o, "text", "ab");
        float floats[16];
        for (int i = 0; i < 16; ++i)
            floats[i] = float(i);
        for (const char* name : {"position", "point", "tuple", "area", "rotation", "matrix", "box", "tint"})
            mono_field_set_value(o, FixtureField(o, name), floats);
        const uint8_t packed[4] = {1, 2, 3, 4};
        mono_field_set_value(o, FixtureField(o, "packed"), (void*)packed);
        SetFieldValue<int32_t>(o, "mask", 0x30);
        SetFieldValue<uint8_t>(o, "byteEnum", 200);
        SetFieldValue<int32_t>(o, "intEnum", -9);
        return o;
    }
};

// Stream offsets of the fields of EveryValue filled as above (text "ab", null inner label).
const size_t kMatrixOffset = 100;
const size_t kPackedOffset = 204;
const size_t kEveryValueBytes = 244;

struct MappingFunctor : GenerateIDFunctor
{
    int32_t from = 0, to = 0;
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID == from ? to : instanceID;
    }
};
} // namespace

TEST_F(EveryValueFixture, ValuesAreWrittenInFieldOrderWithTheirAlignmentAndReadBack)
{
    MonoObject* source = MakeFilled();
    const std::vector<uint8_t> bytes = Write(source);
    ASSERT_EQ(bytes.size(), kEveryValueBytes);
    // A boolean then an int: 1 byte, 3 zero bytes, 4 bytes; the double follows unaligned.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 8);
    EXPECT_EQ(head, (std::vector<uint8_t>{1, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff}));
    double precise;
    std::memcpy(&precise, &bytes[8], 8);
    EXPECT_EQ(precise, 2.5);
    // The matrix row by row from its column-major memory.
    const int order[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
    {
        float value;
        std::memcpy(&value, &bytes[kMatrixOffset + 4 * i], 4);
        EXPECT_EQ(value, float(order[i])) << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kPackedOffset, bytes.begin() + kPackedOffset + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));

    MonoObject* target = NewFixtureInstance("EveryValue");
    EXPECT_EQ(Read(target, bytes), kEveryValueBytes);
    EXPECT_EQ(Write(target), bytes);
    EXPECT_EQ(GetFieldValue<int32_t>(target, "number"), -5);
    EXPECT_EQ(GetStringField(target, "text"), "ab");
    EXPECT_EQ(GetFieldValue<uint8_t>(target, "byteEnum"), 200);
    EXPECT_EQ(GetFieldValue<int32_t>(target, "intEnum"), -9);
    float matrix[16];
    mono_field_get_value(target, FixtureField(target, "matrix"), matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], float(i));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(EveryValueFixture, NullStringsAndObjectsAreWrittenEmptyAndNestedClassesAreCreated)
{
    MonoObject* source = NewFixtureInstance("EveryValue");
    ASSERT_EQ(GetFieldValue<MonoObject*>(source, "inner"), nullptr);
    const std::vector<uint8_t> bytes = Write(source);
    // Written from a constructed instance, which the field then holds.
    MonoObject* inner = GetFieldValue<MonoObject*>(source, "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(inner)), "Inner");
    EXPECT_EQ(bytes.size(), kEveryValueBytes - 4); // "ab" no longer there

    MonoObject* target = NewFixtureInstance("EveryValue");
    Read(target, bytes);
    EXPECT_NE(GetFieldValue<MonoObject*>(target, "inner"), nullptr);
    // A read string is never null.
    EXPECT_NE(GetFieldValue<MonoString*>(target, "text"), nullptr);
}

TEST_F(EveryValueFixture, ReferencesAreInstanceIDsOrFileReferences)
{
    Object* gameObject = NewGameObject();
    const int32_t inFile = persistentManager.AddFileObject("other", 42, ClassID_GameObject);
    MonoObject* source = MakeFilled();
    SetFieldValue<MonoObject*>(source, "target", GetScriptingWrapper(gameObject));

    std::vector<uint8_t> bytes = Write(source);
    int32_t ids[2];
    std::memcpy(ids, &bytes[kEveryValueBytes - 8], 8);
    EXPECT_EQ(ids[0], gameObject->GetInstanceID());
    EXPECT_EQ(ids[1], 0);
    MonoObject* target = NewFixtureInstance("EveryValue");
    Read(target, bytes);
    EXPECT_EQ(GetFieldValue<MonoObject*>(target, "target"), GetScriptingWrapper(gameObject));

    // Against a file: the other file's (file ID, local ID); read back it loads that object.
    MonoObject* fileWrapper = ScriptingWrapperForInstanceID(inFile);
    ASSERT_NE(fileWrapper, nullptr);
    created.push_back(inFile);
    SetFieldValue<MonoObject*>(source, "target", fileWrapper);
    bytes = Write(source, kReadWriteFromSerializedFile);
    std::memcpy(ids, &bytes[kEveryValueBytes - 8], 8);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 42);
    Read(target, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(GetFieldValue<MonoObject*>(target, "target")), inFile);
}

// A damaged file may name an object of another class than the field's: the field reads as null
// instead of holding an object that its type does not allow.
TEST_F(EveryValueFixture, ReferencesToObjectsOfAnotherClassReadAsNull)
{
    const int32_t text = persistentManager.AddFileObject("other", 43, ClassID_TextAsset);
    ASSERT_NE(ScriptingWrapperForInstanceID(text), nullptr);
    created.push_back(text);
    MonoObject* source = MakeFilled();
    std::vector<uint8_t> bytes = Write(source);
    std::memcpy(&bytes[kEveryValueBytes - 8], &text, 4);
    MonoObject* target = NewFixtureInstance("EveryValue");
    SetFieldValue<MonoObject*>(target, "target", GetScriptingWrapper(NewGameObject()));
    Read(target, bytes);
    EXPECT_EQ(GetFieldValue<MonoObject*>(target, "target"), nullptr);
}

TEST_F(EveryValueFixture, ReferencesReadOnTheLoadingThreadUseTheThreadedLoad)
{
    const int32_t notLoaded = persistentManager.AddFileObject("other", 7, ClassID_GameObject);
    MonoObject* source = MakeFilled();
    std::vector<uint8_t> bytes = Write(source);
    std::memcpy(&bytes[kEveryValueBytes - 8], &notLoaded, 4);
    MonoObject* target = NewFixtureInstance("EveryValue");
    Read(target, bytes, kThreadedLoad);
    EXPECT_EQ(persistentManager.threadedLoadCalls, 1);
    EXPECT_EQ(persistentManager.loadCalls, 0);
    // The fake threaded load finds nothing: the reference reads as null.
    EXPECT_EQ(GetFieldValue<MonoObject*>(target, "target"), nullptr);
}

TEST_F(EveryValueFixture, RemapPassesReferencesWithTheirFlagsAndStoresTheAnswerOnWriteBack)
{
    Object* first = NewGameObject();
    Object* second = NewGameObject();
    MonoObject* instance = MakeFilled();
    SetFieldValue<MonoObject*>(instance, "target", GetScriptingWrapper(first));
    MappingFunctor functor;
    functor.from = first->GetInstanceID();
    functor.to = second->GetInstanceID();
    for (bool writeBack : {false, true})
    {
        RemapPPtrTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        TransferMonoFields(transfer, instance, mono_object_get_class(instance), ScriptCacheOf(instance));
        Object* expected = writeBack ? second : first;
        EXPECT_EQ(GetFieldValue<MonoObject*>(instance, "target"), GetScriptingWrapper(expected)) << writeBack;
    }
    // Only the reference field is visited, with the managed-field flag.
    ASSERT_EQ(functor.seen.size(), 2u);
    EXPECT_EQ(functor.seen[0], std::make_pair(first->GetInstanceID(), 0x800u));
}

TEST_F(EveryValueFixture, TypeTreeDescribesEachFieldAsItsStreamForm)
{
    const TypeTree root = BuildTree(MakeFilled());
    ASSERT_EQ(ChildNames(root).size(), 21u);
    struct Case
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags; // bits that must be set
    } cases[] = {
        {"flag", "UInt8", 1, 0x800 | 0x100 | kAlignBytesFlag},
        {"small", "UInt8", 1, 0x800 | kAlignBytesFlag},
        {"number", "int", 4, 0x800},
        {"precise", "double", 8, 0x800},
        {"text", "string", -1, 0x800},
        {"text.Array", "Array", -1, 0x801 | kAlignBytesFlag},
        {"text.Array.data", "char", 1, 0},
        {"position", "Vector3f", 12, 0x800 | 0x200000},
        {"area", "Rectf", 16, 0x800},
        {"matrix", "Matrix4x4f", 64, 0x800},
        {"matrix.e12", "float", 4, 0},
        {"box.m_Extent", "Vector3f", 12, 0},
        {"tint.a", "float", 4, 0x1},
        {"packed", "ColorRGBA", 4, 0x800},
        {"packed.rgba", "unsigned int", 4, 0x1},
        {"mask.m_Bits", "unsigned int", 4, 0x400001},
        {"byteEnum", "UInt8", 1, 0x800},
        {"intEnum", "int", 4, 0x800},
        {"inner", "Inner", -1, 0x800},
        {"inner.label", "string", -1, 0x800},
        {"innerStruct.i", "int", 4, 0x800},
        {"target", "PPtr<GameObject>", 8, 0x800},
        {"target.m_PathID", "int", 4, 0x1},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeChildByPath(root, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->m_Type, c.type) << c.path;
        EXPECT_EQ(node->m_ByteSize, c.byteSize) << c.path;
        EXPECT_EQ(node->m_MetaFlag & c.metaFlags, c.metaFlags) << c.path;
    }
    EXPECT_EQ(FindTypeTreeChildByPath(root, "area")->m_Version, 2);
    EXPECT_EQ(FindTypeTreeChildByPath(root, "packed")->m_Version, 2);
    EXPECT_EQ(FindTypeTreeChildByPath(root, "mask")->m_Version, 2);
    EXPECT_EQ(ChildNames(*FindTypeTreeChildByPath(root, "matrix")).front(), "e00");
}

TEST_F(ManagedFieldFixture, TypeTreeOfNoInstanceIsEmpty)
{
    const TypeTree root = BuildTree(nullptr);
    EXPECT_TRUE(root.m_Children.empty());
}
