# Helpers shared by every subsystem's CMakeLists.

# vantu_subsystem_library(NAME DIR [DEPS...]): one library (static, or shared in the test tree) from every .cpp below DIR.
function(vantu_subsystem_library name dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/NewDelete\\.cpp$")
    add_library(${name} ${VANTU_LIBRARY_TYPE} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_options(${name} PRIVATE ${VANTU_FUZZ_INSTRUMENT})
endfunction()

# vantu_executable(NAME SOURCES...): every program links the engine-wide operator new/delete,
# so that every library in the process allocates through the memory manager.
function(vantu_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE VantuNewDelete VantuCore)
endfunction()
