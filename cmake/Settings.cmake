option(PELORIN_TESTS "Build the tests" ON)
set(PELORIN_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(PELORIN_GENERATED ${PROJECT_BINARY_DIR}/generated)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -ffp-contract=off -pthread
                    "SHELL:-Xclang -fno-pch-timestamp")
add_compile_definitions(GLM_FORCE_CTOR_INIT _GLIBCXX_ASSERTIONS)
add_link_options(-fuse-ld=mold -pthread)

if(PELORIN_SANITIZE)
    add_compile_options(-fsanitize=${PELORIN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${PELORIN_SANITIZE})
endif()
if(PELORIN_SANITIZE MATCHES fuzzer)
    # Clang 14 cannot assemble some functions that carry both this check and the fuzzer's counters.
    add_compile_options(-fno-sanitize=function)
    add_compile_options(-fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/FuzzCoverageIgnored.txt)
endif()

# Lists the .cpp files in and below the given folders.
function(pelorin_sources result)
    list(TRANSFORM ARGN APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# The arguments of each function below: the sources, and after PRECOMPILE the headers to precompile in place of the
# common ones.
function(pelorin_fill target)
    cmake_parse_arguments(arg "" "" PRECOMPILE ${ARGN})
    target_sources(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
    if(arg_PRECOMPILE)
        target_precompile_headers(${target} PRIVATE ${arg_PRECOMPILE})
    else()
        target_precompile_headers(${target} REUSE_FROM pelorin_precompiled)
    endif()
endfunction()

# A library of which a program takes what it calls.
function(pelorin_library name)
    add_library(${name} STATIC)
    pelorin_fill(${name} ${ARGN})
endfunction()

# A library that is always linked whole, because its classes register themselves from their source files.
# Its own settings go on the target <name>_objects.
function(pelorin_whole_library name)
    add_library(${name}_objects OBJECT)
    pelorin_fill(${name}_objects ${ARGN})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_objects)
    target_sources(${name} INTERFACE
        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:${name}_objects>>")
endfunction()

# A program's code begins at a huge page boundary of the file and of memory, so that the kernel can back it with huge
# pages when the game advises it (platform/HugePages). Its functions are exported, so that the log's stack traces can
# name them.
function(pelorin_program name)
    add_executable(${name})
    pelorin_fill(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_options(${name} PRIVATE LINKER:-z,max-page-size=0x200000,-z,separate-loadable-segments)
endfunction()

file(CONFIGURE OUTPUT ${PELORIN_GENERATED}/Precompiled.cpp CONTENT "")
add_library(pelorin_precompiled OBJECT ${PELORIN_GENERATED}/Precompiled.cpp)
# Named in quotes, so that the generated header includes them from the include path rather than by their absolute
# paths, which differ from clone to clone.
target_precompile_headers(pelorin_precompiled PRIVATE [["Precompiled.h"]])
target_include_directories(pelorin_precompiled PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
