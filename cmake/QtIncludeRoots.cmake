# SPDX-License-Identifier: MIT
# Qt's targets put the folder of all its modules (qt6/) on the include path, so any target that
# uses Qt Core could include <QtWidgets/QWidget>. Each Qt module gets an include root of its own
# in the build tree, which holds that module's folder alone, in place of that shared folder: a
# layer that links Qt Core and Qt Network finds no header of Qt Gui, Qt Widgets or Qt D-Bus.
#
#   tarvel_qt_include_roots()     once in each folder that finds Qt modules
#
# It runs at the end of the folder that calls it, so every module that folder finds, before or
# after the call, is covered: a find_package(Qt6 COMPONENTS ...) added later cannot bring the
# shared folder back. The targets are read when the build files are written, after that.
function(tarvel_qt_include_roots)
  if(ARGN)
    message(FATAL_ERROR "tarvel_qt_include_roots() takes no module: it covers every one found")
  endif()
  cmake_language(DEFER CALL _tarvel_qt_include_roots_now)
endfunction()

function(_tarvel_qt_include_roots_now)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  list(GET core_dirs 0 core_dir)
  get_filename_component(shared ${core_dir} DIRECTORY)
  get_directory_property(found IMPORTED_TARGETS)
  foreach(target ${found})
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT dirs OR NOT shared IN_LIST dirs)
      continue()
    endif()
    list(REMOVE_ITEM dirs ${shared})
    # A module (Qt6::Network) gets its own folder back under a root of its own; the targets that
    # every module stands on (Qt6::Platform) have no folder and lose the shared one alone.
    string(REGEX REPLACE "^Qt6::" "Qt" module ${target})
    if(target MATCHES "^Qt6::" AND IS_DIRECTORY ${shared}/${module})
      set(root ${PROJECT_BINARY_DIR}/qt-include/${module})
      if(NOT EXISTS ${root}/${module})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${shared}/${module} ${root}/${module} SYMBOLIC)
      endif()
      list(APPEND dirs ${root})
    endif()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
  endforeach()
endfunction()
