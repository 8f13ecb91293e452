find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLite3 REQUIRED)
if(SNORTLOCK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SNORTLOCK_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Adds every direct or nested subfolder of DIR that holds a CMakeLists.txt, in sorted order,
# stopping the descent at the first CMakeLists found on a branch.
function(snortlock_add_children dir)
  set(root "${CMAKE_SOURCE_DIR}/${dir}")
  if(NOT IS_DIRECTORY "${root}")
    return()
  endif()
  if(EXISTS "${root}/CMakeLists.txt")
    # Build folders without spaces: Ninja reads a quoted depfile path as a file name with
    # quotes, so objects under "kit/Sound Management" would never learn their headers.
    string(REPLACE " " "_" binary "${dir}")
    add_subdirectory("${root}" "${CMAKE_BINARY_DIR}/${binary}")
    return()
  endif()
  file(GLOB entries LIST_DIRECTORIES true "${root}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}")
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${entry}")
      snortlock_add_children("${rel}")
    endif()
  endforeach()
endfunction()

# snortlock_library(NAME [SOURCES...] [DEPS...]): a library of the sources of the current
# folder (recursively, *.cpp) unless SOURCES is given. Libraries are shared so that every
# component registration beside its class is loaded, whether or not code names the class,
# and so that the many test programs link fast.
function(snortlock_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# snortlock_test(NAME SOURCES... DEPS...): one GoogleTest executable, one ctest entry.
function(snortlock_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "SNORTLOCK_SOURCE_DIR=${CMAKE_SOURCE_DIR};SNORTLOCK_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
  # Once the folder's add_dependencies have been read (EVAL fixes the name now: a deferred
  # call reads its variables when it runs).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL snortlock_label_test [[${name}]])")
endfunction()

# Labels a test without labels by what it starts: the game binary makes it "end-to-end", the
# backend server "server", nothing "unit"; `ctest -L unit` runs the fast ones alone.
function(snortlock_label_test name)
  get_test_property(${name} LABELS labels)
  if(labels)
    return()
  endif()
  get_target_property(deps ${name} MANUALLY_ADDED_DEPENDENCIES)
  set(label unit)
  if("snortlock" IN_LIST deps)
    set(label end-to-end)
  elseif("snortlock-backend" IN_LIST deps)
    set(label server)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${label})
endfunction()

# snortlock_bench(NAME SOURCES... DEPS...): a benchmark program; never a test.
function(snortlock_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/BenchTrees.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE SNORTLOCK_BUILD_TREE="${CMAKE_BINARY_DIR}"
    SNORTLOCK_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
endfunction()
