/*
 * Turns JSON from a text, a file or a Json into two flat arrays, nodes and characters, and reads
 * values back out of them. The three entry points feed the same events to SourceTreeBuilder, which
 * writes straight into the tree's arrays, so each entry point empties the tree first and again on
 * failure. Children are written before their container, which leaves the root as the last node;
 * Root() depends on that. Nodes refer to each other and to their strings by index, so the arrays
 * may move while a tree is built. SourceValue holds plain pointers into them and must not outlive
 * the tree's content.
 */
#include "Tools/ContentTool/SourceTree.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/File.h"
#include "Tools/ContentTool/JsonTextEvents.h"

namespace
{
// Room for `extra` more elements, growing by doubling (dynamic_array's own resize reserves
// exactly what it is asked for, which appends would make quadratic).
// A large array that is filled once from start to end pays a page fault for every 4 KB it
// touches; the kernel is asked for large pages over the whole pages it spans (only advice: the
// block stays the memory manager's).
template <class T> void AdviseLargePages(dynamic_array<T>& array)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MB, so only large pages wholly inside the
    // block are named. A block from 3 MB to 9 MB gives 4 MB to 8 MB; one that holds no whole large
    // page gives end <= start and is left alone.
    const uintptr_t start = (uintptr_t(array.data()) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(array.data()) + array.capacity() * sizeof(T)) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

template <class T> bool MakeRoom(dynamic_array<T>& array, size_t extra)
{
    const size_t needed = array.size() + extra;
    if (needed <= array.capacity())
        return true;
    // With 100 of 100 places used, one more element reserves 200; with 10 of 10 used, 50 more
    // reserve 60, as doubling would not be enough.
    return array.reserve(std::max(needed, array.capacity() * 2));
}
} // namespace

// Builds a tree from the parser's events. The children of every open array and object wait on
// one stack; when the container closes they move to the end of the tree's node array as one
// run, so each container's children lie side by side and are found by index.
class SourceTreeBuilder final : public nlohmann::json_sax<Json>
{
  public:
    using Node = SourceTree::Node;

    // `maxNesting` counts the arrays and objects open at the same time. The default sets no limit
    // in practice, which is what FromJson uses.
    explicit SourceTreeBuilder(SourceTree& tree, size_t maxNesting = SIZE_MAX)
        : m_Tree(tree), m_MaxNesting(maxNesting)
    {
    }

    bool null() override { return Value(Node()); }
    bool boolean(bool value) override
    {
        Node node;
        node.kind = SourceValue::kBool;
        node.boolean = value;
        return Value(node);
    }
    bool number_integer(number_integer_t value) override
    {
        Node node;
        node.kind = SourceValue::kInteger;
        node.integer = value;
        return Value(node);
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        Node node;
        node.kind = SourceValue::kUnsigned;
        node.unsignedInteger = value;
        return Value(node);
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Node node;
        node.kind = SourceValue::kReal;
        node.real = value;
        return Value(node);
    }
    bool string(string_t& value) override
    {
        Node node;
        node.kind = SourceValue::kString;
        uint32_t offset;
        if (!Store(value, offset))
            return false;
        node.first = offset;
        // The cast cannot cut the length: Store has just refused a text that would take the pool
        // past 32 bits.
        node.count = uint32_t(value.size());
        return Value(node);
    }
    bool binary(binary_t&) override { return false; } // JSON text has none
    bool key(string_t& value) override
    {
        // A name comes only inside an object, so a container is open here. The name is kept in
        // that container until Value or Start gives it to the member that follows.
        Open& open = m_Open.back();
        open.keyLength = uint32_t(value.size());
        return Store(value, open.key);
    }
    bool start_object(std::size_t) override { return Start(SourceValue::kObject); }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override { return Start(SourceValue::kArray); }
    bool end_array() override { return End(); }
    // Returning false ends the read. The parser's message is dropped, so callers learn only that
    // the text failed.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

