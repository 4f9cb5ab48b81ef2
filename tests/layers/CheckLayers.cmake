# SPDX-License-Identifier: MIT
# Builds each probe of tests/layers in the build tree BUILD_DIR: the one a layer may include
# compiles, and each of the others fails because its header is not found.
#   cmake -DBUILD_DIR=... -P CheckLayers.cmake
function(build_probe target)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

build_probe(layer_probe_book_qt_core)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a header the book may use did not compile:\n${output}")
endif()
foreach(probe book_qt_widgets book_qt_gui runtime_qt_widgets book_controls)
  build_probe(layer_probe_${probe})
  if(result EQUAL 0)
    message(FATAL_ERROR "tests/layers/${probe}.cpp compiled: its layer reaches a header it may not use")
  endif()
  if(NOT output MATCHES "(No such file or directory|file not found)")
    message(FATAL_ERROR "tests/layers/${probe}.cpp failed for another reason than a header not found:\n${output}")
  endif()
endforeach()
message(STATUS "each layer finds the headers it may use and none of the others")
