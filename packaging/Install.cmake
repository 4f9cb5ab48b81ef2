# SPDX-License-Identifier: MIT
# What an installed copy holds, under the GNU install folders: the program, its desktop entry and
# AppStream data under the application id, the icons, the manual pages and the licence.

install(TARGETS mi-tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The metadata is written from the build settings, so its id, its addresses and the program's own
# desktop file name cannot disagree. The web address goes into XML: its markup characters are
# written as entities.
set(TARVEL_WEB_ADDRESS_XML "${TARVEL_WEB_ADDRESS}")
string(REPLACE "&" "&amp;" TARVEL_WEB_ADDRESS_XML "${TARVEL_WEB_ADDRESS_XML}")
string(REPLACE "<" "&lt;" TARVEL_WEB_ADDRESS_XML "${TARVEL_WEB_ADDRESS_XML}")
string(REPLACE ">" "&gt;" TARVEL_WEB_ADDRESS_XML "${TARVEL_WEB_ADDRESS_XML}")
string(REPLACE "\"" "&quot;" TARVEL_WEB_ADDRESS_XML "${TARVEL_WEB_ADDRESS_XML}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/mi-tarvel.desktop.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TARVEL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mi-tarvel.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TARVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TARVEL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TARVEL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The notification at log-in: an autostart entry for every user, which each user may switch off
# with mi-tarvel --notify-at-login=no (a Hidden=true entry of the same name in the user's own
# autostart folder). Its name is the one the program uses for that entry.
configure_file(${CMAKE_CURRENT_LIST_DIR}/mi-tarvel-notify.desktop.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/mi-tarvel-notify.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/mi-tarvel-notify.desktop
  DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart)

# The desktop finds the icon by the entry's Icon key, which is the application id.
foreach(size 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/${size}/apps/mi-tarvel.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
    RENAME ${TARVEL_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/scalable/apps/mi-tarvel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TARVEL_APP_ID}.svg)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/man/mi-tarvel.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/man/mi-tarvel.es.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/es/man1 RENAME mi-tarvel.1)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
