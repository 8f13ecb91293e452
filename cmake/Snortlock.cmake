find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLite3 REQUIRED)
# The engine's outside libraries are found here, once, so that their imported targets are
# known in every folder that links the tree's libraries.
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

# snortlock_include_root(TARGET SCOPE): gives TARGET an include root of its own holding only its
# folder (a link to it, at the folder's place in the tree), so that "engine/ui/Image.h" is found
# through the root of engine_ui and through nothing else. A target sees the headers of its own
# folder and of the targets it links; a header of any other folder fails to build.
function(snortlock_include_root target scope)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(root "${CMAKE_BINARY_DIR}/include-roots/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# snortlock_library(NAME [SOURCES...] [DEPS...]): a static library of the sources of the current
# folder (recursively, *.cpp) unless SOURCES is given; a folder without sources (records only)
# gives an interface library. Every program takes the tree's libraries whole
# (snortlock_link_whole), so each component registration beside its class is in it whether or
# not code names the class.
function(snortlock_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT A_SOURCES)
    add_library(${name} INTERFACE)
    snortlock_include_root(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  snortlock_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY SNORTLOCK_TREE_LIBRARIES ${name})
endfunction()

# snortlock_program(NAME SOURCES... DEPS...): an executable of the tree, seeing the headers of its
# own folder and of DEPS only.
function(snortlock_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  snortlock_include_root(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# Every target defined below DIR, into `out`.
function(snortlock_targets_below dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    snortlock_targets_below("${child}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project's own library targets among the link items ITEMS (a `$<LINK_ONLY:...>` read
# through), into `out`.
function(snortlock_library_items items out)
  set(found)
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(TARGET "${item}")
      get_target_property(imported "${item}" IMPORTED)
      get_target_property(type "${item}" TYPE)
      if(NOT imported AND type MATCHES "LIBRARY$")
        list(APPEND found "${item}")
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Appends LIBRARY and the project libraries it links to the global list SNORTLOCK_LINK_ORDER,
# each after those it needs (a depth-first walk).
function(snortlock_walk_links library)
  get_property(order GLOBAL PROPERTY SNORTLOCK_LINK_ORDER)
  if(library IN_LIST order)
    return()
  endif()
  get_target_property(items ${library} INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${library} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${library} LINK_LIBRARIES)
    list(APPEND items ${own})
  endif()
  snortlock_library_items("${items}" deps)
  foreach(dep IN LISTS deps)
    snortlock_walk_links(${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SNORTLOCK_LINK_ORDER ${library})
endfunction()

# Called once, when the whole tree is configured: every program takes each tree library it needs
# whole ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>) and once. A static program starts without the dynamic
# loader binding the tree's C++ symbols to one another (most of the start of a program linked to
# the tree as 36 shared libraries), and whole archives keep the component registrations no code
# names. Each program lists all the project libraries it reaches, each before those it needs, so
# that CMake repeats none of them on its link line (a whole archive linked twice defines
# everything twice); every other mention of a tree library takes the same feature.
function(snortlock_link_whole)
  get_property(libraries GLOBAL PROPERTY SNORTLOCK_TREE_LIBRARIES)
  snortlock_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(items ${target} LINK_LIBRARIES)
    if(NOT items)
      continue()
    endif()
    snortlock_library_items("${items}" direct)
    set_property(GLOBAL PROPERTY SNORTLOCK_LINK_ORDER "")
    foreach(library IN LISTS direct)
      snortlock_walk_links(${library})
    endforeach()
    get_property(order GLOBAL PROPERTY SNORTLOCK_LINK_ORDER)
    list(REVERSE order)
    list(REMOVE_ITEM items ${direct})
    set_property(TARGET ${target} PROPERTY SNORTLOCK_LINKS ${items} ${order})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(links ${target} SNORTLOCK_LINKS)
    if(links)
      set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "${links}")
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${target} ${property})
      if(NOT items)
        continue()
      endif()
      set(whole)
      foreach(item IN LISTS items)
        if(item IN_LIST libraries)
          set(item "$<LINK_LIBRARY:WHOLE_ARCHIVE,${item}>")
        elseif(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$" AND CMAKE_MATCH_1 IN_LIST libraries)
          set(item "$<LINK_ONLY:$<LINK_LIBRARY:WHOLE_ARCHIVE,${CMAKE_MATCH_1}>>")
        endif()
        list(APPEND whole "${item}")
      endforeach()
      set_property(TARGET ${target} PROPERTY ${property} "${whole}")
    endforeach()
  endforeach()
endfunction()

# The optimisation of the tests' own code (empty: the build type's). Most of a test file's compile
# is generating the GoogleTest, gmock and nlohmann/json code it instantiates; the libraries under
# test, and the tests' helper libraries, keep the build type's level.
set(SNORTLOCK_TEST_OPTIMIZE "" CACHE STRING "Optimisation flags of the test programs' own sources, e.g. -Og")

# snortlock_test(NAME SOURCES... DEPS... [SPLIT CASE...] [COST SECONDS]): one GoogleTest
# executable, one ctest entry. Each SPLIT case (a test's name) is an entry of its own, NAME_CASE,
# beside the rest, so that a long case runs while other entries do; COST, about the seconds the
# entries take, has ctest start them first in a build folder that has not run them yet.
function(snortlock_test name)
  cmake_parse_arguments(A "" "TIMEOUT;COST" "SOURCES;DEPS;LABELS;SPLIT" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${SNORTLOCK_TEST_OPTIMIZE})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(entries ${name})
  set(split)
  foreach(case IN LISTS A_SPLIT)
    add_test(NAME ${name}_${case} COMMAND ${name} --gtest_filter=*.${case} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    list(APPEND entries ${name}_${case})
    list(APPEND split "*.${case}")
  endforeach()
  if(split)
    list(JOIN split ":" split)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${split} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "SNORTLOCK_SOURCE_DIR=${CMAKE_SOURCE_DIR};SNORTLOCK_BINARY_DIR=${CMAKE_BINARY_DIR};SNORTLOCK_ASSETS_DIR=${SNORTLOCK_ASSETS_DIR}")
  if(A_COST)
    set_tests_properties(${entries} PROPERTIES COST ${A_COST})
  endif()
  if(A_LABELS)
    set_tests_properties(${entries} PROPERTIES LABELS "${A_LABELS}")
  endif()
  # Once the folder's add_dependencies have been read (EVAL fixes the names now: a deferred
  # call reads its variables when it runs).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL snortlock_label_test [[${name}]] [[${entries}]])")
endfunction()

# Labels the ctest entries of TARGET without labels by what it starts: the game binary makes
# them "end-to-end", the backend server "server", nothing "unit"; `ctest -L unit` runs the fast
# ones alone.
function(snortlock_label_test target entries)
  get_test_property(${target} LABELS labels)
  if(labels)
    return()
  endif()
  get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
  set(label unit)
  if("snortlock" IN_LIST deps)
    set(label end-to-end)
  elseif("snortlock-backend" IN_LIST deps)
    set(label server)
  endif()
  set_tests_properties(${entries} PROPERTIES LABELS ${label})
endfunction()

# snortlock_bench(NAME SOURCES... DEPS...): a benchmark program; never a test.
function(snortlock_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/BenchTrees.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # `cmake --build --preset bench` builds them all.
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
  target_compile_definitions(${name} PRIVATE SNORTLOCK_BUILD_TREE="${CMAKE_BINARY_DIR}"
    SNORTLOCK_SOURCE_TREE="${CMAKE_SOURCE_DIR}" SNORTLOCK_ASSETS_TREE="${SNORTLOCK_ASSETS_DIR}")
endfunction()

# Precompiled headers: the standard library and nlohmann/json are parsed by nearly every
# translation unit, and parsing them was half the time of most. Each is compiled once per kind
# of target and reused by every target of the kind, since a header precompiled for a library
# (-fPIC) cannot serve a program (-fPIE); the tests' also holds GoogleTest. Only headers from
# outside the tree go in, so that each of our headers still has to include what it uses for a
# build with SNORTLOCK_PCH off (or a test of its own header) to compile.
set(SNORTLOCK_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio>
  <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set>
  <sstream> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp>)

# The donor of one kind (library, program, test): a target of that kind with nothing else to build.
function(snortlock_pch_donor kind)
  set(name snortlock_pch_${kind})
  set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  if(kind STREQUAL "library")
    file(WRITE ${source} "// The donor of the libraries' precompiled header.\n")
    add_library(${name} STATIC ${source})
  else()
    file(WRITE ${source} "// The donor of the ${kind}s' precompiled header.\nint main() { return 0; }\n")
    add_executable(${name} ${source})
  endif()
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
  set(headers ${SNORTLOCK_PCH_HEADERS})
  if(kind STREQUAL "test")
    # GoogleTest's own definitions (GTEST_HAS_PTHREAD...) must match those of its users.
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    # Built as the tests are, so that it serves them.
    target_compile_options(${name} PRIVATE ${SNORTLOCK_TEST_OPTIMIZE})
  endif()
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Gives every C++ library and program of the tree the precompiled header of its kind; a program
# that links GoogleTest is a test.
function(snortlock_precompile_all)
  if(NOT SNORTLOCK_PCH)
    return()
  endif()
  snortlock_pch_donor(library)
  snortlock_pch_donor(program)
  if(SNORTLOCK_TESTS)
    snortlock_pch_donor(test)
  endif()
  snortlock_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target MATCHES "^snortlock_pch_")
      continue()
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      set(kind library)
    elseif(type STREQUAL "EXECUTABLE")
      get_target_property(links ${target} LINK_LIBRARIES)
      set(kind program)
      if(links MATCHES "GTest::")
        set(kind test)
      endif()
    else()
      continue()
    endif()
    if(TARGET snortlock_pch_${kind})
      target_precompile_headers(${target} REUSE_FROM snortlock_pch_${kind})
    endif()
  endforeach()
endfunction()
