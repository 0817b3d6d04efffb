# The program is built as one static library per folder of src/, each a layer
# that may use only the layers below it. A layer's sources see an include tree
# of their own that holds their folder and the folders below it and nothing
# else, so an include of a higher layer does not compile: the folder graph
# cannot grow a cycle unnoticed.
#
#   ormi_layer(NAME
#              BELOW   the layers directly below (their own lower layers come with them)
#              SOURCES the library's sources, by name
#              TESTS   the layer's *_test.cpp files, for the one test binary)
#
# The library is ormi_<NAME>; ormi_layer_view(TARGET NAME) gives any other
# target (a module, a helper program) the include tree of layer NAME.

function(ormi_layer_view target name)
  get_property(view GLOBAL PROPERTY ORMI_LAYER_VIEW_${name})
  target_include_directories(${target} PRIVATE ${view})
endfunction()

function(ormi_layer name)
  cmake_parse_arguments(LAYER "" "" "BELOW;SOURCES;TESTS" ${ARGN})
  set(folders ${name})
  foreach(below ${LAYER_BELOW})
    get_property(below_folders GLOBAL PROPERTY ORMI_LAYER_FOLDERS_${below})
    if(NOT below_folders)
      message(FATAL_ERROR "layer ${name}: layer ${below} must be declared before it")
    endif()
    list(APPEND folders ${below_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY ORMI_LAYER_FOLDERS_${name} ${folders})

  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${folders})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY ORMI_LAYER_VIEW_${name} ${view})

  list(TRANSFORM LAYER_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(ormi_${name} STATIC ${LAYER_SOURCES})
  target_include_directories(ormi_${name} PRIVATE ${view})
  list(TRANSFORM LAYER_BELOW PREPEND ormi_ OUTPUT_VARIABLE below_targets)
  target_link_libraries(ormi_${name} PUBLIC ${below_targets})
  set_property(GLOBAL APPEND PROPERTY ORMI_LAYERS ormi_${name})

  if(BUILD_TESTING AND LAYER_TESTS)
    list(TRANSFORM LAYER_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    add_library(ormi_${name}_tests OBJECT ${LAYER_TESTS})
    target_include_directories(ormi_${name}_tests PRIVATE ${view})
    # Every test source shows UTF-16 text in its failures the same way.
    target_compile_options(ormi_${name}_tests PRIVATE
                           -include ${CMAKE_SOURCE_DIR}/src/platform/test_printing.h)
    # The Windows build's tests carry no debugging information: a failure
    # names its file and line itself, and without it they compile in about a
    # third less time and link into 25 MB where they took 72.
    if(WIN32)
      target_compile_options(ormi_${name}_tests PRIVATE -g0)
    endif()
    target_link_libraries(ormi_${name}_tests PRIVATE ormi_${name} GTest::gtest GTest::gmock)
    set_property(GLOBAL APPEND PROPERTY ORMI_LAYER_TESTS ormi_${name}_tests)
  endif()
endfunction()
