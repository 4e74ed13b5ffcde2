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

# veltano_library(<name> [QT] [DEPS <targets>...] [SOURCES <extra files>...])
# Builds every .cpp of the current folder (not its sub-folders) into a static
# library. QT turns on moc and links Qt Widgets.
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
  add_library(${name} STATIC ${srcs} ${A_SOURCES})
  _veltano_expose(${name})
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

# veltano_test(<name> [QT] [OWN_MAIN] [DEPS ...])
# One GoogleTest executable from every .cpp of the current folder. Qt tests run
# on the offscreen platform (their main sets it); every test gets the sample
# installation in data/. The test properties take one environment entry only:
# the discovery script splits a list into separate properties.
# OWN_MAIN: the folder brings its own main() (a Qt test that needs a
# QApplication for the whole run).
function(veltano_test name)
  cmake_parse_arguments(A "QT;OWN_MAIN" "" "DEPS;SOURCES" ${ARGN})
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
  target_compile_definitions(${name} PRIVATE
    VELTANO_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    VELTANO_TEST_TMP="${CMAKE_BINARY_DIR}/testtmp")
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    _veltano_autogen_on_new_files(${name} ${srcs} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELTANO_HOME=${CMAKE_SOURCE_DIR}/data"
               TIMEOUT 300)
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
