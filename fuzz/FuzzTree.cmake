# The fuzz targets need clang's libFuzzer, and every library they exercise compiled with its
# instrumentation: they get a build tree of their own (<tree>/fuzz), configured with clang and
# built as part of this tree. Without clang nothing of this is built or tested.
find_program(VANTU_FUZZ_CLANG NAMES clang++-14 clang++)
find_program(VANTU_FUZZ_CLANG_C NAMES clang-14 clang)
if(NOT VANTU_FUZZ_CLANG OR NOT VANTU_FUZZ_CLANG_C)
    message(STATUS "clang not found: the fuzz targets are not built")
    return()
endif()

include(ExternalProject)
set(VANTU_FUZZ_TREE ${CMAKE_BINARY_DIR}/fuzz)
# The inner build does not share the outer one's job limit: it gets its own, small by default.
set(VANTU_FUZZ_JOBS 2 CACHE STRING "Parallel jobs of the fuzz tree's build")
ExternalProject_Add(VantuFuzzTree
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VANTU_FUZZ_TREE}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DVANTU_FUZZ_TARGETS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DCMAKE_CXX_COMPILER=${VANTU_FUZZ_CLANG} -DCMAKE_C_COMPILER=${VANTU_FUZZ_CLANG_C}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VANTU_FUZZ_TREE} -j ${VANTU_FUZZ_JOBS}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD TRUE)

# vantu_fuzz_test(NAME RUNS [FUZZER ARGS...]): a short run of the fuzzer NAMEFuzzer from the
# seeds its corpus generator NAMEFuzzCorpus writes; a crash fails the test and keeps its input.
function(vantu_fuzz_test name runs)
    add_test(NAME ${name}Fuzzer
             COMMAND ${CMAKE_COMMAND} -E env bash ${PROJECT_SOURCE_DIR}/fuzz/run-fuzzer
                     ${VANTU_FUZZ_TREE}/bin/${name}Fuzzer $<TARGET_FILE:${name}FuzzCorpus> ${runs} ${ARGN})
    set_tests_properties(${name}Fuzzer PROPERTIES TIMEOUT 600)
endfunction()

# The seed corpus is made by our own writer when the test runs, in a temporary folder.
vantu_executable(SerializedFileFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/SerializedFileFuzzCorpus.cpp)
target_link_libraries(SerializedFileFuzzCorpus PRIVATE VantuPlayer)
target_link_libraries(SerializedFileFuzzCorpus PRIVATE VantuClassRegistration)
vantu_fuzz_test(SerializedFile 2000)

# The web file fuzzer's seeds come from the content tool's packer.
vantu_executable(WebFileFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/WebFileFuzzCorpus.cpp)
target_link_libraries(WebFileFuzzCorpus PRIVATE VantuContentTool)
vantu_fuzz_test(WebFile 2000)

# The shader text parser's seeds are the sample shaders of its tests.
vantu_executable(PrismelParserFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/PrismelParserFuzzCorpus.cpp)
target_include_directories(PrismelParserFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/tests/Shaders/Prismel)
vantu_fuzz_test(PrismelParser 20000 -dict=${PROJECT_SOURCE_DIR}/fuzz/PrismelParser.dict)
# The program binary cache files' seeds are written by a small generator of their layout.
vantu_executable(ProgramBinaryFileFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/ProgramBinaryFileFuzzCorpus.cpp)
vantu_fuzz_test(ProgramBinaryFile 2000)

# The preferences file fuzzer's seeds are files the preferences writer makes.
vantu_executable(UserDefaultsFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/UserDefaultsFuzzCorpus.cpp)
target_link_libraries(UserDefaultsFuzzCorpus PRIVATE VantuPlatform)
vantu_fuzz_test(UserDefaults 2000)
# The assembly check's seeds are the assemblies this tree compiles.
vantu_executable(AssemblyImageFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/AssemblyImageFuzzCorpus.cpp)
target_compile_definitions(AssemblyImageFuzzCorpus PRIVATE
                           VANTU_SEED_ASSEMBLIES="${VANTU_ENGINE_ASSEMBLY}:${VANTU_GAME_ASSEMBLY}")
add_dependencies(AssemblyImageFuzzCorpus VantuEngineAssembly VantuGameAssembly)
vantu_fuzz_test(AssemblyImage 4000)
# The fog patch's seeds: shader pairs of both language versions.
vantu_executable(GLSLFogPatchFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/GLSLFogPatchFuzzCorpus.cpp)
vantu_fuzz_test(GLSLFogPatch 20000)
# The image entry's seeds are the codec test fixtures, made by other encoders.
vantu_executable(ImageDecoderFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/ImageDecoderFuzzCorpus.cpp)
target_include_directories(ImageDecoderFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/tests/Shaders/Textures)
vantu_fuzz_test(ImageDecoder 20000)

vantu_executable(RemoteNotificationFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/RemoteNotificationFuzzCorpus.cpp)
vantu_fuzz_test(RemoteNotification 20000)

vantu_executable(ResponseHeadFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/ResponseHeadFuzzCorpus.cpp)
vantu_fuzz_test(ResponseHead 20000)
# The GPU program text reader's seeds: program texts of both language versions and other tags.
vantu_executable(GLSLProgramTextFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/GLSLProgramTextFuzzCorpus.cpp)
vantu_fuzz_test(GLSLProgramText 20000)
# The input script reader's seeds: scripts with every kind of line.
vantu_executable(InputScriptFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/InputScriptFuzzCorpus.cpp)
vantu_fuzz_test(InputScript 20000)
# The texture readers' seeds: the codec fixtures and textures written by the classes themselves.
vantu_executable(TextureFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/TextureFuzzCorpus.cpp)
target_include_directories(TextureFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/tests/Shaders/Textures
                           ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(TextureFuzzCorpus PRIVATE VantuClassRegistration)
vantu_fuzz_test(Texture 20000)
# The material reader's seeds: materials written by the class itself.
vantu_executable(MaterialFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/MaterialFuzzCorpus.cpp)
target_include_directories(MaterialFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(MaterialFuzzCorpus PRIVATE VantuClassRegistration)
vantu_fuzz_test(Material 20000)
# The mesh reader's seeds: meshes written by the class itself, raw and compressed.
vantu_executable(MeshFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/MeshFuzzCorpus.cpp)
target_include_directories(MeshFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(MeshFuzzCorpus PRIVATE VantuClassRegistration)
vantu_fuzz_test(Mesh 20000)
# The camera readers' seeds: cameras and camera settings written by the classes themselves.
vantu_executable(CameraFuzzCorpus ${PROJECT_SOURCE_DIR}/fuzz/CameraFuzzCorpus.cpp)
target_include_directories(CameraFuzzCorpus PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(CameraFuzzCorpus PRIVATE VantuClassRegistration)
vantu_fuzz_test(Camera 20000)
