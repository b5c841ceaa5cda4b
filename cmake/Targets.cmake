# A folder is a target: it is made of every source file below it.
function(jxhist_folder_sources out folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# jxhist_add_layer(<name> <folder> [<library>...])
#
# Adds the static library jxhist_<name>, which links only the layers and packages it is given.
function(jxhist_add_layer name folder)
  jxhist_folder_sources(sources ${folder})
  add_library(jxhist_${name} STATIC ${sources})
  target_include_directories(jxhist_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include
                                                   ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(jxhist_${name} PUBLIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY JXHIST_LAYERS jxhist_${name})
endfunction()

# jxhist_add_tests(<folder> [<library>...])
#
# Adds the program <folder>_tests. CTest runs each of its tests in a process of its own, so a test
# may depend on what the library reads once per process.
function(jxhist_add_tests folder)
  jxhist_folder_sources(sources ${folder})
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE test_support ${ARGN})
  gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
