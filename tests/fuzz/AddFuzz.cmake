# Given to a fuzz build as CMAKE_PROJECT_INCLUDE (scripts/fuzz): once the whole
# tree is defined, reads this folder's targets unless the tree already lists
# the folder (a deferred call may not add a sub-directory, but may include).
set(VELTANO_FUZZ ON CACHE BOOL "Build the libFuzzer targets (clang)")
function(_veltano_add_fuzz)
  if(NOT TARGET frame_fuzz)
    include(${CMAKE_SOURCE_DIR}/tests/fuzz/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _veltano_add_fuzz)
