# SPDX-License-Identifier: MIT
# Builds the probes of tests/layers/LayerProbes.cmake in the build tree BUILD_DIR: each compiles
# only when its layer finds the headers it may include and none of those it may not.
#   cmake -DBUILD_DIR=... -P CheckLayers.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probes
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a layer reaches a header it may not use, or misses one it may:\n${output}")
endif()
message(STATUS "each layer finds the headers it may use and none of the others")
