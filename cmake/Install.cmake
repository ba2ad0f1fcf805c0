# What `cmake --install` puts under the prefix: the program and the command
# line in bin/, the desktop entry, the MIME package for *.dbc and the icons
# under share/, where desktops look for them.
include(GNUInstallDirs)

install(TARGETS kestrel-dbc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kestrel)
  install(TARGETS kestrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The desktop entry starts the installed program by name, from PATH.
  file(READ ${CMAKE_SOURCE_DIR}/res/shell/kestrel.desktop KESTREL_DESKTOP_ENTRY)
  string(REPLACE "@EXEC@" "kestrel" KESTREL_DESKTOP_ENTRY "${KESTREL_DESKTOP_ENTRY}")
  file(WRITE ${CMAKE_BINARY_DIR}/kestrel.desktop "${KESTREL_DESKTOP_ENTRY}")
  install(FILES ${CMAKE_BINARY_DIR}/kestrel.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/res/shell/kestrel-document.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/res/icons/kestrel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kestrel.png)
    if(EXISTS ${CMAKE_SOURCE_DIR}/res/icons/kestrel-document-${size}.png)
      install(FILES ${CMAKE_SOURCE_DIR}/res/icons/kestrel-document-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
              RENAME kestrel-document.png)
    endif()
  endforeach()
endif()
