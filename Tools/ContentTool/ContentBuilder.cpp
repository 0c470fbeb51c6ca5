#include "Tools/ContentTool/ContentBuilder.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"
#include "Tools/ContentTool/ContentFormat.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/AtlasSource.h"
#include "Tools/ContentTool/AudioClipSource.h"
#include "Tools/ContentTool/DistanceFieldFontSource.h"
#include "Tools/ContentTool/FontSource.h"
#include "Tools/ContentTool/GameLevelChecks.h"
#include "Tools/ContentTool/MeshSource.h"
#include "Tools/ContentTool/NavMeshSource.h"
#include "Tools/ContentTool/TerrainSource.h"
#include "Tools/ContentTool/ReferenceTable.h"
#include "Tools/ContentTool/ScriptReferences.h"
#include "Tools/ContentTool/ShaderSources.h"
#include "Tools/ContentTool/SourceTree.h"
#include "Tools/ContentTool/SpriteSource.h"
#include "Tools/ContentTool/TextureSource.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace fs = std::filesystem;

namespace
{
// The node whose elements an array value of this node holds: the "data" of its "Array".
const TypeTree* ArrayElementNode(const TypeTree& node)
{
    const TypeTree* array = node.m_IsArray ? &node : nullptr;
    for (const TypeTree& child : node.m_Children)
        if (!array && child.m_IsArray)
            array = &child;
    return array && !array->m_Children.empty() ? &array->m_Children.back() : nullptr;
}

// The field of the node whose earlier name (registered as a rename under the node's type, or
// under the script class whose fields the node holds) is the key, or null.
const TypeTree* RenamedField(const TypeTree& node, std::string_view key, const char* scriptClass)
{
    const std::string type(node.m_Type.c_str());
    for (const char* owner : {type.c_str(), scriptClass})
        if (owner && *owner)
            for (const TypeTree& child : node.m_Children)
                if (const SerializationNameTables::NameSet* earlier =
                        FindFieldRenames(owner, child.m_Name.c_str()))
                    for (const char* name : *earlier)
                        if (key == name)
                            return &child;
    return nullptr;
}

bool HasField(const TypeTree& node, std::string_view key)
{
    for (const TypeTree& child : node.m_Children)
        if (std::string_view(child.m_Name.data(), child.m_Name.size()) == key)
            return true;
    return false;
}

// Whether the source names a field by an earlier name anywhere along the tree. The script
// class is that of a script component's own fields, which sit at the root.
bool UsesEarlierNames(const TypeTree& node, const SourceValue& value, const char* scriptClass = nullptr)
{
    if (value.IsArray())
    {
        const TypeTree* element = ArrayElementNode(node);
        for (size_t i = 0; element && i < value.Size(); ++i)
            if (UsesEarlierNames(*element, value[i]))
                return true;
        return false;
    }
    if (!value.IsObject())
        return false;
    for (size_t i = 0; i < value.Size(); ++i)
    {
        const std::string_view key = value.KeyAt(i);
        if (!HasField(node, key))
        {
            if (RenamedField(node, key, scriptClass))
                return true;
            continue;
        }
        for (const TypeTree& child : node.m_Children)
            if (std::string_view(child.m_Name.data(), child.m_Name.size()) == key &&
                UsesEarlierNames(child, value[i]))
                return true;
    }
    return false;
}

// Whether any field along the tree has an earlier name registered under its owner's type.
bool TreeHasRenames(const TypeTree& node)
{
    const std::string type(node.m_Type.c_str());
    for (const TypeTree& child : node.m_Children)
        if (FindFieldRenames(type.c_str(), child.m_Name.c_str()) || TreeHasRenames(child))
            return true;
    return false;
}

// Moves every field given under an earlier name to its current name, unless the current name
// is given too (then the earlier one stays, and is reported as unknown).
void RenameEarlierFields(const TypeTree& node, Json& value, const char* scriptClass = nullptr)
{
    if (value.is_array())
    {
        if (const TypeTree* element = ArrayElementNode(node))
            for (Json& item : value)
                RenameEarlierFields(*element, item);
        return;
    }
    if (!value.is_object())
        return;
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it)
        keys.push_back(it.key());
    for (const std::string& key : keys)
        if (!HasField(node, key))
            if (const TypeTree* field = RenamedField(node, key, scriptClass))
                if (!value.contains(field->m_Name.c_str()))
                {
                    Json moved = std::move(value[key]);
                    value.erase(key);
                    value[field->m_Name.c_str()] = std::move(moved);
                }
    for (const TypeTree& child : node.m_Children)
    {
        const auto found = value.find(child.m_Name.c_str());
        if (found != value.end())
            RenameEarlierFields(child, *found);
    }
}
} // namespace

namespace
{
using namespace ContentFormat;

// One source file being built.
class SourceBuild
{
  public:
    SourceBuild(const std::string& sourceName, std::vector<std::string>& errors)
        : m_SourceName(sourceName), m_Errors(errors)
    {
    }

    bool Build(const std::string& text, dynamic_array<uint8_t>& bytes)
    {
        // The source is held as a compact tree, its entries read from it in place. A text that
        // does not parse is looked at again for what is wrong: nesting too deep first.
        if (!m_Source.Parse(text, kMaxJsonNesting))
        {
            if (const size_t line = FindJsonNestingBeyond(text, kMaxJsonNesting))
                return Fail("", "arrays and objects nest deeper than " + std::to_string(kMaxJsonNesting) +
                                    " levels (line " + std::to_string(line) + ")");
            return Fail("", DescribeParseError(text));
        }
        return BuildParsed(bytes);
    }

    // A source file parsed as it is read; false (with nothing reported) when it cannot be read
    // or parsed that way, so that the whole text is read and its errors described.
    bool ParseFile(const std::string& path) { return m_Source.ParseFile(path, kMaxJsonNesting); }

