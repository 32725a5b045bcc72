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
