# SPDX-License-Identifier: MIT
# tarvel_picture_pixels(target qrc): every picture that the qrc file names is decoded at build
# time by picture_pixels and compiled into the target, uncompressed, under ":/pixels/" with the
# picture's own path; the target's sources see TARVEL_HAVE_PICTURE_PIXELS and call
# Q_INIT_RESOURCE(pixels).
function(tarvel_picture_pixels target qrc)
  # A plain build tool: none of the sanitizer or fuzzing options of the build it serves.
  add_executable(picture_pixels
    ${PROJECT_SOURCE_DIR}/resources/pixels/picture_pixels.cpp
    ${PROJECT_SOURCE_DIR}/platform/controls/PicturePixels.cpp)
  target_include_directories(picture_pixels PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(picture_pixels PRIVATE Qt6::Gui)
  set_target_properties(picture_pixels PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "" AUTOMOC OFF AUTORCC OFF)

  get_filename_component(source_dir ${qrc} DIRECTORY)
  file(STRINGS ${qrc} lines REGEX "<file>.*</file>")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pixels)
  set(outputs "")
  set(entries "")
  foreach(line ${lines})
    string(REGEX REPLACE ".*<file>(.*)</file>.*" "\\1" picture "${line}")
    set(output ${out_dir}/${picture})
    get_filename_component(output_dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              $<TARGET_FILE:picture_pixels> ${source_dir}/${picture} ${output}
      DEPENDS picture_pixels ${source_dir}/${picture}
      COMMENT "Pixels of ${picture}" VERBATIM)
    list(APPEND outputs ${output})
    string(APPEND entries "    <file alias=\"${picture}\">${output}</file>\n")
  endforeach()

  set(pixels_qrc ${out_dir}/pixels.qrc)
  file(CONFIGURE OUTPUT ${pixels_qrc} CONTENT
    "<RCC>\n  <qresource prefix=\"/pixels\">\n${entries}  </qresource>\n</RCC>\n")
  set(pixels_cpp ${out_dir}/qrc_pixels.cpp)
  add_custom_command(OUTPUT ${pixels_cpp}
    COMMAND Qt6::rcc --name pixels --no-compress --output ${pixels_cpp} ${pixels_qrc}
    DEPENDS ${pixels_qrc} ${outputs}
    COMMENT "Compiling the pictures' pixels" VERBATIM)
  set_source_files_properties(${pixels_cpp} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${pixels_cpp})
  target_compile_definitions(${target} PRIVATE TARVEL_HAVE_PICTURE_PIXELS)
endfunction()