    bool BuildParsed(dynamic_array<uint8_t>& bytes)
    {
        const SourceValue source = m_Source.Root();
        if (!source.IsObject())
            return Fail("", "expected an object with \"objects\"");
        for (size_t i = 0; i < source.Size(); ++i)
            if (source.KeyAt(i) != kExternals && source.KeyAt(i) != kObjects)
                Fail(std::string(source.KeyAt(i)), "unknown member (expected \"externals\" and \"objects\")");
        ReadExternals(source);
        const SourceValue objects = source.Find(kObjects);
        if (!objects.IsArray())
            return Fail(kObjects, "expected an array of objects");

        // References of the sources go through the classes unchanged. Script assets come first
        // and stay alive for the build, so that the script components of the file find them.
        ScopedReferenceTable references;
        m_References = &references.GetTable();
        m_Objects = objects;
        // Script fields read their references back as the objects named: stand-ins of them.
        auto targets = std::make_unique<ScriptReferenceTargets>(
            objects, m_ExternalPaths, fs::path(m_SourceName).parent_path().string(), references.GetTable());
        m_Targets = targets.get();
        m_PathIDs.reserve(objects.Size());
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < objects.Size(); ++i)
                if (IsScriptAsset(objects[i]) == (pass == 0))
                {
                    m_Entry = i;
                    BuildObject(objects[i], EntryPath(i));
                }
        // The stand-ins go before the script assets that some of them are bound to.
        m_Targets = nullptr;
        targets.reset();
        m_Scripts.clear();
        CheckHierarchy();
        if (m_Failed)
            return false;
        if (!m_Writer.WriteToBytes(bytes))
            return Fail("", "the file is too large to be written");
        return true;
    }

  private:
    // nlohmann's parser reports a byte offset; a line and column are easier to find.
    static std::string DescribeParseError(const std::string& text)
    {
        std::string message = "not valid JSON";
        try
        {
            // Parsed again only for the error's place; the value itself is not wanted.
            [[maybe_unused]] const Json parsed = Json::parse(text);
        }
        catch (const Json::parse_error& error)
        {
            const size_t offset = std::min<size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
            const size_t line = 1 + size_t(std::count(text.begin(), text.begin() + offset, '\n'));
            const size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
            const size_t column = offset - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
            message += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
        }
        catch (const Json::exception& error)
        {
            // A number too large for a double: the parser names it, not its place (its message
            // without the "[json.exception...] " prefix).
            const std::string what = error.what();
            const size_t start = what.find("] ");
            message += " (" + (start == std::string::npos ? what : what.substr(start + 2)) + ")";
        }
        return message;
    }

    void ReadExternals(const SourceValue& source)
    {
        const SourceValue externals = source.Find(kExternals);
        if (!externals.Exists())
            return;
        if (!externals.IsArray())
        {
            Fail(kExternals, "expected an array of file paths");
            return;
        }
        for (size_t i = 0; i < externals.Size(); ++i)
        {
            const SourceValue path = externals[i];
            if (!path.IsString())
                Fail(std::string(kExternals) + "[" + std::to_string(i) + "]", "expected a file path");
            else
                m_Writer.AddExternal(std::string(path.GetString()));
            m_ExternalPaths.push_back(path.IsString() ? std::string(path.GetString()) : std::string());
            ++m_Limits.externalCount;
        }
    }

    static bool IsScriptAsset(const SourceValue& entry)
    {
        return entry.Find(kClass).StringEquals("MonoScript");
    }

    bool ReadPathID(const SourceValue& entry, const std::string& path, int32_t& pathID)
    {
        const SourceValue found = entry.Find(kPathID);
        if (!found.IsInteger() || found.GetInteger() < 1 || found.GetInteger() > SerializedFile::kMaxPathID)
            return Fail(path + "." + kPathID,
                        "expected a path ID from 1 to " + std::to_string(SerializedFile::kMaxPathID));
        pathID = int32_t(found.GetInteger());
        if (!m_PathIDs.insert(pathID).second)
            return Fail(path + "." + kPathID, "path ID " + std::to_string(pathID) + " is given twice");
        return true;
    }

    bool ReadClass(const SourceValue& entry, const std::string& path, int32_t& classID)
    {
        const SourceValue found = entry.Find(kClass);
        if (!found.IsString())
            return Fail(path + "." + kClass, "expected a class name");
        const std::string name(found.GetString());
        classID = Object::StringToClassID(name);
        if (classID < 0)
            return Fail(path + "." + kClass, "unknown class \"" + name + "\"");
        return true;
    }

    static bool IsEntryMember(std::string_view key)
    {
        return key == kPathID || key == kClass || key == kFields || key == kDestroyed ||
               key == kTextureImageMember || key == kSpriteSourceMember || key == kMeshSourceMember ||
               key == kAudioToneMember || key == kTextureAtlasMember || key == kFontSourceMember ||
               key == kNavMeshSourceMember || key == kDistanceFieldFontMember || key == kTerrainSourceMember;
    }

    // Entries whose fields are reworked before they are written: a shader's text may come from
    // a file, a compressed clip is packed by the class, and the file-backed members expand.
    static bool IsReworked(const SourceValue& entry, int32_t classID)
    {
        if (classID == ClassID_Shader || classID == ClassID_AnimationClip)
            return true;
        for (size_t i = 0; i < entry.Size(); ++i)
            if (entry.KeyAt(i) != kPathID && entry.KeyAt(i) != kClass && entry.KeyAt(i) != kFields &&
                entry.KeyAt(i) != kDestroyed)
                return true;
        return false;
    }

