# One static library per source folder: every .cpp of the folder belongs to it, and with
# RECURSE those of its subfolders too (a folder split by job, such as app/).
function(pelmora_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(pelmora_${name} STATIC ${sources} ${headers})
    target_include_directories(pelmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pelmora_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(pelmora_${name} INTERFACE)
    target_include_directories(pelmora_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pelmora_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test executable per *_test.cpp of a tests/ folder, linked to that folder's library,
# run by ctest with the offscreen platform, a C.UTF-8 locale and a private config folder.
# With RECURSE the tests of its subfolders too (they mirror the library's subfolders), which
# find the folder's shared fixtures by their bare names.
#
# A test whose checks rely on permission bits (an unreadable folder, a read-only file) gets a
# name beginning with "Unprivileged" (TEST(Suite, UnprivilegedWhatItChecks), also TEST_F and
# TEST_P); nothing else is needed. Root ignores those bits, and CI runs the tests as root, so
# such tests run in a ctest entry of their own, <executable>_unprivileged, through
# tests/support/run-unprivileged: as they are for an ordinary user, as uid 65534 with folders of
# its own for root, skipped with the reason where neither is possible. The main entry leaves
# them out, and the executable itself leaves them out when started by hand as root.
set(PELMORA_UNPRIVILEGED_FILTER "*.Unprivileged*")

function(pelmora_add_tests folder)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(unit ${source} NAME_WE)
    set(target ${folder}_${unit})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE pelmora_${folder} pelmora_testsupport pelmora_version ${ARG_DEPS})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # Tests run from their own folder: the parser program is named to them outright.
    add_dependencies(${target} pelmora-parser)
    set(environment "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;PELMORA_CONFIG_DIR=${CMAKE_CURRENT_BINARY_DIR}/config-${target};ASAN_OPTIONS=detect_leaks=0;PELMORA_PARSER=$<TARGET_FILE:pelmora-parser>")
    add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${PELMORA_UNPRIVILEGED_FILTER})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")

    # A test named so in a file read here adds the entry; cmake reads the file again when it changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} unprivileged REGEX "TEST(_F|_P)?\\([A-Za-z0-9_]+, *Unprivileged")
    if(unprivileged)
      add_test(NAME ${target}_unprivileged
               COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/run-unprivileged $<TARGET_FILE:${target}>
                       --gtest_filter=${PELMORA_UNPRIVILEGED_FILTER})
      set_tests_properties(${target}_unprivileged PROPERTIES
        TIMEOUT 300 SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}")
    endif()
  endforeach()
endfunction()
