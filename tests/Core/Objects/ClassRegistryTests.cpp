/*
 * Checks the runtime class registry against the static class table and pins down how lookups
 * answer for IDs and names that are not registered. TableDerives recomputes derivation from the
 * table alone, which gives the registry's own answer an independent counterpart. Other tests cover
 * repeated registration, where classes and hooks follow opposite rules, the collection of derived
 * classes, and the refusal to produce abstract or unknown ones. The registry outlives a single
 * test, so a test that replaces hooks has to put them back.
 */
#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/NamedObject.h"

namespace
{
struct ClassRegistryTests : ObjectFixture
{
};

// Climbs the base chain starting at the class itself, so a listed class counts as derived from
// itself. The walk ends when a base has no row, as with the -1 of the root; an unlisted classID
// gives false at once.
bool TableDerives(int32_t classID, int32_t baseClassID)
{
    for (const ClassIDTableEntry* entry = FindClassIDTableEntry(classID); entry;
         entry = FindClassIDTableEntry(entry->baseClassID))
        if (entry->classID == baseClassID)
            return true;
    return false;
}
} // namespace

TEST_F(ClassRegistryTests, EveryTableRowIsRegisteredWithItsNameBaseAndAbstractFlag)
{
    ASSERT_EQ(kClassIDTableSize, 128);
    for (const ClassIDTableEntry& entry : kClassIDTable)
    {
        const ClassRecord* record = Object::LookupClassInfo(entry.classID);
        ASSERT_NE(record, nullptr) << entry.name;
        EXPECT_STREQ(record->name, entry.name);
        EXPECT_EQ(record->isAbstract, entry.isAbstract) << entry.name;
        EXPECT_EQ(Object::StringToClassID(entry.name), entry.classID);
        // The table marks a missing base with -1, but GetSuperClassID reports it as 0.
        EXPECT_EQ(Object::GetSuperClassID(entry.classID), entry.baseClassID == -1 ? 0 : entry.baseClassID);
    }
    EXPECT_EQ(Object::LookupClassInfo(ClassID_Object)->factory, nullptr);
    EXPECT_EQ(Object::LookupClassInfo(ClassID_Object)->base, nullptr);
}

TEST_F(ClassRegistryTests, DerivationMatrixMatchesTheBaseChainsOfTheWholeTable)
{
    // Both loops run one step past each end of the ID range, so -1 and kClassIDCount are tested
    // along with the gaps inside it.
    for (int32_t i = -1; i <= kClassIDCount; ++i)
        for (int32_t j = -1; j <= kClassIDCount; ++j)
        {
            bool expected = FindClassIDTableEntry(i) && FindClassIDTableEntry(j) && TableDerives(i, j);
            ASSERT_EQ(Object::IsDerivedFrom(i, j), expected) << i << " from " << j;
        }
    EXPECT_TRUE(Object::IsDerivedFrom(ClassID_Transform, ClassID_Component));
    EXPECT_FALSE(Object::IsDerivedFrom(ClassID_Component, ClassID_Transform));
    // Even a comparison with itself is false for an ID that is not registered.
    EXPECT_FALSE(Object::IsDerivedFrom(7, 7));
}

TEST_F(ClassRegistryTests, UnregisteredIDsAndNamesGiveTheSharedEmptyNameAndMinusOne)
{
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    EXPECT_EQ(Object::StringToClassID(std::string("Transform")), 4);
    EXPECT_EQ(Object::StringToClassID("NetworkManager"), -1);
    EXPECT_STREQ(Object::ClassIDToString(7), "");
    // This compares pointers, not text: unknown IDs share one empty string.
    EXPECT_EQ(Object::ClassIDToString(7), Object::ClassIDToString(999));
    EXPECT_EQ(Object::LookupClassInfo(7), nullptr);
    EXPECT_EQ(Object::GetSuperClassID(7), 0);
}

// For classes the first registration wins. The rejected name must not become searchable either, or
// it would lead to the ID of another class.
TEST_F(ClassRegistryTests, SecondRegisterClassIsIgnoredSilently)
{
    ConsoleCapture console;
    Object::RegisterClass(ClassID_Transform, ClassID_Object, "Imposter", 8, nullptr, true);
    EXPECT_STREQ(Object::ClassIDToString(ClassID_Transform), "Transform");
    EXPECT_EQ(Object::StringToClassID("Imposter"), -1);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(ClassRegistryTests, DuplicateHookRegistrationIsReportedAndLaterHooksWin)
{
    // A lambda passed as a plain function pointer cannot capture, so the counter has to be static.
    static int calls = 0;
    ConsoleCapture console;
    RegisterClassCallbacks(
        ClassID_GameObject, nullptr, [] { ++calls; }, nullptr, nullptr);
    ASSERT_EQ(console.lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(console.lines[0].rfind("ClassID: 1 is already registered. ClassID's have to be unique", 0), 0u);
    CallClassInitializationHooks();
    EXPECT_EQ(calls, 1);
    // Leave the game object's own hooks behind for later tests.
    RegisterClassCallbacks(ClassID_GameObject, nullptr, nullptr, nullptr, nullptr);
    // This must come after the empty registration: the later one wins, so the reverse order would
    // leave the class without hooks.
    RegisterClass_GameObject();
}

TEST_F(ClassRegistryTests, CollectDerivedClassesWalksAscendingWithOptionalConcreteFilter)
{
    dynamic_array<int32_t> all, concrete;
    Object::CollectDerivedClasses(ClassID_Collider2D, all, false);
    Object::CollectDerivedClasses(ClassID_Collider2D, concrete, true);
    // The starting class is part of the result. 53 and 69 appear only here because they are
    // abstract.
    EXPECT_EQ(std::vector<int32_t>(all.begin(), all.end()), (std::vector<int32_t>{53, 58, 60, 61, 68, 69}));
    EXPECT_EQ(std::vector<int32_t>(concrete.begin(), concrete.end()), (std::vector<int32_t>{58, 60, 61, 68}));
}

TEST_F(ClassRegistryTests, ProduceRefusesAbstractAndUnknownClasses)
{
    EXPECT_EQ(Object::Produce(ClassID_LevelGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(ClassID_Object, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}