    void BuildObject(const SourceValue& entry, const std::string& path)
    {
        if (!entry.IsObject())
        {
            Fail(path, "expected an object with \"pathID\", \"class\" and \"fields\"");
            return;
        }
        for (size_t i = 0; i < entry.Size(); ++i)
            if (!IsEntryMember(entry.KeyAt(i)))
                Fail(path + "." + std::string(entry.KeyAt(i)), "unknown member of an object");
        int32_t pathID = 0, classID = -1;
        const bool named = ReadPathID(entry, path, pathID);
        if (!ReadClass(entry, path, classID) || !named)
            return;
        bool destroyed = false;
        const SourceValue destroyedMember = entry.Find(kDestroyed);
        if (destroyedMember.Exists())
        {
            if (!destroyedMember.IsBool())
            {
                Fail(path + "." + kDestroyed, "expected true or false");
                return;
            }
            destroyed = destroyedMember.GetBool();
        }
        // The source's fields are read in place from the source's tree; only reworked fields
        // are made a Json, reworked, and held in a tree of their own.
        SourceValue sourceFields = entry.Find(kFields);
        if (sourceFields.Exists() && !sourceFields.IsObject())
        {
            Fail(path + "." + kFields, "expected an object of fields");
            return;
        }
        SourceTree reworked;
        bool compressClip = false;
        if (IsReworked(entry, classID))
        {
            if (!ReworkFields(entry.ToJson(), classID, path, reworked, compressClip))
                return;
            sourceFields = reworked.Root();
        }
        if (classID == ClassID_Mesh && sourceFields.Exists() &&
            !CheckSubMeshCounts(sourceFields.Find("m_SubMeshes").ToJson(), path + "." + kFields))
            return;

        if (Object::IsDerivedFrom(classID, ClassID_Transform))
            RecordHierarchyLinks(pathID, sourceFields);
        auto object = std::make_unique<ContentObject>(classID);
        if (!object->Get())
        {
            Fail(path + "." + kClass, object->GetError());
            return;
        }
        // One buffer for every object's encoded fields: it grows to the largest and stays.
        std::vector<uint8_t>& data = m_Encoded;
        if (!BindInstanceLayout(*object, sourceFields, path))
            return;
        // Fields under the earlier names of renamed fields are read into the current ones; a
        // script component's fields are known once it has its script's layout.
        SourceTree renamed;
        const std::string scriptClass = classID == ClassID_MonoBehaviour
                                            ? static_cast<MonoBehaviour*>(object->Get())->GetScriptClassName()
                                            : std::string();
        if (sourceFields.Exists() && MayUseEarlierNames(*object) &&
            UsesEarlierNames(object->GetTypeTree(), sourceFields, scriptClass.c_str()))
        {
            Json fields = sourceFields.ToJson();
            RenameEarlierFields(object->GetTypeTree(), fields, scriptClass.c_str());
            renamed.FromJson(fields);
            sourceFields = renamed.Root();
        }
        if (classID == ClassID_MonoBehaviour && sourceFields.Exists())
        {
            std::string field, problem;
            const std::string fullClass =
                static_cast<MonoBehaviour*>(object->Get())->GetScriptFullClassName();
            if (!CheckGameLevelFields(fullClass, sourceFields.ToJson(), field, problem))
            {
                Fail(path + "." + kFields + "." + field, problem);
                return;
            }
        }
        if (!EncodeFields(*object, sourceFields, path + "." + kFields, data))
            return;
        if (destroyed)
        {
            m_Writer.AddObjectData(pathID, classID, data.data(), data.size(), true);
            return;
        }
        if (!CheckScriptReferences(*object, data, path + "." + kFields))
            return;
        if (!ReadIntoObject(*object->Get(), data, path))
            return;
        // So is a font whose data the player's font engine would refuse.
        std::string fontProblem;
        if (classID == ClassID_Font)
        {
            const Font& font = *static_cast<Font*>(object->Get());
            if (!CheckFontDataReadable(font.GetFontData(), font.GetFontSize(), fontProblem))
            {
                Fail(path + "." + kFields + ".m_FontData", fontProblem);
                return;
            }
        }
        // So is an animator constant or muscle clip that the player would not use.
        if (const std::string broken = BrokenAnimatorField(*object->Get()); !broken.empty())
        {
            Fail(path + "." + kFields + "." + SourcePathOf(object->GetTypeTree(), broken),
                 "the player would not use this constant: the value is out of range or not a finite number");
            return;
        }
        // A clip the player could not play is refused here, not found silent in a run.
        std::string clipProblem;
        if (classID == ClassID_AudioClip &&
            !CheckAudioClipDecodes(*static_cast<AudioClip*>(object->Get()), clipProblem))
        {
            Fail(path, clipProblem);
            return;
        }
        if (compressClip)
            static_cast<AnimationClip*>(object->Get())->m_Compressed = true;
        if (!m_Writer.AddObject(pathID, *object->Get(), kReadWriteFromSerializedFile))
            Fail(path, "the class's write transfer failed");
        else if (!compressClip)
            CheckKeptAsGiven(*object, data, path);
        KeepScriptAsset(pathID, std::move(object));
    }

    bool ReworkFields(const Json& entry, int32_t classID, const std::string& path, SourceTree& reworked,
                      bool& compressClip)
    {
        const auto fields = entry.find(kFields);
        const Json noFields = Json::object();
        const Json* given = fields != entry.end() ? &*fields : &noFields;
        Json shaderFields;
        if (classID == ClassID_Shader)
        {
            shaderFields = *given;
            if (!ReadShaderSource(shaderFields, path))
                return false;
            given = &shaderFields;
        }
        // A compressed clip takes its rotation curves as the text gives them (full keys) and packs
        // them itself when it is written, so what it writes is not what the text encodes.
        if (classID == ClassID_AnimationClip && !CheckClipNumbersFinite(*given, path + "." + kFields))
            return false;
        Json clipFields;
        compressClip = classID == ClassID_AnimationClip && IsCompressedClipSource(*given);
        if (compressClip)
        {
            clipFields = *given;
            clipFields["m_Compressed"] = false;
            given = &clipFields;
        }
        const Json& ownFields = *given;
        Json withImage;
        if (!ExpandImage(entry, classID, ownFields, withImage, path))
            return false;
        reworked.FromJson(withImage.is_null() ? ownFields : withImage);
        return true;
    }

