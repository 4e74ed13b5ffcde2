# Build helpers shared by every subsystem folder.
#
# Each library exposes only its own folder to the targets that link it: the
# include root of a target is a generated folder that holds a link named after
# the subsystem's path, so "#include "model/ObjectO.h"" compiles only in a
# target that links `model`, and an upward include fails to build.

set(VELTANO_INC_ROOT ${CMAKE_BINARY_DIR}/inc)

function(_veltano_expose target)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^\\.\\.")
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${VELTANO_INC_ROOT}/${target})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Moc runs when the autogen step runs, and with Ninja that step does not rerun
# for a header added to the folder later: an existing build then links without
# the new class's meta-object. The configure run that the glob triggers keeps
# the target's list of sources; when the list changed, it removes the step's
# stamp so the step runs again and mocs the new header.
function(_veltano_autogen_on_new_files target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  list(SORT ARGN)
  string(REPLACE ";" "\n" content "${ARGN}\n")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${content}")
  endif()
endfunction()

# STATIC or SHARED, as VELTANO_SHARED_LIBS asks (the root CMakeLists says why).
function(_veltano_library_type out)
  if(VELTANO_SHARED_LIBS)
    set(${out} SHARED PARENT_SCOPE)
  else()
    set(${out} STATIC PARENT_SCOPE)
  endif()
endfunction()

# Compiles a target's sources in batches of eight when the option asks for it.
# The sources of a batch share one anonymous namespace, so helpers local to a
# source carry names of their own.
function(_veltano_unity target option)
  if(${option})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch's helpers in anonymous namespaces are not the batch file's own,
    # which GCC would report for every class built on one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# veltano_library(<name> [QT] [DEPS <targets>...] [SOURCES <extra files>...])
# Builds every .cpp of the current folder (not its sub-folders) into a
# library (shared unless VELTANO_SHARED_LIBS is off). QT turns on moc and links Qt Widgets.
function(veltano_library name)
  cmake_parse_arguments(A "QT" "" "DEPS;SOURCES" ${ARGN})
  if(A_QT AND VELTANO_ONLY_CORE)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A subsystem folder may be laid out before its first source arrives.
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps AND NOT A_SOURCES)
    return()
  endif()
  # A library links only the layers below it: every library of ours that it
  # names is defined already (the root adds the folders lower layers first), so
  # a link upward, and with it an include upward, stops the configuration.
  foreach(dep ${A_DEPS})
    if(NOT dep MATCHES "::" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${name} links ${dep}, which is no layer below it")
    endif()
  endforeach()
  _veltano_library_type(type)
  add_library(${name} ${type} ${srcs} ${A_SOURCES})
  _veltano_expose(${name})
  _veltano_unity(${name} VELTANO_UNITY_LIBS)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    _veltano_autogen_on_new_files(${name} ${srcs} ${A_SOURCES})
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# veltano_program(<name> [QT] [DEPS ...] SOURCES ...)
function(veltano_program name)
  cmake_parse_arguments(A "QT" "" "DEPS;SOURCES" ${ARGN})
  if(A_QT AND VELTANO_ONLY_CORE)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    _veltano_autogen_on_new_files(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
endfunction()

# The one source that names the sample installation and the tests' scratch
# folder; written only when its text changes, so it is rebuilt only then.
function(_veltano_test_paths)
  if(TARGET veltano_test_paths)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/veltano_test_paths.cpp)
  set(data "${CMAKE_SOURCE_DIR}/data")
  set(tmp "${CMAKE_BINARY_DIR}/testtmp")
  file(CONFIGURE OUTPUT ${src} @ONLY CONTENT [=[
// Generated by cmake/Veltano.cmake.
extern "C" const char* VeltanoTestDataDir() { return "@data@"; }
extern "C" const char* VeltanoTestTmpRoot() { return "@tmp@"; }
]=])
  # The scratch folder of one test process, removed when its tests passed.
  # And the watch that writes a hung test's call stacks (TestHangWatch.cpp).
  add_library(veltano_test_paths STATIC ${src} ${CMAKE_SOURCE_DIR}/tests/common/TestScratch.cpp
    ${CMAKE_SOURCE_DIR}/tests/common/TestHangWatch.cpp)
  target_link_libraries(veltano_test_paths PRIVATE GTest::gtest)
endfunction()

# Whether this machine lets a process have a network of its own (a fresh
# loopback and nothing else): tests of the whole program then run side by
# side, each program listening on its discovery ports in its own network.
# Sets VELTANO_OWN_NETWORK to the script that runs a command so, or to "".
function(_veltano_own_network)
  if(DEFINED VELTANO_OWN_NETWORK)
    return()
  endif()
  set(script "")
  find_program(_unshare unshare)
  find_program(_ip ip PATHS /sbin /usr/sbin)
  if(_unshare AND _ip)
    # As root the network alone; otherwise inside a user namespace of its own.
    foreach(flags "-n" "-rn")
      execute_process(COMMAND ${_unshare} ${flags} ${_ip} link set lo up
                      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
      if(rc EQUAL 0)
        set(script ${CMAKE_BINARY_DIR}/run-in-own-network)
        file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [=[
#!/bin/sh
# Generated by cmake/Veltano.cmake: runs the command in a network of its own.
exec "@_unshare@" @flags@ /bin/sh -c '"@_ip@" link set lo up && exec "$@"' sh "$@"
]=])
        file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
        break()
      endif()
    endforeach()
  endif()
  if(script)
    message(STATUS "End-to-end tests run side by side, each in a network of its own")
  else()
    message(STATUS "End-to-end tests take turns: no network of their own on this machine")
  endif()
  set(VELTANO_OWN_NETWORK "${script}" CACHE INTERNAL "")
endfunction()

# veltano_test(<name> [QT] [OWN_MAIN] [OWN_NETWORK] [DEPS ...])
# One GoogleTest executable from every .cpp of the current folder. Qt tests run
# on the offscreen platform (their main sets it); every test gets the sample
# installation in data/. The test properties take one environment entry only:
# the discovery script splits a list into separate properties.
# OWN_MAIN: the folder brings its own main() (a Qt test that needs a
# QApplication for the whole run).
# LOCK <name>: no two tests holding the same lock run at once (tests of the
# whole program share the discovery ports its manufacturer identity gives).
# OWN_NETWORK: each test runs in a network of its own where the machine allows
# it, and then needs no LOCK; elsewhere the LOCK holds.
function(veltano_test name)
  cmake_parse_arguments(A "QT;OWN_MAIN;OWN_NETWORK" "LOCK" "DEPS;SOURCES" ${ARGN})
  if(A_QT AND VELTANO_ONLY_CORE)
    return()
  endif()
  # A suite whose library has no sources yet is left out rather than failing.
  foreach(dep ${A_DEPS})
    if(NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT A_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
  # Most of a test source's compile time is the headers every test includes
  # (GoogleTest, Qt, the subsystem's own); compiled in batches, a suite pays
  # for them once per batch instead of once per source. The test code itself
  # needs no optimising: the code under test is built as it ships, or as the
  # sanitizer tree builds it.
  _veltano_unity(${name} VELTANO_UNITY_TESTS)
  target_compile_options(${name} PRIVATE -O0)
  # In the tree that builds the fuzz targets too, the libraries carry the
  # fuzzer's coverage counters and comparison hooks; the test code needs none
  # of them, which only make it slower to compile and to run.
  if(CMAKE_CXX_FLAGS MATCHES "fuzzer-no-link")
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # The folders come from one generated source (TestPaths.h says why).
  _veltano_test_paths()
  target_link_libraries(${name} PRIVATE veltano_test_paths)
  if(VELTANO_TEST_PCH)
    # GoogleTest's headers are most of what a test source compiles; the
    # paths header joins them, as a precompiled header must come first.
    target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/TestPaths.h
      <gtest/gtest.h> <gmock/gmock.h> <functional> <memory> <string> <vector>)
  else()
    target_compile_options(${name} PRIVATE -include TestPaths.h)
  endif()
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    _veltano_autogen_on_new_files(${name} ${srcs} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
  set(lock)
  set(cost)
  if(A_OWN_NETWORK)
    _veltano_own_network()
    # Tests of the whole program take seconds each where most take
    # milliseconds: started first, they do not end a parallel run alone (ctest
    # learns the real costs from later runs in the same build).
    set(cost COST 10)
  endif()
  if(A_OWN_NETWORK AND VELTANO_OWN_NETWORK)
    # The test runner starts every test (and the listing of them) through it.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${VELTANO_OWN_NETWORK})
  elseif(A_LOCK)
    set(lock RESOURCE_LOCK ${A_LOCK})
  endif()
  # A sanitizer's run takes several times as long; its waits scale the same
  # way (tests/common/TestWait.h).
  set(timeout 300)
  if(VELTANO_SANITIZE)
    set(timeout 1200)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELTANO_HOME=${CMAKE_SOURCE_DIR}/data"
               LABELS ${name} TIMEOUT ${timeout} ${lock} ${cost})
endfunction()

# Adds the listed sub-folders of <base> that exist and hold a CMakeLists.txt,
# so a subsystem joins the build as soon as it has code.
function(veltano_add_subdirs base)
  foreach(d ${ARGN})
    set(dir ${CMAKE_SOURCE_DIR}/${base}/${d})
    if(EXISTS ${dir}/CMakeLists.txt)
      string(REPLACE "/" "_" bin ${base}_${d})
      add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${bin})
    endif()
  endforeach()
endfunction()
