# Helpers shared by every subsystem's CMakeLists.

# vantu_subsystem_library(NAME DIR [DEPS...]): one library (static, or shared in the test tree) from every .cpp below DIR.
function(vantu_subsystem_library name dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    # The global operators are a library of their own (Runtime/Core/NewDelete).
    list(FILTER srcs EXCLUDE REGEX "/Core/NewDelete/")
    add_library(${name} ${VANTU_LIBRARY_TYPE} ${srcs})
    vantu_library_batches(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_options(${name} PRIVATE ${VANTU_FUZZ_INSTRUMENT})
    if(name MATCHES "^VantuPlatform")
        vantu_library_precompile(${name} STANDARD)
    else()
        vantu_library_precompile(${name} ENGINE)
    endif()
endfunction()

# vantu_exclude_sources(TARGET REGEX): drops the target's sources whose path matches REGEX (files
# below a library's folder that another library builds).
function(vantu_exclude_sources target regex)
    get_target_property(srcs ${target} SOURCES)
    list(FILTER srcs EXCLUDE REGEX "${regex}")
    set_property(TARGET ${target} PROPERTY SOURCES ${srcs})
endfunction()

# vantu_precompile(TARGET STANDARD|ENGINE [EXTRA HEADERS...]): with VANTU_PRECOMPILED_HEADERS,
# the target's C++ files start from one precompiled parse of the standard library's common
# headers (and, for ENGINE, the object model's), plus any extra headers given. The platform
# layer gets only the standard ones: it sits below the object model.
function(vantu_precompile target kind)
    if(NOT VANTU_PRECOMPILED_HEADERS)
        if(ARGN)
            target_precompile_headers(${target} PRIVATE ${ARGN})
        endif()
        return()
    endif()
    if(kind STREQUAL "ENGINE")
        set(header ${PROJECT_SOURCE_DIR}/cmake/PrecompiledEngine.h)
    else()
        set(header ${PROJECT_SOURCE_DIR}/cmake/PrecompiledStandard.h)
    endif()
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>" ${ARGN})
endfunction()

# vantu_library_precompile(TARGET STANDARD|ENGINE): an engine library's precompiled header. The
# libraries compile with the same options but for definitions of their own (export symbols, the
# threads flag, paths), which the precompiled headers do not read: the first library of a kind
# parses its header and the later ones reuse that parse.
function(vantu_library_precompile target kind)
    get_property(host GLOBAL PROPERTY VANTU_PRECOMPILE_HOST_${kind})
    if(VANTU_PRECOMPILED_HEADERS AND host)
        target_precompile_headers(${target} REUSE_FROM ${host})
    else()
        vantu_precompile(${target} ${kind})
        set_property(GLOBAL PROPERTY VANTU_PRECOMPILE_HOST_${kind} ${target})
    endif()
endfunction()

# vantu_optimise_in_debug_tree(FILES...): files of the current directory's targets that a debug
# tree compiles optimised all the same (still with the tree's sanitizers; no fast math, so results
# stay the same to the bit), with their own copies of the inline functions they call: hot loops
# that at -O0 would take a call and a check for every element. They compile alone, in every tree
# that compiles in batches, so that every tree's batches are the same.
function(vantu_optimise_in_debug_tree)
    set_source_files_properties(${ARGN} PROPERTIES VANTU_OWN_UNIT ON)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-O2;-fvisibility-inlines-hidden"
                                                       SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# vantu_executable(NAME SOURCES...): every program links the engine-wide operator new/delete,
# so that every library in the process allocates through the memory manager.
function(vantu_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE VantuNewDelete VantuCore)
endfunction()

# With VANTU_PRECOMPILED_HEADERS (the test tree and the run tree) a library's files compile a
# batch to a unit: each file instantiates the same standard library and object model templates,
# which a unit instantiates (and optimises, or the sanitizers and the fuzzer's coverage
# instrument) once. The benchmarks' tree compiles file by file, which keeps each file's own
# includes honest.
set(VANTU_LIBRARY_BATCH_SIZE 8 CACHE STRING "Engine library files compiled together as one unit")

# Files whose own file-local names (helpers in an anonymous namespace, static functions and
# constants) are also another file's in the same library, so that in one unit they would clash:
# each compiles alone, in its place. The libcurl loader, too: it includes the header that turns
# every other file's curl calls into calls through the loaded library without those macros.
set(VANTU_UNBATCHED_SOURCES
    Platform/Web/CurlTransfer.cpp
    Classes/InputScriptParser.cpp
    Runtime/Animation/AnimationClip.cpp
    Runtime/Animation/AnimationSampling.cpp
    Runtime/Animation/AnimationState.cpp
    Runtime/Camera/ForwardRenderLoop.cpp
    Runtime/Camera/ImageFilters.cpp
    Runtime/Camera/LightSelection.cpp
    Runtime/Gaitrix/Animator/AnimatorUpdate.cpp
    Runtime/Gaitrix/Animator/GaitrixAnimation.cpp
    Runtime/Gaitrix/AvatarRoot.cpp
    Runtime/Gaitrix/AxesConversion.cpp
    Runtime/Gaitrix/BlendTree.cpp
    Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.cpp
    Runtime/IMGUI/GUIStyle.cpp
    Runtime/Mono/Bindings/VantuEngineAnimationClip.cpp
    Runtime/Mono/Bindings/VantuEngineAnimator.cpp
    Runtime/Mono/Bindings/VantuEngineAudioSource.cpp
    Runtime/Mono/Bindings/VantuEngineCamera.cpp
    Runtime/Mono/Bindings/VantuEngineGUIStyle.cpp
    Runtime/Mono/Bindings/VantuEngineGUIText.cpp
    Runtime/Mono/Bindings/VantuEngineLight.cpp
    Runtime/Mono/Bindings/VantuEngineMaterial.cpp
    Runtime/Mono/Bindings/VantuEngineMesh.cpp
    Runtime/Mono/Bindings/VantuEngineMonoBehaviour.cpp
    Runtime/Mono/Bindings/VantuEngineRenderer.cpp
    Runtime/Mono/Bindings/VantuEngineSprite.cpp
    Runtime/Mono/Bindings/VantuEngineTerrain.cpp
    Runtime/Mono/Bindings/VantuEngineTouchScreenKeyboard.cpp
    Runtime/Mono/MonoScriptCache.cpp
    Runtime/Mono/Serialization/MonoTransferCommandList.cpp
    Runtime/Navigation/NavMeshObstacle.cpp
    Runtime/Navigation/NavMeshTiles.cpp
    Runtime/Navigation/NavTileData.cpp
    Runtime/Particles/ParticleSystemModules.cpp
    Runtime/Particles/ParticleSystemUpdate.cpp
    Runtime/Physics/WheelCollider.cpp
    Runtime/Physics2D/SimpleColliders2D.cpp
    Runtime/Player/Settings/QualitySettings.cpp
    Runtime/Shaders/Shader.cpp
    Runtime/Shaders/TexEnvCombinerReader.cpp
    Runtime/Terrain/DetailRenderer.cpp
    Runtime/Terrain/SplatDatabase.cpp
    Runtime/Terrain/SplatMaterialSet.cpp
    Runtime/Terrain/TreeLayerRenderer.cpp
    Runtime/UI/UIRenderer.cpp
    Runtime/iOS/GameCenterLeaderboards.cpp
    Tools/ContentTool/DistanceFieldFontSource.cpp
)

# vantu_sources_in_several(OUT TARGET...): the sources that more than one of the targets compile
# (such a file would need a batch in each, but it can be in one only).
function(vantu_sources_in_several out)
    set(all)
    foreach(target ${ARGN})
        get_target_property(srcs ${target} SOURCES)
        list(REMOVE_DUPLICATES srcs)
        list(APPEND all ${srcs})
    endforeach()
    set(once ${all})
    list(REMOVE_DUPLICATES once)
    foreach(src ${once})
        list(FIND all ${src} at)
        list(REMOVE_AT all ${at})
    endforeach()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# vantu_library_batches(TARGET): the library's files are compiled in batches, once every source
# is known (vantu_apply_library_batches, after the last library).
function(vantu_library_batches target)
    if(VANTU_PRECOMPILED_HEADERS)
        set_property(GLOBAL APPEND PROPERTY VANTU_LIBRARY_BATCHED_TARGETS ${target})
    endif()
endfunction()

# The batches are files of our own that include a run of the library's sources, and they take
# those sources' place in its list: the objects link, and their static initialisers run, in the
# order the separate files did (CMake's own batches link in an order of their own, and put
# the files left out after every unit). A file given options or definitions of its own, a
# generated file and a file that two libraries compile stay alone, in their place, and end the
# batch before them. A batch names its sources from the checkout's root, which every library
# has on its include path: its text is the same in a clone elsewhere, for the compiler cache.
function(vantu_apply_library_batches)
    get_property(targets GLOBAL PROPERTY VANTU_LIBRARY_BATCHED_TARGETS)
    vantu_sources_in_several(several ${targets})
    foreach(target ${targets})
        get_target_property(srcs ${target} SOURCES)
        get_target_property(target_dir ${target} SOURCE_DIR)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(out)
        set(batch)
        set(count 0)
        foreach(src ${srcs} "")
            set(alone ON)
            if(src MATCHES "\\.cpp$" AND NOT src IN_LIST several)
                cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} OUTPUT_VARIABLE path)
                cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
                cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
                set(alone OFF)
                if(NOT inside OR relative IN_LIST VANTU_UNBATCHED_SOURCES)
                    set(alone ON)
                endif()
                foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                                 SKIP_PRECOMPILE_HEADERS SKIP_UNITY_BUILD_INCLUSION GENERATED VANTU_OWN_UNIT)
                    get_property(value SOURCE ${src} TARGET_DIRECTORY ${target} PROPERTY ${property})
                    if(value)
                        set(alone ON)
                    endif()
                endforeach()
            endif()
            list(LENGTH batch size)
            if(batch AND (alone OR size EQUAL VANTU_LIBRARY_BATCH_SIZE))
                string(LENGTH "${count}" digits)
                if(digits EQUAL 1)
                    set(count "00${count}")
                elseif(digits EQUAL 2)
                    set(count "0${count}")
                endif()
                set(file ${binary_dir}/${target}.batches/batch${count}.cpp)
                set(text "// Generated: a batch of ${target}'s sources, compiled as one unit.\n")
                foreach(member ${batch})
                    string(APPEND text "#include \"${member}\"\n")
                endforeach()
                file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
                list(APPEND out ${file})
                math(EXPR count "${count} + 1")
                set(batch)
            endif()
            if(alone)
                if(NOT src STREQUAL "")
                    list(APPEND out ${src})
                endif()
            else()
                cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                list(APPEND batch ${path})
            endif()
        endforeach()
        set_property(TARGET ${target} PROPERTY SOURCES ${out})
        # What the library is built from, for the checks of which library a file belongs to.
        set_property(TARGET ${target} PROPERTY VANTU_LIBRARY_SOURCES ${srcs})
    endforeach()
