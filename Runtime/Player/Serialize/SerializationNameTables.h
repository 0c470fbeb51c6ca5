#pragma once
// Two name tables kept for readers of older data: the earlier names of renamed fields, by
// (class name, current field name), and the type names a stored type may be received as.
// Only the text pointers are kept: every name must live for the whole run. Filled on the main
// thread during start-up (renames while the classes register, aliases when the persistent
// manager is made) and not locked.
#include <cstring>
#include <map>
#include <set>
#include <utility>

struct SerializationNameLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

struct SerializationNameTables
{
    struct FieldKeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int byClass = strcmp(a.first, b.first);
            return byClass != 0 ? byClass < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    typedef std::set<const char*, SerializationNameLess> NameSet;
    typedef std::map<std::pair<const char*, const char*>, NameSet, FieldKeyLess> FieldRenames;
    typedef std::multimap<const char*, const char*, SerializationNameLess> TypeNameAliases;

    FieldRenames fieldRenames;
    TypeNameAliases typeNameAliases;
};

// Runtime-static callbacks; the tables are also made on first use.
void CreateSerializationNameTables();
void DestroySerializationNameTables();

void RegisterFieldRename(const char* className, const char* earlierName, const char* currentName);
void RegisterTypeNameAlias(const char* storedType, const char* acceptedType);
// The built-in aliases.
void RegisterTypeNameAliases();
// Empties both tables.
void ClearTypeNameAliases();

// The earlier names of (class, current field name); null when none were registered.
const SerializationNameTables::NameSet* FindFieldRenames(const char* className, const char* currentName);
// The types a stored type may be received as, in registration order.
std::pair<SerializationNameTables::TypeNameAliases::const_iterator,
          SerializationNameTables::TypeNameAliases::const_iterator>
FindTypeNameAliases(const char* storedType);