    // An array of plain values (no arrays or objects in it) made in one run, straight into the
    // tree: a Json's large lists (a font's bytes) do not wait element by element.
    bool PlainArray(const Json& array)
    {
        dynamic_array<Node>& nodes = m_Tree.m_Nodes;
        // Room for all the elements is made before the loop. Store grows only the pool, so the
        // elements stay side by side from `first` on, although strings are stored in between.
        if (nodes.size() + array.size() > UINT32_MAX || !MakeRoom(nodes, array.size()))
            return false;
        Node node;
        node.kind = SourceValue::kArray;
        node.first = nodes.size();
        node.count = uint32_t(array.size());
        for (const Json& element : array)
        {
            Node plain;
            switch (element.type())
            {
            case Json::value_t::boolean:
                plain.kind = SourceValue::kBool;
                plain.boolean = element.get<bool>();
                break;
            case Json::value_t::number_integer:
                plain.kind = SourceValue::kInteger;
                plain.integer = element.get<int64_t>();
                break;
            case Json::value_t::number_unsigned:
                plain.kind = SourceValue::kUnsigned;
                plain.unsignedInteger = element.get<uint64_t>();
                break;
            case Json::value_t::number_float:
                plain.kind = SourceValue::kReal;
                plain.real = element.get<double>();
                break;
            case Json::value_t::string:
            {
                const std::string& text = element.get_ref<const std::string&>();
                uint32_t offset;
                if (!Store(text, offset))
                    return false;
                plain.kind = SourceValue::kString;
                plain.first = offset;
                plain.count = uint32_t(text.size());
                break;
            }
            default:
                break; // null
            }
            nodes.push_back(plain);
        }
        // The array's own node comes after its elements: it waits in the open parent, or is
        // appended as the root. An empty array takes this path too, with a count of 0.
        return Value(node);
    }

  private:
    // One container that has started but not ended. `name` is copied from the parent's `key` at
    // the start, since the node is made only at the end; `key` changes with each member read.
    struct Open
    {
        uint8_t kind;
        size_t firstWaiting;               // its children on the waiting stack start here
        uint32_t name = 0, nameLength = 0; // its own name in its parent
        uint32_t key = 0, keyLength = 0;   // the name of its member being read
    };

    // Appends the text to the pool and gives its offset. With 10 characters in the pool, "abc"
    // gets offset 10 and the pool grows to 13. No terminating zero is added and equal texts are
    // stored again, so a reader needs both offset and length. Offsets are 32 bits wide, hence the
    // limit.
    bool Store(const std::string& text, uint32_t& offset)
    {
        dynamic_array<char>& pool = m_Tree.m_Pool;
        if (pool.size() + text.size() > UINT32_MAX || !MakeRoom(pool, text.size()))
            return false;
        offset = uint32_t(pool.size());
        pool.resize(pool.size() + text.size());
        if (!text.empty())
            memcpy(pool.data() + offset, text.data(), text.size());
        return true;
    }

    // A finished value: a child of the open container, or the root.
    bool Value(Node node)
    {
        if (!m_Open.empty())
        {
            const Open& open = m_Open.back();
            if (open.kind == SourceValue::kObject)
            {
                node.key = open.key;
                node.keyLength = open.keyLength;
            }
            // Elements of an array keep a key length of 0; only members of an object are named.
            return MakeRoom(m_Waiting, 1) && m_Waiting.push_back(node);
        }
        // With nothing open this value is the whole document. It is appended last, where Root()
        // looks for it.
        dynamic_array<Node>& nodes = m_Tree.m_Nodes;
        if (!MakeRoom(nodes, 1) || !nodes.push_back(node))
            return false;
        m_Tree.m_HasRoot = true;
        return true;
    }

