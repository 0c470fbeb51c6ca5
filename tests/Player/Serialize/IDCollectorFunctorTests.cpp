#include <gtest/gtest.h>

#include <set>

#include "SerializeTestSupport.h"
#include "Runtime/Player/Serialize/IDCollectorFunctor.h"
#include "Runtime/Player/Serialize/NulTerminatedString.h"

TEST_F(SerializeFixture, CollectionFollowsStrongReferencesOnceEach)
{
    SerializeTestObject* a = MakeTestObject();
    SerializeTestObject* b = MakeTestObject();
    SerializeTestObject* c = MakeTestObject();
    SerializeTestObject* weak = MakeTestObject();
    a->m_Target = PPtr<Object>(b);
    b->m_Target = PPtr<Object>(a);      // a loop
    b->m_Others = {PPtr<Object>(weak)}; // not strong: not followed
    a->m_Others = {PPtr<Object>(c)};
    c->m_Target = PPtr<Object>(c);

    for (SerializeTestObject* start : {a, b})
    {
        std::set<int32_t> ids;
        CollectReferencedInstanceIDs(*start, ids);
        EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    }

    // What the set already holds is not walked again.
    weak->m_Target = PPtr<Object>(c);
    std::set<int32_t> ids{b->GetInstanceID()};
    CollectReferencedInstanceIDs(*a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));

    // References to nothing, and objects that cannot be had, are left out.
    c->m_Target = PPtr<Object>(987654);
    ids.clear();
    CollectReferencedInstanceIDs(*c, ids);
    EXPECT_EQ(ids, std::set<int32_t>{c->GetInstanceID()});
}

TEST_F(SerializeFixture, CollectionLoadsReferencedObjectsFromTheirFiles)
{
    SerializeTestObject* a = MakeTestObject();
    const int32_t inFile = persistentManager.AddFileObject("other", 4, ClassID_TextAsset);
    a->m_Target = PPtr<Object>(inFile);
    std::set<int32_t> ids;
    CollectReferencedInstanceIDs(*a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), inFile}));
    EXPECT_EQ(persistentManager.loadCalls, 1);
    ASSERT_NE(Object::IDToPointer(inFile), nullptr);
    created.push_back(inFile);
}

TEST(NulTerminatedString, ReadsUpToTheZeroByteOrTheEndOfTheRange)
{
    const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    struct Case
    {
        uint64_t position, end;
        const char* expected;
        uint64_t after;
    } cases[] = {
        {0, 5, "ab", 3}, // stops at the zero byte and steps over it
        {3, 5, "cd", 6}, // no zero byte: the whole range, then one past its end
        {2, 5, "", 3},   // an empty string
        {0, 1, "a", 2},  // the range ends before the zero byte
        {5, 5, "", 6},   // nothing left
    };
    for (const Case& test : cases)
    {
        std::string out = ">";
        uint64_t position = test.position;
        EXPECT_TRUE(ReadNulTerminatedString(out, bytes, position, test.end));
        EXPECT_EQ(out, std::string(">") + test.expected) << test.position << " " << test.end;
        EXPECT_EQ(position, test.after) << test.position << " " << test.end;
    }
}
