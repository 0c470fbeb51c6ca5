#pragma once
// The persistent manager that names files by path: paths are matched without regard to the
// case of A to Z, file indices are handed out densely and never reused, and a path keeps the
// spelling it was first added with.
#include <map>
#include <string>

#include "Runtime/Player/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
  public:
    explicit PathNamePersistentManager(uint32_t blockLimit) : PersistentManager(blockLimit) {}
    ~PathNamePersistentManager() override;

    int32_t FindOrAddExternal(const ExternalReference& reference, bool create) override;
    // No lock of its own: called inside locked operations.
    int32_t FindOrAddPath(const std::string& path, bool create) override;
    std::string GetPathName(int32_t fileIndex) override;
    ExternalReference GetExternalReference(int32_t fileIndex) override;

  private:
    std::map<std::string, int32_t> m_PathIndex; // lower-cased path -> file index
    dynamic_array<std::string> m_Paths;         // by file index, first spelling
};