    bool Start(uint8_t kind)
    {
        // The limit is tested before the new container is added: with a limit of 2, [[1]] passes
        // and the third bracket of [[[1]]] fails.
        if (m_Open.size() >= m_MaxNesting)
            return false;
        Open open;
        open.kind = kind;
        open.firstWaiting = m_Waiting.size();
        if (!m_Open.empty() && m_Open.back().kind == SourceValue::kObject)
            open.name = m_Open.back().key, open.nameLength = m_Open.back().keyLength;
        m_Open.push_back(open);
        return true;
    }

    // Moves the finished children from the waiting stack to the node array, then lets the
    // container wait in their place. For {"a":1,"b":[2,3]} the stack holds 1, 2, 3 when the array
    // ends; 2 and 3 become nodes 0 and 1, and the stack holds 1 and the array. When the object
    // ends these become nodes 2 and 3, and the object itself, with first 2 and count 2, becomes
    // node 4, the root.
    bool End()
    {
        // Copied, not referenced, because the entry is popped before its fields are used.
        const Open open = m_Open.back();
        m_Open.pop_back();
        size_t count = m_Waiting.size() - open.firstWaiting;
        // Must run before the children are moved: it packs the kept members at the front of the
        // run, and only `count` of them are copied.
        if (open.kind == SourceValue::kObject)
            count = KeepLastOfEachName(open.firstWaiting, count);
        dynamic_array<Node>& nodes = m_Tree.m_Nodes;
        if (nodes.size() + count > UINT32_MAX || !MakeRoom(nodes, count))
            return false;
        Node node;
        node.kind = open.kind;
        node.first = nodes.size();
        node.count = uint32_t(count);
        node.key = open.name;
        node.keyLength = open.nameLength;
        const size_t first = nodes.size();
        nodes.resize(first + count);
        if (count)
            memcpy(static_cast<void*>(nodes.data() + first), m_Waiting.data() + open.firstWaiting,
                   count * sizeof(Node));
        // Drops this container's children, including repeated members left behind the kept ones.
        // What remains belongs to the containers still open.
        m_Waiting.resize(open.firstWaiting);
        // The container itself waits in its own parent, named as the parent named it.
        if (!m_Open.empty())
            return MakeRoom(m_Waiting, 1) && m_Waiting.push_back(node);
        if (!MakeRoom(nodes, 1) || !nodes.push_back(node))
            return false;
        m_Tree.m_HasRoot = true;
        return true;
    }

    std::string_view KeyOf(const Node& node) const
    {
        return std::string_view(m_Tree.m_Pool.data() + node.key, node.keyLength);
    }

    // A member given twice keeps its first place and takes the later value; the count left.
    size_t KeepLastOfEachName(size_t first, size_t count)
    {
        Node* members = m_Waiting.data() + first;
        size_t kept = 0;
        // `earlier` is the place of a kept member with the same name, or `kept` itself when the
        // name is new. A repeat replaces the value but leaves the key offset of the first, which
        // spells the same name.
        auto keep = [&](size_t i, size_t earlier)
        {
            if (earlier < kept)
            {
                const uint32_t key = members[earlier].key, keyLength = members[earlier].keyLength;
                members[earlier] = members[i];
                members[earlier].key = key;
                members[earlier].keyLength = keyLength;
            }
            else
                members[kept++] = members[i];
        };
        // Comparing each name with those kept needs at most 120 comparisons for 16 members, and no
        // allocation. Larger objects use a hash map, since the comparisons would grow with the
        // square of the count.
        if (count <= 16)
        {
            for (size_t i = 0; i < count; ++i)
            {
                size_t earlier = 0;
                while (earlier < kept && KeyOf(members[earlier]) != KeyOf(members[i]))
                    ++earlier;
                keep(i, earlier);
            }
        }
        else
        {
            // The map's names are views into the pool. They stay valid because nothing is stored
            // in the pool during this loop.
            std::unordered_map<std::string_view, size_t> places;
            for (size_t i = 0; i < count; ++i)
            {
                // `kept` is the place the member will take if its name is new, so it is read
                // before keep() advances it.
                const auto [place, added] = places.emplace(KeyOf(members[i]), kept);
                keep(i, added ? kept : place->second);
            }
        }
        return kept;
    }

