#include "ContentToolTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

#include "Classes/Registration/RegisterClasses.h"
#include "Tools/ContentTool/ContentBuilder.h"

void ContentToolFixture::SetUp()
{
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        InitializeEngineClasses(RegisterAllClasses);
    }
}

std::string ContentToolFixture::WriteSource(const std::string& name, const std::string& text)
{
    const std::string path = folder / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<uint8_t> ContentToolFixture::ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ContentToolFixture::Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::vector<std::string> ContentToolFixture::BuildText(const std::string& text, dynamic_array<uint8_t>& bytes)
{
    std::vector<std::string> errors;
    BuildSerializedFileBytes(text, "source.json", bytes, errors);
    return errors;
}

std::string ContentToolFixture::BuildBuiltinResources(const std::string& output)
{
    return BuildDefaultSource("vantu default resources", output);
}

std::string ContentToolFixture::BuildDefaultSource(const std::string& name, const std::string& output)
{
    const std::string errors = folder / "builtin-build.err";
    const std::string command = std::string(VANTU_CONTENT_TOOL) + " build '" + VANTU_CONTENT_SOURCES + "/" + name +
                                ".json' '" + output + "' --managed " +
                                VANTU_MANAGED_DIR + " > /dev/null 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    std::ifstream in(errors, std::ios::binary);
    std::stringstream text;
    text << "the content tool failed: " << in.rdbuf();
    return text.str();
}

bool AnyContains(const std::vector<std::string>& errors, const std::string& text)
{
    for (const std::string& error : errors)
        if (error.find(text) != std::string::npos)
            return true;
    return false;
}
