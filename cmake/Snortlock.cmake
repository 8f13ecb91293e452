find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLite3 REQUIRED)
# The engine's outside libraries are found here, once, so that a program linking the objects of
# several facilities (snortlock_static_program) sees all their targets.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(simdjson REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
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
  set_property(TARGET ${name} PROPERTY SNORTLOCK_TREE_LIBRARY TRUE)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# Appends to `objects` the tree libraries under `target` (itself included), each after those it
# needs, and to `outside` the libraries from outside the tree that they link.
function(snortlock_collect_libraries target objects outside)
  get_property(seen GLOBAL PROPERTY SNORTLOCK_COLLECTED)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY SNORTLOCK_COLLECTED ${target})
  get_target_property(deps ${target} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(TARGET ${dep})
      get_target_property(inTree ${dep} SNORTLOCK_TREE_LIBRARY)
    else()
      set(inTree FALSE)
    endif()
    if(inTree)
      snortlock_collect_libraries(${dep} ${objects} ${outside})
    elseif(dep)
      set_property(GLOBAL APPEND PROPERTY ${outside} ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ${objects} ${target})
endfunction()

# snortlock_static_program(NAME SOURCES... LIBS...): an executable built from the objects of LIBS
# and of every tree library they need, linked to the outside libraries alone. Linked to the
# tree's shared libraries, a program spends most of its start in the dynamic loader binding
# their C++ symbols to one another. Every object of those libraries is in it, so each
# component registration beside its class is too, and the objects come in the order the
# libraries need each other, so static initialisers run in the same order as when shared.
function(snortlock_static_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set_property(GLOBAL PROPERTY SNORTLOCK_COLLECTED "")
  set_property(GLOBAL PROPERTY ${name}_OBJECTS "")
  set_property(GLOBAL PROPERTY ${name}_OUTSIDE "")
  foreach(lib IN LISTS A_LIBS)
    snortlock_collect_libraries(${lib} ${name}_OBJECTS ${name}_OUTSIDE)
  endforeach()
  get_property(libraries GLOBAL PROPERTY ${name}_OBJECTS)
  get_property(outside GLOBAL PROPERTY ${name}_OUTSIDE)
  list(REMOVE_DUPLICATES outside)
  # The program's own sources see the libraries' headers and definitions without linking them.
  add_library(${name}_sources OBJECT ${A_SOURCES})
  target_link_libraries(${name}_sources PRIVATE ${A_LIBS})
  set(objects $<TARGET_OBJECTS:${name}_sources>)
  foreach(lib IN LISTS libraries)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_executable(${name} ${objects})
  target_link_libraries(${name} PRIVATE ${outside})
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
