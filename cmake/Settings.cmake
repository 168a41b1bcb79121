option(PELORIN_TESTS "Build the tests" ON)
set(PELORIN_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(PELORIN_GENERATED ${PROJECT_BINARY_DIR}/generated)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -ffp-contract=off
                    "SHELL:-Xclang -fno-pch-timestamp")
add_compile_definitions(GLM_FORCE_CTOR_INIT _GLIBCXX_ASSERTIONS)
add_link_options(-fuse-ld=mold)
include_directories(${PROJECT_SOURCE_DIR}/src)

if(PELORIN_SANITIZE)
    add_compile_options(-fsanitize=${PELORIN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${PELORIN_SANITIZE})
endif()

# Lists the .cpp files in and below the given folders.
function(pelorin_sources result)
    list(TRANSFORM ARGN APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Components register themselves from their source files, so a library of them is always linked whole.
function(pelorin_library name)
    add_library(${name}_objects STATIC ${ARGN})
    target_precompile_headers(${name}_objects REUSE_FROM pelorin_precompiled)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
    set_property(TARGET ${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
endfunction()

function(pelorin_program name)
    add_executable(${name} ${ARGN})
    target_precompile_headers(${name} REUSE_FROM pelorin_precompiled)
endfunction()
