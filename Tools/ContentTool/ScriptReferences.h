#pragma once
// The object references of scripts' serialized fields, as one source's build meets them. A
// script reads a reference back as the object it names, so the build must have that object to
// give: for every reference of a script field it makes a stand-in of the named object (of the
// object's class, a script component or data asset bound to its script), which the field then
// holds and writes back as the same (file ID, path ID). The objects named are looked up in the
// source itself (file ID 0) and in the sources of its external files, found beside it as
// "<file name>.json" (the content's files). A reference is refused, with the field's path and
// why, when it names a path ID its file does not hold, a file that is not among the content's
// files, or an object of a class that is not the field's type or derived from it. A null
// reference (file ID 0, path ID 0) is always allowed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tools/ContentTool/ReferenceTable.h"
#include "Tools/ContentTool/SourceTree.h"
#include "Tools/ContentTool/TypeTreeJson.h"

class Object;
class TypeTree;

class ScriptReferenceTargets
{
  public:
    // The source's "objects", its external file paths and the folder its sources are in; the
    // table is the build's, which from now on loads stand-ins through this.
    ScriptReferenceTargets(const SourceValue& objects, const std::vector<std::string>& externals,
                           const std::string& sourceFolder, ReferenceTable& table);
    // The stand-ins are deleted (the table must still be in place).
    ~ScriptReferenceTargets();
    ScriptReferenceTargets(const ScriptReferenceTargets&) = delete;
    ScriptReferenceTargets& operator=(const ScriptReferenceTargets&) = delete;

    // Every reference among a script component's own fields (those after "m_Name" in its type
    // tree, with their arrays, lists and nested classes), given as its encoded fields read back;
    // false with errors when one is refused.
    bool Check(const TypeTree& root, const Json& fields, const std::string& path, FieldErrors& errors);

  private:
    // The entries of one file by path ID; `present` is false for a file without a source.
    struct TargetFile
    {
        bool present = false;
        std::string name;
        std::unique_ptr<SourceTree> tree; // external files only
        std::unordered_map<int32_t, SourceValue> entries;
    };

    const TargetFile& File(int32_t fileID);
    static void IndexEntries(const SourceValue& objects, TargetFile& file);
    void Walk(const TypeTree& node, const Json& value, const std::string& path, FieldErrors& errors);
    void CheckReference(const TypeTree& node, const Json& value, const std::string& path,
                        FieldErrors& errors);
    Object* MakeStandIn(int32_t instanceID, FileReference reference);
    bool ReadScriptFields(Object& script, const SourceValue& entry);

    std::vector<std::string> m_Externals;
    std::string m_SourceFolder;
    ReferenceTable& m_Table;
    std::map<int32_t, TargetFile> m_Files;
    std::vector<Object*> m_StandIns; // in the order made
};