    // A number the text gives as "NaN", "Infinity" or "-Infinity" (or too large to be finite),
    // anywhere within the value.
    static bool HoldsNonFiniteNumber(const Json& value)
    {
        if (value.is_string())
        {
            const std::string& text = value.get_ref<const std::string&>();
            return text == "NaN" || text == "Infinity" || text == "-Infinity";
        }
        if (value.is_number_float())
        {
            const double v = value.get<double>();
            return !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max());
        }
        if (value.is_structured())
            for (const Json& item : value)
                if (HoldsNonFiniteNumber(item))
                    return true;
        return false;
    }

    // The field (under the object's fields) at which the read refused the object's controller or
    // avatar constant or its muscle clip (the player reports it and plays without it); empty when
    // the object keeps what it read.
    static std::string BrokenAnimatorField(const Object& object)
    {
        auto under = [](const char* field, const std::string& broken)
        { return broken.empty() || broken == field ? broken : std::string(field) + "." + broken; };
        if (const auto* controller = dynamic_cast<const AnimatorController*>(&object))
            return under("m_Controller", controller->GetBrokenField());
        if (const auto* avatar = dynamic_cast<const Avatar*>(&object))
            return under("m_Avatar", avatar->GetBrokenField());
        if (const auto* clip = dynamic_cast<const AnimationClip*>(&object))
            return under("m_MuscleClip", clip->GetBrokenMuscleClipField());
        return std::string();
    }

    // The source's path of a field given as the engine names it ("a.b[2].c"): the elements of
    // pointer arrays and the targets of pointer fields sit under "data" in the source. Segments
    // the type tree does not know are kept as they are.
    static std::string SourcePathOf(const TypeTree& root, const std::string& field)
    {
        std::string out;
        const TypeTree* node = &root;
        size_t start = 0;
        while (start <= field.size())
        {
            const size_t end = std::min(field.find('.', start), field.size());
            const std::string segment = field.substr(start, end - start);
            start = end + 1;
            out += (out.empty() ? "" : ".") + segment;
            const size_t bracket = segment.find('[');
            const std::string name = segment.substr(0, bracket);
            const TypeTree* child = nullptr;
            if (node)
                for (const TypeTree& candidate : node->m_Children)
                    if (name == candidate.m_Name.c_str())
                        child = &candidate;
            node = child && bracket != std::string::npos ? ArrayElementNode(*child) : child;
            // A pointer's target, as the source gives it.
            while (node && std::string(node->m_Type.c_str()) == "OffsetPtr" && !node->m_Children.empty() &&
                   std::string(node->m_Children.front().m_Name.c_str()) == "data")
            {
                out += ".data";
                node = &node->m_Children.front();
            }
        }
        return out;
    }

    // A clip's key times and values, event times and frame rate must be finite: the player
    // could not sample them (a damaged file's are dropped there with a warning).
    bool CheckClipNumbersFinite(const Json& fields, const std::string& path)
    {
        if (!fields.is_object())
            return true;
        const auto rate = fields.find("m_SampleRate");
        if (rate != fields.end() && HoldsNonFiniteNumber(*rate))
            return Fail(path + ".m_SampleRate", "the frame rate must be a finite number");
        bool ok = true;
        auto checkKeys =
            [&](const Json& keys, const std::string& keysPath, bool withValue, const char* what = "a key's ")
        {
            if (!keys.is_array())
                return;
            for (size_t k = 0; k < keys.size(); ++k)
                for (const char* member : {"time", "value"})
                {
                    if (!withValue && std::string(member) == "value")
                        continue;
                    const auto found = keys[k].is_object() ? keys[k].find(member) : keys[k].end();
                    if (keys[k].is_object() && found != keys[k].end() && HoldsNonFiniteNumber(*found))
                        ok = Fail(keysPath + "[" + std::to_string(k) + "]." + member,
                                  std::string(what) + member + " must be a finite number");
                }
        };
        for (const char* list :
             {"m_RotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves"})
        {
            const auto curves = fields.find(list);
            if (curves == fields.end() || !curves->is_array())
                continue;
            const bool pptr = std::string(list) == "m_PPtrCurves";
            for (size_t c = 0; c < curves->size(); ++c)
            {
                const Json& entry = (*curves)[c];
                if (!entry.is_object() || !entry.contains("curve"))
                    continue;
                const std::string curvePath = path + "." + list + "[" + std::to_string(c) + "].curve";
                const Json& curve = entry["curve"];
                if (pptr)
                    checkKeys(curve, curvePath, false);
                else if (curve.is_object() && curve.contains("m_Curve"))
                    checkKeys(curve["m_Curve"], curvePath + ".m_Curve", true);
            }
        }
        const auto events = fields.find("m_Events");
        if (events != fields.end())
            checkKeys(*events, path + ".m_Events", false, "an event's ");
        return ok;
    }

    // A mesh given by its fields is held to the index counts its topologies draw whole.
    bool CheckSubMeshCounts(const Json& subMeshes, const std::string& path)
    {
        if (!subMeshes.is_array())
            return true;
        for (size_t i = 0; i < subMeshes.size(); ++i)
        {
            const Json& sub = subMeshes[i];
            if (!sub.is_object() || !sub.contains("topology") || !sub.contains("indexCount") ||
                !sub["topology"].is_number_integer() || !sub["indexCount"].is_number_unsigned())
                continue;
            std::string problem;
            if (!CheckSubMeshIndexCount(int(i), sub["topology"].get<int>(), sub["indexCount"].get<uint64_t>(),
                                        problem))
                return Fail(path + ".m_SubMeshes[" + std::to_string(i) + "]", problem);
        }
        return true;
    }

    static bool IsCompressedClipSource(const Json& fields)
    {
        const auto compressed = fields.find("m_Compressed");
        return compressed != fields.end() && compressed->is_boolean() && compressed->get<bool>();
    }

    // A texture's pixels may come from an image file beside the source, a mesh's geometry from its
    // mesh source.
    bool ExpandImage(const Json& entry, int32_t classID, const Json& fields, Json& expanded,
                     const std::string& path)
    {
        const auto mesh = entry.find(kMeshSourceMember);
        if (mesh != entry.end())
        {
            const std::string meshPath = path + "." + kMeshSourceMember;
            if (classID != ClassID_Mesh)
                return Fail(meshPath, "only meshes take a mesh source");
            expanded = fields;
            std::string error;
            if (!ExpandMeshSource(*mesh, expanded, error))
                return Fail(meshPath, error);
            return true;
        }
        const auto navMesh = entry.find(kNavMeshSourceMember);
        if (navMesh != entry.end())
        {
            const std::string navPath = path + "." + kNavMeshSourceMember;
            if (classID != ClassID_NavMesh)
                return Fail(navPath, "only nav meshes take a nav mesh source");
            expanded = fields;
            std::string error;
            if (!ExpandNavMeshSource(*navMesh, expanded, error))
                return Fail(navPath, error);
            return true;
        }
        const auto terrain = entry.find(kTerrainSourceMember);
        if (terrain != entry.end())
        {
            const std::string terrainPath = path + "." + kTerrainSourceMember;
            if (classID != ClassID_TerrainData)
                return Fail(terrainPath, "only terrain data takes a terrain source");
            expanded = fields;
            std::string error;
            if (!ExpandTerrainSource(*terrain, fs::path(m_SourceName).parent_path().string(), expanded,
                                     error))
                return Fail(terrainPath, error);
            return true;
        }
        const auto tone = entry.find(kAudioToneMember);
        if (tone != entry.end())
        {
            const std::string tonePath = path + "." + kAudioToneMember;
            if (classID != ClassID_AudioClip)
                return Fail(tonePath, "only audio clips take a tone");
            expanded = fields;
            std::string error;
            if (!ExpandAudioTone(*tone, expanded, error))
                return Fail(tonePath, error);
            return true;
        }
        const auto font = entry.find(kFontSourceMember);
        if (font != entry.end())
        {
            const std::string fontPath = path + "." + kFontSourceMember;
            if (classID != ClassID_Font)
                return Fail(fontPath, "only fonts take a font source");
            expanded = fields;
            std::string error;
            if (!ExpandFontSource(*font, expanded, error))
                return Fail(fontPath, error);
            return true;
        }
        const auto distanceField = entry.find(kDistanceFieldFontMember);
        if (distanceField != entry.end())
        {
            const std::string fieldPath = path + "." + kDistanceFieldFontMember;
            const bool atlas = Object::IsDerivedFrom(classID, ClassID_Texture2D);
            if ((!atlas && classID != ClassID_MonoBehaviour) || entry.contains(kTextureImageMember))
                return Fail(fieldPath, "only a texture (its atlas) or a script asset (its tables) takes a "
                                       "distance-field font");
            const DistanceFieldFont* font = BuiltDistanceFieldFont(*distanceField, fieldPath);
            if (!font)
                return false;
            expanded = fields;
            if (atlas)
                ExpandDistanceFieldAtlas(*font, expanded);
            else
                ExpandDistanceFieldTables(*font, expanded);
            return true;
        }
        const auto sprite = entry.find(kSpriteSourceMember);
        if (sprite != entry.end())
        {
            const std::string spritePath = path + "." + kSpriteSourceMember;
            if (classID != ClassID_Sprite)
                return Fail(spritePath, "only sprites take a sprite source");
            expanded = fields;
            std::string error;
            if (!ExpandSpriteSource(
                    *sprite, expanded, error,
                    [this](const Json& texture, const std::string& image, float* rect, std::string& message)
                    { return FindAtlasRect(texture, image, rect, message); }))
                return Fail(spritePath, error);
            return true;
        }
        const auto atlas = entry.find(kTextureAtlasMember);
        if (atlas != entry.end())
        {
            const std::string atlasPath = path + "." + kTextureAtlasMember;
            if (!Object::IsDerivedFrom(classID, ClassID_Texture2D) || entry.contains(kTextureImageMember))
                return Fail(atlasPath, "only textures take an atlas, in place of an image");
            const AtlasLayout* layout = PackedAtlas(entry, atlasPath);
            if (!layout)
                return false;
            expanded = fields;
            ExpandAtlasTexture(*layout, expanded);
            return true;
        }
        const auto image = entry.find(kTextureImageMember);
        if (image == entry.end())
            return true;
        const std::string imagePath = path + "." + kTextureImageMember;
        if (!Object::IsDerivedFrom(classID, ClassID_Texture2D))
            return Fail(imagePath, "only textures take an image");
        expanded = fields;
        std::string error;
        if (!ExpandTextureImage(*image, fs::path(m_SourceName).parent_path().string(), expanded, error))
            return Fail(imagePath, error);
        return true;
    }

    // A distance-field font is made once for its atlas and its tables, which name it alike.
    const DistanceFieldFont* BuiltDistanceFieldFont(const Json& source, const std::string& path)
    {
        const std::string key = source.dump();
        auto found = m_DistanceFieldFonts.find(key);
        if (found != m_DistanceFieldFonts.end())
        {
            if (!found->second)
                Fail(path, "the distance-field font cannot be made");
            return found->second.get();
        }
        auto font = std::make_unique<DistanceFieldFont>();
        std::string error;
        if (!BuildDistanceFieldFont(source, *font, error))
        {
            Fail(path, error);
            font.reset();
        }
        return (m_DistanceFieldFonts[key] = std::move(font)).get();
    }

    // An atlas is packed once, for its texture and for every sprite that names one of its images.
    const AtlasLayout* PackedAtlas(const Json& entry, const std::string& path)
    {
        const int64_t pathID = entry.value(kPathID, Json(0)).get<int64_t>();
        auto found = m_Atlases.find(pathID);
        if (found != m_Atlases.end())
            return found->second.get();
        auto layout = std::make_unique<AtlasLayout>();
        std::string error;
        if (!PackAtlasSource(entry[kTextureAtlasMember], fs::path(m_SourceName).parent_path().string(),
                             *layout, error))
        {
            Fail(path, error);
            layout.reset();
        }
        return (m_Atlases[pathID] = std::move(layout)).get();
    }

    bool FindAtlasRect(const Json& texture, const std::string& image, float* rect, std::string& error)
    {
        const Json fileID = texture.value("m_FileID", Json()), pathID = texture.value("m_PathID", Json());
        const Json* atlas = nullptr;
        if (fileID == 0 && pathID.is_number_integer())
            for (size_t i = 0; i < m_Objects.Size(); ++i)
            {
                const SourceValue entry = m_Objects[i];
                if (entry.IsObject() && entry.Find(kPathID).ToJson() == pathID &&
                    entry.Find(kTextureAtlasMember).Exists())
                    atlas = &(m_AtlasEntries[i] = entry.ToJson());
            }
        if (!atlas)
        {
            error = "\"atlasImage\" needs a texture of this file with an atlas";
            return false;
        }
        const AtlasLayout* layout = PackedAtlas(*atlas, "the atlas of path ID " + pathID.dump());
        if (!layout)
        {
            error = "its atlas cannot be packed";
            return false;
        }
        const auto placed = layout->rects.find(image);
        if (placed == layout->rects.end())
        {
            error = "\"" + image + "\" is no image of the atlas";
            return false;
        }
        std::copy(placed->second.begin(), placed->second.end(), rect);
        return true;
    }

    // A shader's text may come from a file beside the source; it must parse as the player parses it.
    bool ReadShaderSource(Json& fields, const std::string& path)
    {
        std::string error;
        if (!ReadShaderSourceFile(fields, fs::path(m_SourceName).parent_path().string(), error))
            return Fail(path + "." + kFields + ".m_Script", error);
        const auto script = fields.find("m_Script");
        std::string messages;
        if (script != fields.end() && script->is_string() &&
            !CheckShaderText(script->get<std::string>(), messages))
            return Fail(path + "." + kFields + ".m_Script", "the shader does not parse:\n" + messages);
        return script == fields.end() || !script->is_string() ||
               ListShaderDependencies(fields, script->get<std::string>(), path);
    }

    // The player builds a shader as stored (baked): it finds the shaders its text names (UsePass,
    // fallback, dependencies) only in its dependency list. The engine fills that list as it looks
    // them up building the text; here they are the shaders of this file that give themselves
    // those names, added to any the source lists.
    bool ListShaderDependencies(Json& fields, const std::string& text, const std::string& path)
    {
        std::string ownName;
        std::vector<std::string> names;
        if (!ReadShaderTextReferences(text, ownName, names) || names.empty())
            return true;
        const std::map<std::string, int64_t>& shaders = ShadersOfFile();
        Json& list = fields["m_Dependencies"];
        if (!list.is_array())
            list = Json::array();
        for (const std::string& name : names)
        {
            const auto found = shaders.find(name);
            if (found == shaders.end())
                return Fail(path + "." + kFields + ".m_Script",
                            "the shader refers to shader '" + name +
                                "', and no shader of this file has that name");
            const Json reference = {{"m_FileID", 0}, {"m_PathID", found->second}};
            if (std::find(list.begin(), list.end(), reference) == list.end())
                list.push_back(reference);
        }
        return true;
    }

    // The name each shader of the file gives itself in its text, with its path ID (the first
    // of a name), read once.
    const std::map<std::string, int64_t>& ShadersOfFile()
    {
        if (m_ShaderNamesRead)
            return m_ShaderNames;
        m_ShaderNamesRead = true;
        const std::string folder = fs::path(m_SourceName).parent_path().string();
        for (size_t i = 0; i < m_Objects.Size(); ++i)
        {
            const SourceValue entry = m_Objects[i];
            const SourceValue pathID = entry.Find(kPathID);
            if (!entry.IsObject() || !entry.Find(kClass).StringEquals("Shader") || !pathID.IsInteger())
                continue;
            Json fields = entry.Find(kFields).ToJson();
            std::string error, name;
            std::vector<std::string> references;
            if (!fields.is_object() || !ReadShaderSourceFile(fields, folder, error))
                continue;
            const auto script = fields.find("m_Script");
            if (script != fields.end() && script->is_string() &&
                ReadShaderTextReferences(script->get<std::string>(), name, references))
                m_ShaderNames.emplace(name, pathID.GetInteger());
        }
        return m_ShaderNames;
    }

    // A script asset names its class; resolved against the loaded assemblies, it gives the
    // layout of the components that use it. References to it from this file mean the live
    // asset from now on.
    void KeepScriptAsset(int32_t pathID, std::unique_ptr<ContentObject> object)
    {
        if (object->Get()->GetClassID() != ClassID_MonoScript)
            return;
        object->Get()->AwakeAfterThreadedLoad();
        m_References->Bind(0, pathID, object->Get()->GetInstanceID());
        m_Scripts[pathID] = std::move(object);
    }

    // Most classes have no renamed field anywhere along their tree: their sources are not
    // walked for earlier names. A class's tree is shared by its objects unless their layout is
    // their own, so the answer is kept for the tree.
    bool MayUseEarlierNames(const ContentObject& object)
    {
        // A script component's fields may also be renamed under its script's class.
        if (object.Get()->HasInstanceSpecificLayout() || object.Get()->GetClassID() == ClassID_MonoBehaviour)
            return true;
        const auto [known, added] = m_TreesWithRenames.try_emplace(&object.GetTypeTree(), false);
        if (added)
            known->second = TreeHasRenames(object.GetTypeTree());
        return known->second;
    }

    // A script component's layout is its script's: bound to the script the source names before
    // anything is read, its type tree has the script's fields.
    bool BindInstanceLayout(ContentObject& object, const SourceValue& sourceFields, const std::string& path)
    {
        if (object.Get()->GetClassID() != ClassID_MonoBehaviour)
            return true;
        const SourceValue script = sourceFields.Find("m_Script");
        if (!script.Exists())
            return true;
        const SourceValue fileID = script.Find("m_FileID"), pathID = script.Find("m_PathID");
        if (!fileID.IsInteger() || !pathID.IsInteger())
            return Fail(path + "." + kFields + ".m_Script",
                        "expected {\"m_FileID\": ..., \"m_PathID\": ...}");
        // The layout comes from the script asset, which only this file's build holds: a script
        // of another file would leave the managed fields out, and the player, which knows the
        // script, would then find the component's data too short.
        if (fileID.GetInteger() != 0 && pathID.GetInteger() != 0)
            return Fail(path + "." + kFields + ".m_Script",
                        "the script asset of a script component must be in the same file as the component");
        const int32_t instanceID = m_References->FileReferenceToInstanceID(int32_t(fileID.GetInteger()),
                                                                           int32_t(pathID.GetInteger()));
        static_cast<MonoBehaviour*>(object.Get())->SetScript(instanceID);
        object.RebuildTypeTree();
        return true;
    }

    // A script's fields hold only references to objects of the content, of the fields' classes.
    bool CheckScriptReferences(const ContentObject& object, const std::vector<uint8_t>& data,
                               const std::string& path)
    {
        if (object.Get()->GetClassID() != ClassID_MonoBehaviour || !object.Get()->HasInstanceSpecificLayout())
            return true;
        FieldErrors errors;
        Json fields;
        if (!ReadFieldsAsJson(object.GetTypeTree(), data.data(), data.size(), fields, path, errors) ||
            !m_Targets->Check(object.GetTypeTree(), fields, path, errors))
            return FailAll(errors, nullptr);
        return true;
    }

    // The defaults as the class keeps them: a reset object may hold what reading completes (the
    // tag manager's default sorting layer), so they go through one read first.
    // Null on failure; otherwise the defaults, in `scratch` or in the cache.
    const SourceTree* ReadDefaults(const ContentObject& object, SourceTree& scratch, const std::string& path)
    {
        dynamic_array<uint8_t> defaultBytes(kMemTempAlloc);
        WriteObjectToBuffer(*object.Get(), defaultBytes, kReadWriteFromSerializedFile);
        ReadObjectFromBuffer(*object.Get(), defaultBytes, kReadWriteFromSerializedFile);
        WriteObjectToBuffer(*object.Get(), defaultBytes, kReadWriteFromSerializedFile);
        // Objects of one class mostly have the same defaults: the same bytes under the class's
        // one type tree read as the same fields, so they are read once. A script component's
        // layout is its script's, so its defaults are read every time.
        const bool shared = !object.Get()->HasInstanceSpecificLayout();
        DefaultFields* known = nullptr;
        if (shared)
        {
            known = &m_Defaults[object.Get()->GetClassID()];
            if (known->read && known->bytes.size() == defaultBytes.size() &&
                std::equal(defaultBytes.begin(), defaultBytes.end(), known->bytes.begin()))
            {
                return &known->fields;
            }
        }
        FieldErrors errors;
        Json fields;
        if (!ReadFieldsAsJson(object.GetTypeTree(), defaultBytes.data(), defaultBytes.size(), fields, path,
                              errors))
        {
            FailAll(errors, "the class's defaults do not follow its type tree");
            return nullptr;
        }
        SourceTree& tree = known ? known->fields : scratch;
        tree.FromJson(fields);
        if (!known)
            return &scratch;
        known->bytes.assign(defaultBytes.begin(), defaultBytes.end());
        known->read = true;
        return &known->fields;
    }

    // The class's defaults with the source's fields over them, in the binary form.
    bool EncodeFields(const ContentObject& object, const SourceValue& sourceFields, const std::string& path,
                      std::vector<uint8_t>& data)
    {
        SourceTree scratch;
        const SourceTree* defaults = ReadDefaults(object, scratch, path);
        if (!defaults)
            return false;
        FieldErrors errors;
        CheckFieldsOverDefaults(defaults->Root(), sourceFields, path, errors);
        if (!errors.Empty() && object.Get()->HasInstanceSpecificLayout())
            errors.Add(path, "the fields of its script are known only when the script asset is in this "
                             "file and its class is in the loaded assemblies (build with --managed DIR)");
        if (!errors.Empty() || !WriteFieldsOverDefaults(object.GetTypeTree(), defaults->Root(), sourceFields,
                                                        m_Limits, data, path, errors))
            return FailAll(errors, nullptr);
        return true;
    }

    bool ReadIntoObject(Object& object, std::vector<uint8_t>& data, const std::string& path)
    {
        // The object reads the encoded bytes where they are.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign_external(data.data(), data.size());
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
        transfer.GetReader().Begin(source, 0, source.GetLength());
        object.TransferRead(transfer);
        const bool outOfBounds = transfer.GetReader().IsOutOfBounds();
        const uint32_t read = transfer.GetReader().End();
        if (outOfBounds || read != bytes.size())
            return Fail(path, "the class read " + std::to_string(read) + " of the " +
                                  std::to_string(bytes.size()) + " bytes its type tree describes");
        return true;
    }

    // The class may refuse or change a value while reading (a key name it does not know, a
    // clamped setting); writing it again then gives other bytes. The first field that differs
    // is reported.
    void CheckKeptAsGiven(const ContentObject& object, const std::vector<uint8_t>& given,
                          const std::string& path)
    {
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToBuffer(*object.Get(), written, kReadWriteFromSerializedFile);
        if (written.size() == given.size() && std::equal(given.begin(), given.end(), written.begin()))
            return;
        FieldErrors errors;
        Json before, after;
        const std::string fieldsPath = path + "." + kFields;
        if (!ReadFieldsAsJson(object.GetTypeTree(), given.data(), given.size(), before, fieldsPath, errors) ||
            !ReadFieldsAsJson(object.GetTypeTree(), written.data(), written.size(), after, fieldsPath,
                              errors))
        {
            FailAll(errors, "the class wrote other data than it read");
            return;
        }
        std::string field = fieldsPath;
        const Json* value = nullptr;
        FindFirstDifference(before, after, fieldsPath, field, value);
        Fail(field, "the class does not keep this value (it reads back as " +
                        (value ? value->dump() : std::string("nothing")) + ")");
    }

    // The links of a transform inside this file (file ID 0); links to other files cannot
    // be followed here.
    void RecordHierarchyLinks(int32_t pathID, const SourceValue& fields)
    {
        HierarchyLinks& links = m_Hierarchy[pathID];
        links.entry = m_Entry;
        auto localPathID = [](const SourceValue& reference) -> int32_t
        {
            // A file ID of any number type that equals 0 (0, 0.0) names this file.
            const SourceValue fileID = reference.Find("m_FileID");
            if (!reference.IsObject() || !fileID.IsNumber() || fileID.GetReal() != 0)
                return 0;
            const SourceValue target = reference.Find("m_PathID");
            return target.IsInteger() ? int32_t(target.GetInteger()) : 0;
        };
        const SourceValue father = fields.Find("m_Father");
        if (father.Exists())
            links.father = localPathID(father);
        const SourceValue children = fields.Find("m_Children");
        for (size_t i = 0; i < children.Size() && children.IsArray(); ++i)
            links.children.push_back(localPathID(children[i]));
    }

    // The player repairs these on load, but a builder that writes them is wrong: a transform
    // listed among its own children or under one of its descendants, and parents that form
    // a loop.
    void CheckHierarchy()
    {
        for (const auto& [pathID, links] : m_Hierarchy)
        {
            // The chain above: a loop is reported once, by its smallest member.
            std::set<int32_t> ancestors;
            bool loop = false;
            for (int32_t walk = pathID; walk != 0;)
            {
                if (!ancestors.insert(walk).second)
                {
                    loop = true;
                    break;
                }
                const auto found = m_Hierarchy.find(walk);
                walk = found == m_Hierarchy.end() ? 0 : found->second.father;
            }
            if (loop && pathID == *ancestors.begin())
                Fail(EntryPath(links.entry) + "." + kFields + ".m_Father",
                     "the parents of path ID " + std::to_string(pathID) + " form a loop");
            for (size_t i = 0; i < links.children.size(); ++i)
            {
                const int32_t child = links.children[i];
                if (child == 0 || !ancestors.count(child))
                    continue;
                Fail(EntryPath(links.entry) + "." + kFields + ".m_Children[" + std::to_string(i) + "]",
                     child == pathID ? std::string("a transform cannot be its own child")
                                     : "path ID " + std::to_string(child) + " is a parent of this transform");
            }
        }
        m_Hierarchy.clear();
    }

    static std::string EntryPath(size_t index)
    {
        return std::string(kObjects) + "[" + std::to_string(index) + "]";
    }

    bool FailAll(const FieldErrors& errors, const char* summary)
    {
        for (const std::string& message : errors.messages)
            m_Errors.push_back(m_SourceName + ": " + message);
        if (summary)
            m_Errors.push_back(m_SourceName + ": " + summary);
        m_Failed = true;
        return false;
    }

    bool Fail(const std::string& path, const std::string& message)
    {
        m_Errors.push_back(m_SourceName + ": " + (path.empty() ? "" : path + ": ") + message);
        m_Failed = true;
        return false;
    }

    std::string m_SourceName;
    std::vector<std::string>& m_Errors;
    SerializedFileWriter m_Writer;
    FieldWriteLimits m_Limits;
    std::unordered_set<int32_t> m_PathIDs;
    ReferenceTable* m_References = nullptr;
    ScriptReferenceTargets* m_Targets = nullptr;
    std::vector<std::string> m_ExternalPaths;
    SourceTree m_Source;
    std::vector<uint8_t> m_Encoded;
    SourceValue m_Objects;
    size_t m_Entry = 0;                    // the index of the entry being built
    std::map<size_t, Json> m_AtlasEntries; // the entries of atlases that sprites named, as Json
    std::map<int64_t, std::unique_ptr<AtlasLayout>> m_Atlases;
    std::map<std::string, std::unique_ptr<DistanceFieldFont>> m_DistanceFieldFonts;
    std::map<int32_t, std::unique_ptr<ContentObject>> m_Scripts;
    std::map<std::string, int64_t> m_ShaderNames;
    bool m_ShaderNamesRead = false;
    // The links of every transform, with the index of its entry (its path is made only for
    // an error).
    struct HierarchyLinks
    {
        size_t entry = 0;
        int32_t father = 0;
        std::vector<int32_t> children;
    };
    std::map<int32_t, HierarchyLinks> m_Hierarchy;
    struct DefaultFields
    {
        bool read = false;
        std::vector<uint8_t> bytes;
        SourceTree fields;
    };
    std::map<int32_t, DefaultFields> m_Defaults;
    std::map<const TypeTree*, bool> m_TreesWithRenames;
    bool m_Failed = false;
};

