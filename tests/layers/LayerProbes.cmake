# SPDX-License-Identifier: MIT
# The fence between the layers, one line for each: the headers it may include (its own, those of
# the layers and Qt modules on its link line); every other header named here (the other Qt
# modules the program uses, every layer beside or above it) it may not. Each layer's probe, written to the build tree,
# fails to compile when a header it may include is not found or one it may not include is. One
# more probe sees the whole program and must find every header named here, so that a misspelt
# name cannot pass for a fenced one.
#
# A Qt module is probed both ways, <QtWidgets/QWidget> through the folder of every module and
# <QWidget> through the module's own folder. Names ending in .h are the program's, in quotes.
set(qt_core QtCore/QString QString)
set(qt_gui QtGui/QFont QFont)
set(qt_widgets QtWidgets/QWidget QWidget)
set(qt_network QtNetwork/QNetworkReply QNetworkReply)
set(qt_dbus QtDBus/QDBusMessage QDBusMessage)
set(runtime platform/runtime/TStrings.h)
set(controls platform/controls/Look.h)
set(book book/PositionFile.h)
set(icalendar icalendar/DiaryCalendar.h)
set(caldav caldav/SyncCommands.h)
set(util util/Utilidades.h)
set(reminders reminders/ReminderText.h)
set(ui ui/Tarvel.h)
set(command_line app/CommandLine.h)
set(holder_requests app/HolderRequests.h)
set(tarvel_named_headers ${qt_core} ${qt_gui} ${qt_widgets} ${qt_network} ${qt_dbus} ${runtime}
  ${controls} ${book} ${icalendar} ${caldav} ${util} ${reminders} ${ui} ${command_line}
  ${holder_requests})

set(tarvel_layer_probes)
set(tarvel_fenced_headers)

# A header of the lists as an include names it: <QWidget>, or "book/PositionFile.h".
function(_tarvel_probe_name header out)
  if(header MATCHES "\\.h$")
    set(${out} "\"${header}\"" PARENT_SCOPE)
  else()
    set(${out} "<${header}>" PARENT_SCOPE)
  endif()
endfunction()

# tarvel_layer_probe(<layer> MAY <headers...>): the probe of tarvel_<layer>.
function(tarvel_layer_probe layer)
  cmake_parse_arguments(PARSE_ARGV 1 probe "" "" "MAY")
  set(probe_MAY_NOT ${tarvel_named_headers})
  list(REMOVE_ITEM probe_MAY_NOT ${probe_MAY})
  set(text "// Written by tests/layers/LayerProbes.cmake: the fence of tarvel_${layer}.\n")
  foreach(header ${probe_MAY})
    _tarvel_probe_name(${header} name)
    string(APPEND text "#if !__has_include(${name})\n"
      "#error \"tarvel_${layer} does not find ${header}, which it may include\"\n#endif\n")
  endforeach()
  foreach(header ${probe_MAY_NOT})
    _tarvel_probe_name(${header} name)
    string(APPEND text "#if __has_include(${name})\n"
      "#error \"tarvel_${layer} finds ${header}, which it may not include\"\n#endif\n")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer}_probe.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  add_library(layer_probe_${layer} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(layer_probe_${layer} PRIVATE tarvel_${layer})
  set(tarvel_layer_probes ${tarvel_layer_probes} layer_probe_${layer} PARENT_SCOPE)
  set(tarvel_fenced_headers ${tarvel_fenced_headers} ${probe_MAY_NOT} PARENT_SCOPE)
endfunction()

tarvel_layer_probe(runtime MAY ${qt_core} ${runtime})
tarvel_layer_probe(controls MAY ${qt_core} ${qt_gui} ${qt_widgets} ${runtime} ${controls})
tarvel_layer_probe(book MAY ${qt_core} ${runtime} ${book})
tarvel_layer_probe(icalendar MAY ${qt_core} ${runtime} ${book} ${icalendar})
tarvel_layer_probe(caldav MAY ${qt_core} ${qt_network} ${runtime} ${book} ${icalendar} ${caldav})
tarvel_layer_probe(util MAY ${qt_core} ${qt_gui} ${qt_widgets} ${runtime} ${controls} ${util})
tarvel_layer_probe(reminders MAY ${qt_core} ${qt_dbus} ${runtime} ${book} ${reminders})
tarvel_layer_probe(command_line MAY ${qt_core} ${command_line})
tarvel_layer_probe(holder_requests MAY ${qt_core} ${runtime} ${holder_requests})

# The window and the parts of app/ together see every layer and Qt module.
list(REMOVE_DUPLICATES tarvel_fenced_headers)
set(text "// Written by tests/layers/LayerProbes.cmake: every header the fences name exists.\n")
foreach(header ${tarvel_fenced_headers})
  _tarvel_probe_name(${header} name)
  string(APPEND text "#if !__has_include(${name})\n"
    "#error \"${header}, named by a fence, is not found by the whole program either\"\n#endif\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layers/program_probe.cpp CONTENT "${text}"
  @ONLY)
add_library(layer_probe_program OBJECT EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_BINARY_DIR}/layers/program_probe.cpp)
target_link_libraries(layer_probe_program PRIVATE tarvel_ui tarvel_command_line
  tarvel_holder_requests)
add_custom_target(layer_probes)
add_dependencies(layer_probes ${tarvel_layer_probes} layer_probe_program)
