#pragma once
// Shared set-up of the content tool's tests: the engine's classes started once per process the
// way the tool starts them, a temporary folder, and the tool's log output captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

struct ContentToolFixture : ::testing::Test
{
    void SetUp() override;

    // Writes a text file into the temporary folder; its path.
    std::string WriteSource(const std::string& name, const std::string& text);
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static bool Exists(const std::string& path);
    // Builds the text; the errors, empty when the build succeeded.
    std::vector<std::string> BuildText(const std::string& text, dynamic_array<uint8_t>& bytes);
    // The default content's built-in resources into the file: they hold the default GUI skin, a
    // script object, so the tool hosts the scripting runtime, as a process. The tool's errors,
    // empty when the build succeeded.
    std::string BuildBuiltinResources(const std::string& output);
    // One file of the default content, built by the content tool with the game's scripts: an
    // empty text, or the tool's errors.
    std::string BuildDefaultSource(const std::string& name, const std::string& output);
    // The default game's data folder, built by the content tool: the suite's shared build of it
    // (VANTU_DEFAULT_GAME_DATA, when it was built from these sources and assemblies), else a build
    // into the temporary folder. Empty, with the tool's errors, when the build failed.
    std::string DefaultGameData(std::string& errors);
    static std::string SharedDefaultGameData();

    TempFolder folder;
    LogCapture log;
};

// True when some error contains the text.
bool AnyContains(const std::vector<std::string>& errors, const std::string& text);