    SourceTree& m_Tree;
    size_t m_MaxNesting;
    dynamic_array<Node> m_Waiting{kMemSerialization};
    dynamic_array<Open> m_Open{kMemSerialization};
};

SourceTree::SourceTree() : m_Nodes(kMemSerialization), m_Pool(kMemSerialization) {}

namespace
{
// A text in memory for the reader.
class TextInput
{
  public:
    // Holds pointers into the caller's text, which must stay alive and unchanged while the reader
    // runs.
    explicit TextInput(const std::string& text) : m_Next(text.data()), m_End(text.data() + text.size()) {}
    // Bytes are returned as 0 to 255, so that a byte of 0xFF is not taken for the end, which is
    // -1.
    int Peek() const { return m_Next < m_End ? uint8_t(*m_Next) : -1; }
    void Skip() { ++m_Next; }
    const char* Run(size_t& count) const
    {
        count = size_t(m_End - m_Next);
        return m_Next;
    }
    void Skip(size_t count) { m_Next += count; }

  private:
    const char* m_Next;
    const char* m_End;
};
} // namespace

bool SourceTree::Parse(const std::string& text, size_t maxNesting)
{
    // Values taken from the tree before this call point into the old content and must not be used
    // any more.
    m_Nodes.clear();
    m_Pool.clear();
    m_HasRoot = false;
    // Indented sources hold about one value for every 20 bytes and a third of their bytes in
    // names and strings: reserved up front (only what is used is ever touched), a large source
    // is not copied as its tree grows.
    m_Nodes.reserve(text.size() / 16 + 16);
    // The sizes are estimates, not limits: a text of 1600 bytes reserves 116 nodes and 816
    // characters, and MakeRoom enlarges either when it runs out.
    m_Pool.reserve(text.size() / 2 + 16);
    SourceTreeBuilder builder(*this, maxNesting);
    TextInput input(text);
    // The builder writes into the tree as it goes, so a text that fails halfway has left nodes
    // behind; they are cleared to keep a failed tree empty.
    if (!JsonTextEvents<TextInput, SourceTreeBuilder>(input, builder).Read() || !m_HasRoot)
    {
        m_Nodes.clear();
        m_Pool.clear();
        m_HasRoot = false;
        return false;
    }
    return true;
}

namespace
{
// Walks the Json recursively and sends the events that reading its text would send. False from any
// event stops the walk.
bool Emit(const Json& value, SourceTreeBuilder& builder)
{
    switch (value.type())
    {
    case Json::value_t::object:
        if (!builder.start_object(value.size()))
            return false;
        for (auto it = value.begin(); it != value.end(); ++it)
        {
            // The event takes a string that it may change, and the Json is const, so it is given a
            // copy.
            std::string key = it.key();
            if (!builder.key(key) || !Emit(it.value(), builder))
                return false;
        }
        return builder.end_object();
    case Json::value_t::array:
        // An array without arrays or objects in it goes to the tree in one run; any other must
        // pass through the waiting stack, because nested children are written first.
        if (std::none_of(value.begin(), value.end(),
                         [](const Json& element) { return element.is_array() || element.is_object(); }))
            return builder.PlainArray(value);
        if (!builder.start_array(value.size()))
            return false;
        for (const Json& element : value)
            if (!Emit(element, builder))
                return false;
        return builder.end_array();
    case Json::value_t::string:
    {
        std::string text = value.get_ref<const std::string&>();
        return builder.string(text);
    }
    case Json::value_t::boolean:
        return builder.boolean(value.get<bool>());
    case Json::value_t::number_integer:
        return builder.number_integer(value.get<int64_t>());
    case Json::value_t::number_unsigned:
        return builder.number_unsigned(value.get<uint64_t>());
    case Json::value_t::number_float:
        return builder.number_float(value.get<double>(), std::string());
    default:
        return builder.null();
    }
}
} // namespace

