#pragma once
// A fresh folder below $VANTU_TEST_TMP (or /tmp) for one test, removed with everything in it
// when the test ends. Removal uses the standard library, not the code under test.
#include <stdlib.h>

#include "TestTemporaryRoot.h"
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

class TempFolder
{
  public:
    TempFolder()
    {
        std::string root = TestTemporaryRoot();
        std::error_code ignored;
        std::filesystem::create_directories(root, ignored);
        std::string pattern = root + "/vantu-XXXXXX";
        if (mkdtemp(&pattern[0]))
            m_Path = pattern;
    }
    ~TempFolder()
    {
        if (m_Path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Writes a small file (folders above it must exist).
    static void Touch(const std::string& path, const std::string& contents = "x")
    {
        if (FILE* file = fopen(path.c_str(), "wb"))
        {
            fwrite(contents.data(), 1, contents.size(), file);
            fclose(file);
        }
    }

  private:
    std::string m_Path;
};