bool WriteReplacing(const dynamic_array<uint8_t>& bytes, const std::string& outputPath)
{
    const std::string temporary = outputPath + ".partial";
    if (!WriteWholeFile(bytes.data(), bytes.size(), temporary))
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    std::error_code error;
    fs::rename(temporary, outputPath, error);
    if (error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
} // namespace

bool BuildSerializedFileBytes(const std::string& sourceText, const std::string& sourceName,
                              dynamic_array<uint8_t>& bytes, std::vector<std::string>& errors)
{
    SourceBuild build(sourceName, errors);
    return build.Build(sourceText, bytes);
}

namespace
{
// A valid source is parsed as it is read; any other is read whole, so that what is wrong with
// it is described by line and column.
bool BuildSourceFile(const std::string& sourcePath, dynamic_array<uint8_t>& bytes,
                     std::vector<std::string>& errors)
{
    {
        SourceBuild build(sourcePath, errors);
        if (build.ParseFile(sourcePath))
            return build.BuildParsed(bytes);
    }
    std::string text;
    std::error_code ignored;
    if (!ReadWholeFile(text, sourcePath) && !fs::is_regular_file(sourcePath, ignored))
    {
        // Said as the dump and the packer say it.
        errors.push_back(sourcePath + (!fs::exists(sourcePath, ignored) ? ": the file does not exist"
                                       : fs::is_regular_file(sourcePath, ignored) ? ": cannot be read"
                                                                                  : ": not a regular file"));
        return false;
    }
    return BuildSerializedFileBytes(text, sourcePath, bytes, errors);
}
} // namespace

bool BuildSerializedFile(const std::string& sourcePath, const std::string& outputPath,
                         std::vector<std::string>& errors)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!BuildSourceFile(sourcePath, bytes, errors))
        return false;
    if (!WriteReplacing(bytes, outputPath))
    {
        errors.push_back(outputPath + ": cannot be written");
        return false;
    }
    return true;
}