void SourceTree::FromJson(const Json& value)
{
    m_Nodes.clear();
    m_Pool.clear();
    m_HasRoot = false;
    SourceTreeBuilder builder(*this);
    // There is no result to test: after a failure the tree is empty and Root() gives a value that
    // does not exist.
    if (!Emit(value, builder))
    {
        m_Nodes.clear();
        m_Pool.clear();
        m_HasRoot = false;
    }
}

namespace
{
// A file's bytes for the reader, one piece at a time: the buffer is refilled as the reader
// moves on.
class FilePieces
{
  public:
    // Reads the first piece at once, so that Peek is right before any Skip. The stream stays the
    // caller's to close.
    explicit FilePieces(FILE* file) : m_File(file), m_Buffer(kMemTempAlloc)
    {
        m_Buffer.resize(kPieceSize);
        Refill();
    }

    int Peek() const { return m_Position < m_Length ? uint8_t(m_Buffer[m_Position]) : -1; }
    void Skip()
    {
        // Refilling as soon as the last byte is passed keeps a byte ready for Peek until the file
        // ends.
        if (++m_Position == m_Length)
            Refill();
    }
    // The bytes up to the end of the current piece. The pointer is good only until a Skip reaches
    // that end, as the refill overwrites the buffer.
    const char* Run(size_t& count) const
    {
        count = m_Length - m_Position;
        return m_Buffer.data() + m_Position;
    }
    void Skip(size_t count)
    {
        // `count` must not exceed what Run gave: the refill happens only when the position meets
        // the length exactly.
        m_Position += count;
        if (m_Position == m_Length)
            Refill();
    }
    bool Failed() const { return m_Failed; }

  private:
    static constexpr size_t kPieceSize = 256 * 1024;

    void Refill()
    {
        m_Position = 0;
        m_Length = fread(m_Buffer.data(), 1, kPieceSize, m_File);
        // A read error looks like the end of the file to the reader, so it is noted apart. An
        // error after some bytes is found later, since the stream's error mark stays set until a
        // read gives nothing.
        if (m_Length == 0 && ferror(m_File))
            m_Failed = true;
    }

    FILE* m_File;
    dynamic_array<char> m_Buffer;
    size_t m_Position = 0, m_Length = 0;
    bool m_Failed = false;
};

} // namespace

bool SourceTree::ParseFile(const std::string& path, size_t maxNesting)
{
    m_Nodes.clear();
    m_Pool.clear();
    m_HasRoot = false;
    FILE* file = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!file)
        return false;
    struct stat status;
    // The size is asked of the open stream, not of the path, so it belongs to the file that is
    // read.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > INT32_MAX)
    {
        fclose(file);
        return false;
    }
    // As for a text: reserved for the file's size, touched only where used.
    m_Nodes.reserve(size_t(status.st_size) / 16 + 16);
    m_Pool.reserve(size_t(status.st_size) / 2 + 16);
    // Comes after the reserves, whose blocks it describes, and before parsing first writes to
    // them.
    AdviseLargePages(m_Nodes);
    AdviseLargePages(m_Pool);
    bool parsed;
    {
        FilePieces pieces(file);
        SourceTreeBuilder builder(*this, maxNesting);
        // Failed() is asked after the read: a file cut short by a read error can still look like
        // valid JSON, as when 1234 ends after 12.
        parsed = JsonTextEvents<FilePieces, SourceTreeBuilder>(pieces, builder).Read() && m_HasRoot &&
                 !pieces.Failed();
    }
    fclose(file);
    if (!parsed)
    {
        m_Nodes.clear();
        m_Pool.clear();
        m_HasRoot = false;
    }
    return parsed;
}

SourceValue SourceTree::Root() const
{
    // The root is the last node because children are appended before their container.
    return m_HasRoot ? SourceValue(this, &m_Nodes.back()) : SourceValue();
}

