# Adds DIR itself when it holds a CMakeLists.txt; its own file decides about deeper folders.
function(tallicor_add_subdirectories_of dir)
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every direct child folder of the current folder that holds a CMakeLists.txt.
function(tallicor_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A test binary of one folder under tests/: links both libraries and the test support code.
function(tallicor_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tallicor_test_support tallicor_gui Qt6::Test GTest::gtest GTest::gmock)
  # The tests copy the database the build makes from the scripts.
  if(TARGET shipped_database)
    add_dependencies(${name} shipped_database)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()

# The usual folder file: its *.cpp go to the core library, everything under ui/ to the screens library,
# and child folders with their own CMakeLists.txt are added.
function(tallicor_standard_folder)
  file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  if(core_sources)
    target_sources(tallicor_core PRIVATE ${core_sources})
  endif()
  if(gui_sources)
    target_sources(tallicor_gui PRIVATE ${gui_sources})
  endif()
  tallicor_add_child_folders()
endfunction()

# A libFuzzer target of the fuzz build: tallicor_add_fuzzer(NAME SOURCES a.cpp ... [LIBRARIES ...]
# [SEEDS folder ...]). SOURCES are the fuzz entry and the production files it reads through;
# SEEDS are folders of sample inputs (usually under tests/data) that start its corpus. In the
# ordinary build the same sources make NAME_replay, a test that runs every seed through the target.
function(tallicor_add_fuzzer name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
  set(seed_paths "")
  foreach(seed ${FUZZ_SEEDS})
    get_filename_component(seed_path ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND seed_paths ${seed_path})
  endforeach()
  if(NOT TALLICOR_FUZZ)
    add_executable(${name}_replay ${FUZZ_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_replay PRIVATE Qt6::Core ${FUZZ_LIBRARIES})
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-replay)
    add_test(NAME FuzzSeeds.${name} COMMAND ${name}_replay ${seed_paths})
    return()
  endif()
  add_executable(${name} ${FUZZ_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE Qt6::Core ${FUZZ_LIBRARIES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  list(JOIN seed_paths "\n" seed_list)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.seeds "${seed_list}\n")
endfunction()
