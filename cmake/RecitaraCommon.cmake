# Shared build rules. Every folder of the tree uses these helpers, so that a new
# component is one folder with its own CMakeLists.txt and touches nothing else.

if(WIN32)
  set(RECITARA_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE INTERNAL "")
  # Ship no MinGW runtime DLLs: everything the programs need is inside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
# The 32-bit Linux tree (cmake/linux-i686.cmake). The installed GoogleTest and benchmark
# libraries are the host's 64-bit ones.
if(NOT WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(RECITARA_NATIVE32 ON)
else()
  set(RECITARA_NATIVE32 OFF)
endif()
if(NOT WIN32 AND NOT RECITARA_NATIVE32)
  find_package(GTest REQUIRED)
endif()

set(RECITARA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
set(RECITARA_WARNINGS_RELAXED -Wall -Wextra -Werror)

set(RECITARA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests/bin CACHE INTERNAL "")
set(RECITARA_PLATFORM_BIN_DIR ${CMAKE_BINARY_DIR}/platform CACHE INTERNAL "")

# add_subdirectory for every child folder that has a CMakeLists.txt.
function(recitara_add_children dir)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(recitara_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${RECITARA_WARNINGS}>)
endfunction()

# Place a Windows binary where a user would find it after unpacking: dist/ or dist/<subdir>/.
function(recitara_dist target)
  set(sub "${ARGN}")
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${RECITARA_DIST_DIR}/${sub}
    PREFIX "")
endfunction()

# Every DLL of ours, deliverable or stand-in: pthread_once without a TLS slot, in place of the
# thread library's (common/dll_once.cpp), so that loading and freeing it leaves nothing behind.
function(recitara_dll target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/common/dll_once.cpp)
  target_link_options(${target} PRIVATE -Wl,--wrap=pthread_once)
endfunction()

# Place a stand-in of an outside component under build/<tree>/platform/<name>/.
# Stand-ins never go into dist/.
function(recitara_platform_bin target name)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${RECITARA_PLATFORM_BIN_DIR}/${name}
    LIBRARY_OUTPUT_DIRECTORY ${RECITARA_PLATFORM_BIN_DIR}/${name}
    PREFIX "")
endfunction()

# A GoogleTest binary. Native: <name>_test; Windows: <name>_test.exe, run under Wine by scripts/test.
# recitara_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
function(recitara_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(target ${name}_test)
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} recitara_test_common GTest::gtest GTest::gtest_main)
  recitara_warnings(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RECITARA_TEST_BIN_DIR})
endfunction()

if(WIN32 OR RECITARA_NATIVE32)
  # GoogleTest for the Windows and 32-bit tests, built from Debian's source package with this
  # toolchain.
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
endif()

# The Aozora Bunko texts that the tests and benchmarks read (the Windows ones through Wine's
# Z: drive) sit in ../shared/aozora beside the repository (beside its main checkout, for a
# work tree). Set here, before any folder that uses it is read.
set(aozora_default ${CMAKE_SOURCE_DIR}/../shared/aozora)
if(NOT EXISTS ${aozora_default})
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --path-format=absolute --git-common-dir
                  OUTPUT_VARIABLE git_common OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_common)
    get_filename_component(main_checkout ${git_common} DIRECTORY)
    set(aozora_default ${main_checkout}/../shared/aozora)
  endif()
endif()
get_filename_component(aozora_default ${aozora_default} ABSOLUTE)
set(RECITARA_AOZORA_DIR ${aozora_default} CACHE PATH "Folder of the Aozora Bunko test texts (works/, edge/)")
