/*
 * Checks how arrays and lists in managed fields are written, read back and described, with the
 * EveryArray fixture class as the subject. In the stream an array is an int count followed by its
 * elements, so a null or empty one takes four zero bytes. The tests fill the fields they need and
 * cover the rest with zero counts, which ties the streams to the field order: numbers, numberList,
 * flags and texts come first. Adding, removing or moving a field of EveryArray means changing the
 * count below and the streams built by hand.
 */
#include "Mono/Serialization/ManagedFieldTestSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// EveryArray with every field null writes ten empty arrays.
const int kEveryArrayFields = 10;

StreamBuilder EmptyArrays(int count)
{
    StreamBuilder stream;
    for (int i = 0; i < count; ++i)
        stream.Int(0);
    return stream;
}

// _items is the list's backing array and can be longer than the list; the number of elements in
// use is in _size.
MonoArray* ListItems(MonoObject* list)
{
    return GetFieldValue<MonoArray*>(list, "_items");
}
} // namespace

TEST_F(ManagedFieldFixture, NullArraysAndListsAreWrittenEmptyAndLeftNull)
{
    MonoObject* instance = NewFixtureInstance("EveryArray");
    EXPECT_EQ(Write(instance), EmptyArrays(kEveryArrayFields).bytes);
    // Read after the write, to show that writing a null array does not create one in the instance.
    EXPECT_EQ(GetFieldValue<MonoObject*>(instance, "numbers"), nullptr);
    EXPECT_EQ(GetFieldValue<MonoObject*>(instance, "numberList"), nullptr);
}

TEST_F(ManagedFieldFixture, ArraysKeepTheirObjectWhenTheCountMatches)
{
    // The stream read below holds two elements. Five existing elements force a new array, two are
    // overwritten in the same array, and an empty before stands for a null field, which gets a new
    // array.
    struct Case
    {
        std::vector<int32_t> before;
        bool sameArray;
    } cases[] = {{{9, 9, 9, 9, 9}, false}, {{9, 9}, true}, {{}, false}};
    for (const Case& c : cases)
    {
        MonoObject* instance = NewFixtureInstance("EveryArray");
        MonoArray* before = c.before.empty() ? nullptr : NewIntArray(c.before);
        SetFieldValue<MonoArray*>(instance, "numbers", before);
        StreamBuilder stream;
        stream.Int(2).Int(10).Int(20);
        // Zero counts for the other nine fields, 4 * (10 - 1) = 36 bytes, so that the stream
        // covers the whole instance.
        stream.bytes.insert(stream.bytes.end(), 4 * (kEveryArrayFields - 1), 0);
        Read(instance, stream.bytes);
        MonoArray* after = GetFieldValue<MonoArray*>(instance, "numbers");
        EXPECT_EQ(IntArrayValues(after), (std::vector<int32_t>{10, 20}));
        EXPECT_EQ(after == before, c.sameArray) << c.before.size();
    }
}

