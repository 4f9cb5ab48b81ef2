# SPDX-License-Identifier: MIT
# Qt's targets put the folder of all its modules (qt6/) on the include path, so any target that
# uses Qt Core could include <QtWidgets/QWidget>. Each module named here gets an include root of
# its own in the build tree, which holds that module's folder alone, in place of that shared
# folder: a layer that links Qt Core and no more finds no header of Qt Gui or Qt Widgets.
#
#   tarvel_qt_include_roots(Core Gui Widgets ...)     after find_package(Qt6 COMPONENTS ...)
function(tarvel_qt_include_roots)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  list(GET core_dirs 0 core_dir)
  get_filename_component(shared ${core_dir} DIRECTORY)
  foreach(module ${ARGN})
    set(target Qt6::${module})
    set(root ${PROJECT_BINARY_DIR}/qt-include/Qt${module})
    if(NOT EXISTS ${root}/Qt${module})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${shared}/Qt${module} ${root}/Qt${module} SYMBOLIC)
    endif()
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    list(REMOVE_ITEM dirs ${shared})
    list(APPEND dirs ${root})
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
  endforeach()
  # The targets that every module stands on carry the shared folder too.
  foreach(target Qt6::Platform Qt6::GlobalConfig)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      list(REMOVE_ITEM dirs ${shared})
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
    endif()
  endforeach()
endfunction()
