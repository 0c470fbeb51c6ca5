// The shader system's runtime statics: program start gives the largest global maximum LOD and an
// empty tag registry; exit clears the property-name, tag and keyword registries. The statics are
// created and destroyed once per process, so this runs in a process of its own.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"

TEST(ShaderSystemStatics, StartAndExitResetTheRegistries)
{
    Prismel::SetGlobalMaximumLOD(5);
    GetShaderTagID("Before");
    CreateRuntimeStatics();
    EXPECT_EQ(Prismel::GetGlobalMaximumLOD(), INT32_MAX);
    EXPECT_EQ(GetShaderTagID("Queue"), 0);

    const int32_t color = FastPropertyName("_Color").index;
    const int first = ShaderKeyword::Create("FIRST_KEYWORD");
    EXPECT_EQ(ShaderKeyword::Create("SECOND_KEYWORD"), first + 1);
    DestroyRuntimeStatics();
    EXPECT_STREQ(FastPropertyName::GetName(color), "<noninit>");
    EXPECT_STREQ(GetShaderTagName(0), "<unknown tag>");
    EXPECT_EQ(ShaderKeyword::Create("SECOND_KEYWORD"), first);
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