TEST_F(ManagedFieldFixture, ListsTakeTheReadCountAsTheirSize)
{
    // From size 0 the list needs a larger backing array to take three elements; from size 3 the
    // existing one fits and is kept. The list object itself stays the same in both passes.
    for (int32_t sizeBefore : {0, 3})
    {
        MonoObject* instance = NewFixtureInstance("EveryArray");
        StreamBuilder stream;
        // The first zero is the empty numbers array; the list's count and elements follow it.
        stream.Int(0).Int(sizeBefore);
        for (int32_t i = 0; i < sizeBefore; ++i)
            stream.Int(1);
        stream.bytes.insert(stream.bytes.end(), 4 * (kEveryArrayFields - 2), 0);
        Read(instance, stream.bytes); // a list of sizeBefore elements
        MonoObject* list = GetFieldValue<MonoObject*>(instance, "numberList");
        // The field starts out null, so this first read creates the list, even when the count is
        // 0.
        ASSERT_NE(list, nullptr);
        MonoArray* itemsBefore = ListItems(list);

        StreamBuilder three;
        three.Int(0).Int(3).Int(4).Int(5).Int(6);
        three.bytes.insert(three.bytes.end(), 4 * (kEveryArrayFields - 2), 0);
        Read(instance, three.bytes);
        EXPECT_EQ(GetFieldValue<MonoObject*>(instance, "numberList"), list);
        EXPECT_EQ(GetFieldValue<int32_t>(list, "_size"), 3);
        EXPECT_EQ(IntArrayValues(ListItems(list)), (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(ListItems(list) == itemsBefore, sizeBefore == 3) << sizeBefore;
        // Written back as its size, not its capacity.
        EXPECT_EQ(Write(instance), three.bytes);
    }
}

TEST_F(ManagedFieldFixture, StringAndBooleanArraysAlignPerElementAndAfterTheBytes)
{
    MonoObject* instance = NewFixtureInstance("EveryArray");
    MonoArray* texts = mono_array_new(mono_domain_get(), mono_get_string_class(), 2);
    // References are stored with setref so that the garbage collector learns of them; plain values
    // such as the booleans below use mono_array_set. Element 1 is left null on purpose.
    mono_array_setref(texts, 0, NewScriptingString("a"));
    SetFieldValue<MonoArray*>(instance, "texts", texts);
    MonoArray* flags = mono_array_new(mono_domain_get(), mono_get_boolean_class(), 3);
    // New arrays are zeroed, so setting the middle element alone gives false, true, false.
    mono_array_set(flags, MonoBoolean, 1, 1);
    SetFieldValue<MonoArray*>(instance, "flags", flags);

    // The three booleans share one padding byte after the last of them, while a string is padded
    // on its own. The parts take 4 + 4 + 8 + 12 + 4 bytes, and the six remaining empty arrays add
    // 24, which makes 56.
    StreamBuilder expected;
    expected.Int(0).Int(0);                                   // numbers, numberList
    expected.Int(3).Byte(0).Byte(1).Byte(0).Byte(0);          // flags, padded
    expected.Int(2).Int(1).Byte('a').Byte(0).Byte(0).Byte(0); // "a"
    expected.Int(0);                                          // the null string
    expected.bytes.insert(expected.bytes.end(), 4 * (kEveryArrayFields - 4), 0);
    const std::vector<uint8_t> bytes = Write(instance);
    EXPECT_EQ(bytes, expected.bytes);

    MonoObject* target = NewFixtureInstance("EveryArray");
    Read(target, bytes);
    MonoArray* readTexts = GetFieldValue<MonoArray*>(target, "texts");
    ASSERT_EQ(mono_array_length(readTexts), 2u);
    EXPECT_EQ(ScriptingStringToUTF8(mono_array_get(readTexts, MonoString*, 0)), "a");
    EXPECT_NE(mono_array_get(readTexts, MonoString*, 1), nullptr); // read as ""
    // A null string and an empty one both write a zero length, so the bytes match although element
    // 1 is no longer null.
    EXPECT_EQ(Write(target), bytes);
}

TEST_F(ManagedFieldFixture, ReferenceAndNestedArraysRoundTrip)
{
    Object* gameObject = NewGameObject();
    MonoObject* wrapper = GetScriptingWrapper(gameObject);
    MonoObject* instance = NewFixtureInstance("EveryArray");
    // The element class is taken from the wrapper, so the array's type is sure to accept it.
    MonoClass* gameObjectClass = mono_object_get_class(wrapper);
    MonoArray* targets = mono_array_new(mono_domain_get(), gameObjectClass, 2);
    // Element 0 stays null, which makes the round trip cover a missing reference beside a real
    // one.
    mono_array_setref(targets, 1, wrapper);
    SetFieldValue<MonoArray*>(instance, "targets", targets);
    // A null element of an array of nested classes is created on write.
    MonoArray* inners = mono_array_new(mono_domain_get(), GetFixtureClass("Inner"), 1);
    SetFieldValue<MonoArray*>(instance, "inners", inners);

    const std::vector<uint8_t> bytes = Write(instance);
    // Looks at the source array, not the copy: the write itself has put an object into the null
    // element.
    ASSERT_NE(mono_array_get(inners, MonoObject*, 0), nullptr);
    MonoObject* target = NewFixtureInstance("EveryArray");
    Read(target, bytes);
    MonoArray* readTargets = GetFieldValue<MonoArray*>(target, "targets");
    ASSERT_EQ(mono_array_length(readTargets), 2u);
    EXPECT_EQ(mono_array_get(readTargets, MonoObject*, 0), nullptr);
    // The stream refers to the game object, so reading gives back the very same wrapper. The
    // nested object is stored by its content instead, and the target gets an instance of its own.
    EXPECT_EQ(mono_array_get(readTargets, MonoObject*, 1), wrapper);
    MonoArray* readInners = GetFieldValue<MonoArray*>(target, "inners");
    ASSERT_EQ(mono_array_length(readInners), 1u);
    EXPECT_NE(mono_array_get(readInners, MonoObject*, 0), nullptr);
    EXPECT_EQ(Write(target), bytes);
}

TEST_F(ManagedFieldFixture, CountsTheDataCannotHoldAreCorruptionsNotAllocations)
{
    // Each stream ends right after a count or length that it cannot satisfy. The list's 0x40000000
    // ints would take 2^32 bytes, a size that wraps to 0 in 32 bits. The zeros in front are empty
    // arrays that lead the reader to the field in question.
    struct Case
    {
        const char* what;
        StreamBuilder stream;
    } cases[] = {
        {"int array", StreamBuilder().Int(0x7fffffff)},
        {"negative count", StreamBuilder().Int(-1)},
        {"list", StreamBuilder().Int(0).Int(0x40000000)},
        {"string element", StreamBuilder().Int(0).Int(0).Int(0).Int(1).Int(0x7ffffff0)},
        {"nested array",
         StreamBuilder().Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0x10000000)},
    };
    for (Case& c : cases)
    {
        MonoObject* instance = NewFixtureInstance("EveryArray");
        Read(instance, c.stream.bytes);
        // Take empties the log, so each case has to produce a message of its own.
        EXPECT_FALSE(log.Take().empty()) << c.what;
        for (const char* name : {"numbers", "texts", "inners"})
        {
            MonoArray* array = GetFieldValue<MonoArray*>(instance, name);
            // One element is allowed because the string case has a valid count of 1 in texts; only
            // the length of that string is out of range.
            EXPECT_TRUE(!array || mono_array_length(array) <= 1) << c.what << " " << name;
        }
    }
}

TEST_F(ManagedFieldFixture, ArrayTypeTreesHoldOneDataElement)
{
    // The arrays of this instance are null, so the data nodes have to come from the declared
    // element types and not from actual elements.
    const TypeTree root = BuildTree(NewFixtureInstance("EveryArray"));
    // The type names differ by element: an int array's field node is a "vector", while an array of
    // nested classes carries the class name there and "Generic Mono" on its data node.
    struct Case
    {
        const char* path;
        const char* type;
        uint32_t metaFlags;
    } cases[] = {
        {"numbers", "vector", 0x800},
        {"numbers.Array", "Array", 0},
        {"numbers.Array.size", "int", 0},
        {"numbers.Array.data", "int", 0},
        {"numberList.Array.data", "int", 0},
        {"flags", "vector", 0x900},
        {"flags.Array", "Array", kAlignBytesFlag},
        {"texts.Array.data", "string", 0},
        {"texts.Array.data.Array", "Array", kAlignBytesFlag},
        {"matrices.Array.data", "Matrix4x4f", 0},
        {"targets.Array.data", "PPtr<GameObject>", 0},
        {"inners", "Inner", 0x800},
        {"inners.Array.data", "Generic Mono", 0},
        {"inners.Array.data.label", "string", 0},
        {"innerStructs", "InnerStruct", 0x800},
        {"innerStructs.Array.data.f", "float", 0},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeChildByPath(root, c.path);
        // Stops the test when a path is missing, since the next lines read through the pointer.
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->m_Type, c.type) << c.path;
        // Tests only that the listed bits are set; other bits may be present, and an entry of 0
        // checks nothing about the flags.
        EXPECT_EQ(node->m_MetaFlag & c.metaFlags, c.metaFlags) << c.path;
    }
    EXPECT_EQ(FindTypeTreeChildByPath(root, "numbers.Array")->m_IsArray, 1);
    // The table cannot show that a flag is absent, so that is checked here. Ints already fill
    // multiples of four bytes and need no padding, unlike the booleans in flags.
    EXPECT_EQ(FindTypeTreeChildByPath(root, "numbers.Array")->m_MetaFlag & kAlignBytesFlag, 0u);
}