endfunction()

# The sanitizers symbolize their reports (and the leak suppressions match function names) with
# llvm-symbolizer, which Debian's llvm-14 installs on the path only as llvm-symbolizer-14, a name
# the sanitizers do not take for it: the tests are told of the one in LLVM's own folder rather
# than left to find a plain name on the path.
find_program(VANTU_SYMBOLIZER NAMES llvm-symbolizer PATHS /usr/lib/llvm-14/bin NO_DEFAULT_PATH
             DOC "The sanitizers' symbolizer (Debian package llvm-14)")
find_program(VANTU_SYMBOLIZER NAMES llvm-symbolizer)

# The thread sanitizer's tree runs its tests with these settings:
# - The sanitizer delivers an asynchronous signal to a thread that waits for a mutex only once
#   the thread has the mutex. The scripting runtime's default way of stopping the world signals
#   each thread and waits for their answers while it holds the collector's lock: a thread of the
#   runtime that waits for that lock never answers, and the collection never ends (about one
#   start-and-stop of the runtime in ten hung). The runtime stops its threads at their safe
#   points instead, with no signals.
# - The GL driver draws on the calling thread, as the test suites' own main has it: its
#   rasteriser threads hand each other fences inside the driver, which is not instrumented, and
#   the sanitizer, seeing only their calls into the C library, takes them for races.
# - The tree's suppressions.
set(VANTU_TSAN_TEST_SETTINGS "MONO_THREADS_SUSPEND=coop" "LP_NUM_THREADS=0"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/ThreadSanitizerSuppressions.txt")

# vantu_sanitizer_test_environment(): every test of the calling directory gets the symbolizer's
# path in its environment and, in the thread sanitizer's tree, the runtime settings above. Called
# at the end of a directory's list file, after the tests' own environments are set.
function(vantu_sanitizer_test_environment)
    if(NOT VANTU_SANITIZE)
        return()
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test ${tests})
        if(VANTU_SYMBOLIZER)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                         "ASAN_SYMBOLIZER_PATH=${VANTU_SYMBOLIZER}" "UBSAN_SYMBOLIZER_PATH=${VANTU_SYMBOLIZER}"
                         "TSAN_SYMBOLIZER_PATH=${VANTU_SYMBOLIZER}")
        endif()
        if(VANTU_SANITIZE STREQUAL "thread")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${VANTU_TSAN_TEST_SETTINGS})
        endif()
    endforeach()
endfunction()