int64_t SourceValue::GetInteger() const
{
    // GetKind gives kNone for a value that does not exist, so the node is never touched then and
    // the result is 0. A real loses its fraction: 2.9 gives 2.
    switch (GetKind())
    {
    case kInteger:
        return m_Node->integer;
    case kUnsigned:
        return int64_t(m_Node->unsignedInteger);
    case kReal:
        return int64_t(m_Node->real);
    default:
        return 0;
    }
}

uint64_t SourceValue::GetUnsigned() const
{
    switch (GetKind())
    {
    case kInteger:
        // A negative integer wraps: -1 gives 18446744073709551615.
        return uint64_t(m_Node->integer);
    case kUnsigned:
        return m_Node->unsignedInteger;
    case kReal:
        return uint64_t(m_Node->real);
    default:
        return 0;
    }
}

double SourceValue::GetReal() const
{
    switch (GetKind())
    {
    case kInteger:
        // Integers beyond 2^53 may be rounded, as a double cannot hold all of them.
        return double(m_Node->integer);
    case kUnsigned:
        return double(m_Node->unsignedInteger);
    case kReal:
        return m_Node->real;
    default:
        return 0;
    }
}

std::string_view SourceValue::GetString() const
{
    if (!IsString())
        return {};
    // A view into the pool, without a terminating zero and valid only while the tree keeps its
    // content.
    return std::string_view(m_Tree->m_Pool.data() + m_Node->first, m_Node->count);
}

SourceValue SourceValue::operator[](size_t index) const
{
    // Size() is 0 for anything but an array or object, so this test also covers plain values and
    // values that do not exist.
    if (index >= Size())
        return SourceValue();
    return SourceValue(m_Tree, m_Tree->m_Nodes.data() + m_Node->first + index);
}

std::string_view SourceValue::KeyAt(size_t index) const
{
    if (!IsObject() || index >= Size())
        return {};
    const Node& member = m_Tree->m_Nodes[m_Node->first + index];
    return std::string_view(m_Tree->m_Pool.data() + member.key, member.keyLength);
}

SourceValue SourceValue::Find(std::string_view name) const
{
    if (!IsObject())
        return SourceValue();
    // Searches the members in order, so the cost grows with their number. Names are distinct once
    // an object is built, which makes the first match the only one. Lengths are compared first, so
    // memcmp sees only names of equal length.
    const Node* members = m_Tree->m_Nodes.data() + m_Node->first;
    const char* pool = m_Tree->m_Pool.data();
    for (uint32_t i = 0; i < m_Node->count; ++i)
        if (members[i].keyLength == name.size() &&
            memcmp(pool + members[i].key, name.data(), name.size()) == 0)
            return SourceValue(m_Tree, members + i);
    return SourceValue();
}

Json SourceValue::ToJson() const
{
    switch (GetKind())
    {
    // A value that does not exist and a null both become null; a caller that must tell them apart
    // asks Exists() first.
    case kNone:
    case kNull:
        return Json();
    case kBool:
        return Json(m_Node->boolean);
    case kInteger:
        return Json(m_Node->integer);
    case kUnsigned:
        return Json(m_Node->unsignedInteger);
    case kReal:
        return Json(m_Node->real);
    case kString:
        return Json(std::string(GetString()));
    case kArray:
    {
        Json array = Json::array();
        array.get_ref<Json::array_t&>().reserve(Size());
        for (size_t i = 0; i < Size(); ++i)
            array.push_back((*this)[i].ToJson());
        return array;
    }
    case kObject:
    {
        Json object = Json::object();
        Json::object_t& members = object.get_ref<Json::object_t&>();
        members.reserve(Size());
        // The names are distinct already: the members are appended without a search.
        for (size_t i = 0; i < Size(); ++i)
            members.emplace_back(std::string(KeyAt(i)), (*this)[i].ToJson());
        return object;
    }
    }
    return Json();
}
