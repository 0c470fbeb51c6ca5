# Helpers shared by every subsystem's CMakeLists.

# vantu_subsystem_library(NAME DIR [DEPS...]): one library (static, or shared in the test tree) from every .cpp below DIR.
function(vantu_subsystem_library name dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/NewDelete\\.cpp$")
    add_library(${name} ${VANTU_LIBRARY_TYPE} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_options(${name} PRIVATE ${VANTU_FUZZ_INSTRUMENT})
    if(name MATCHES "^VantuPlatform")
        vantu_precompile(${name} STANDARD)
    else()
        vantu_precompile(${name} ENGINE)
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

# vantu_executable(NAME SOURCES...): every program links the engine-wide operator new/delete,
# so that every library in the process allocates through the memory manager.
function(vantu_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE VantuNewDelete VantuCore)
endfunction()
