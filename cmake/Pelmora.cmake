# One static library per source folder: every .cpp of the folder belongs to it.
function(pelmora_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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
function(pelmora_add_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(unit ${source} NAME_WE)
    set(target ${folder}_${unit})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE pelmora_${folder} pelmora_testsupport pelmora_version ${ARG_DEPS})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;PELMORA_CONFIG_DIR=${CMAKE_CURRENT_BINARY_DIR}/config-${target};ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endfunction()