namespace
{
ContentBuildStepHook g_StepHook = nullptr;

void Step(int& step)
{
    if (g_StepHook)
        g_StepHook(step);
    ++step;
}

// The entries of an earlier output that a build does not make (the player's assemblies, other
// files put beside the content) go into the new folder too: linked, so that nothing is
// copied, or copied where a link cannot be made.
bool CarryOver(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(from, error);
    if (fs::is_symlink(status))
        fs::copy_symlink(from, to, error);
    else if (fs::is_directory(status))
    {
        fs::create_directory(to, error);
        for (const fs::directory_entry& entry : fs::directory_iterator(from, error))
            if (!CarryOver(entry.path(), to / entry.path().filename()))
                return false;
    }
    else if (fs::is_regular_file(status))
    {
        fs::create_hard_link(from, to, error);
        if (error)
        {
            error.clear();
            fs::copy_file(from, to, error);
        }
    }
    return !error;
}

// Swaps two folders in one step; false when the file system cannot (then nothing changed).
bool ExchangeFolders(const fs::path& a, const fs::path& b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The built files become the output folder in one step: they are written into a sibling
// folder, with whatever else the earlier output held, and that folder is swapped in. A build
// stopped at any point leaves the output wholly as it was or wholly new, never a mix; what a
// stopped build leaves beside it goes at the next build.
bool SwitchOutputFolder(const std::string& output, const std::vector<fs::path>& sources,
                        const std::vector<dynamic_array<uint8_t>>& built, std::vector<std::string>& errors)
{
    std::error_code error;
    const fs::path target = fs::path(output).lexically_normal();
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    const fs::path staging = parent / ("." + name + ".building");
    const fs::path previous = parent / ("." + name + ".previous");
    const bool existed = fs::is_directory(target, error);
    if (!existed && fs::exists(fs::symlink_status(target, error)))
    {
        errors.push_back(output + ": cannot be created");
        return false;
    }
    int step = 0;
    Step(step);
    fs::remove_all(staging, error);
    fs::remove_all(previous, error);
    fs::create_directories(staging, error);
    if (!fs::is_directory(staging, error))
    {
        errors.push_back(output + ": cannot be created");
        fs::remove_all(staging, error);
        return false;
    }
    bool ok = true;
    std::set<std::string> made;
    for (size_t i = 0; i < sources.size() && ok; ++i)
    {
        Step(step);
        const std::string file = sources[i].stem().string();
        made.insert(file);
        if (!WriteWholeFile(built[i].data(), built[i].size(), (staging / file).string()))
        {
            errors.push_back((target / file).string() + ": cannot be written");
            ok = false;
        }
    }
    if (ok && existed)
        for (const fs::directory_entry& entry : fs::directory_iterator(target, error))
        {
            const std::string entryName = entry.path().filename().string();
            if (made.count(entryName) || !ok)
                continue;
            Step(step);
            if (!CarryOver(entry.path(), staging / entryName))
            {
                errors.push_back(entry.path().string() + ": cannot be kept in the new output");
                ok = false;
            }
        }
    if (ok)
    {
        Step(step);
        if (!existed)
            fs::rename(staging, target, error);
        else if (!ExchangeFolders(staging, target))
        {
            // A file system without the exchange: the output is missing (never mixed) between
            // the two renames.
            fs::rename(target, previous, error);
            if (!error)
                fs::rename(staging, target, error);
        }
        else
            fs::rename(staging, previous, error);
        if (error)
        {
            errors.push_back(output + ": cannot be replaced");
            ok = false;
        }
    }
    Step(step);
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    fs::remove_all(previous, ignored);
    return ok;
}
} // namespace

void SetContentBuildStepHook(ContentBuildStepHook hook)
{
    g_StepHook = hook;
}

bool BuildContent(const std::string& source, const std::string& output, std::vector<std::string>& errors)
{
    std::error_code error;
    if (!fs::is_directory(source, error))
        return BuildSerializedFile(source, output, errors);
    std::vector<fs::path> sources;
    // A source that is not a regular file (a FIFO, a link to a device) is an error, never
    // skipped: the build would go on without it.
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error))
        if (entry.path().extension() == ".json")
            sources.push_back(entry.path());
    if (error)
    {
        errors.push_back(source + ": cannot be listed");
        return false;
    }
    std::sort(sources.begin(), sources.end());
    // Every source is built in memory first: a build with errors writes nothing, so the output
    // folder stays as it was (a player never meets half of a data folder).
    std::vector<dynamic_array<uint8_t>> built;
    bool ok = true;
    for (const fs::path& path : sources)
    {
        built.emplace_back(kMemSerialization);
        ok = BuildSourceFile(path.string(), built.back(), errors) && ok;
    }
    if (!ok)
        return false;
    return SwitchOutputFolder(output, sources, built, errors);
}
