#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/ConstantString.h"

namespace
{
struct NamedObjectTests : ObjectFixture
{
    NamedObject* MakeNamed() { return static_cast<NamedObject*>(Make(ClassID_Mesh)); }
};
} // namespace

TEST_F(NamedObjectTests, NameStartsEmptyAndTheSameNameIsNotCopiedAgain)
{
    NamedObject* object = MakeNamed();
    EXPECT_STREQ(object->GetName(), "");
    object->SetName("Cube");
    const char* stored = object->GetName();
    object->SetName("Cube");
    EXPECT_EQ(object->GetName(), stored);
    object->SetName(object->GetName() + 1); // a part of the current name
    EXPECT_STREQ(object->GetName(), "ube");
    object->SetName("");
    EXPECT_STREQ(object->GetName(), "");
    // A common name is the table's own text, not a copy.
    object->SetName("TextMesh");
    EXPECT_EQ(object->GetName(), FindCommonString("TextMesh"));
}

TEST_F(NamedObjectTests, TransferCarriesTheNameAsOneStringField)
{
    NamedObject* object = MakeNamed();
    object->SetName("Cube");

    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    object->Transfer(typeTree);
    ASSERT_EQ(typeTree.fields.size(), 1u);
    EXPECT_EQ(typeTree.fields[0].name, "m_Name");
    EXPECT_EQ(typeTree.fields[0].type, "string");
    EXPECT_EQ(typeTree.fields[0].metaFlags, 1u);

    RecordingTransfer write(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    object->Transfer(write);
    EXPECT_EQ(write.strings, std::vector<std::string>{"Cube"});

    NamedObject* read = MakeNamed();
    RecordingTransfer reader(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
    reader.strings = {"Cube"};
    read->Transfer(reader);
    EXPECT_STREQ(read->GetName(), "Cube");

    RecordingTransfer remap(RecordingTransfer::kRemap, 0);
    object->Transfer(remap);
    EXPECT_TRUE(remap.fields.empty());
}

TEST_F(NamedObjectTests, ManagersAnswerTheirClassNameAndCoreClassesHaveNoFields)
{
    Object* manager = Make(ClassID_TimeManager);
    EXPECT_STREQ(manager->GetName(), "TimeManager");
    manager->SetName("Other");
    EXPECT_STREQ(manager->GetName(), "TimeManager");
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    static_cast<GlobalGameManager*>(manager)->Transfer(typeTree);
    static_cast<EditorExtension*>(Make(ClassID_Transform))->Transfer(typeTree);
    EXPECT_TRUE(typeTree.fields.empty());
}
