# What `cmake --install` puts under the prefix: the program and the command
# line in bin/; under share/, where desktops look for them, the desktop entry,
# the MIME package for *.dbc, the icons, the AppStream metainfo, the manual
# pages, the bash completion and the copyright and changelog of the package.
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

# Manual pages (gzipped, as Debian keeps them), the bash completion of
# kestrel-dbc, the AppStream metainfo and the package's copyright and changelog.
# All are made when CMake configures, from templates that take the version.
set(KESTREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
find_program(KESTREL_GZIP gzip REQUIRED)

# Configures source (a template with @VARIABLES@) to the generated folder and
# gzips it there (no name or time stamp in the header, so the bytes are the
# same on every configure); sets <out_var> to the .gz file.
function(kestrel_configure_gzipped source name out_var)
  configure_file(${source} ${KESTREL_GENERATED_DIR}/${name} @ONLY)
  execute_process(COMMAND ${KESTREL_GZIP} -9nc ${KESTREL_GENERATED_DIR}/${name}
                  OUTPUT_FILE ${KESTREL_GENERATED_DIR}/${name}.gz
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip of ${name} failed: ${result}")
  endif()
  set(${out_var} ${KESTREL_GENERATED_DIR}/${name}.gz PARENT_SCOPE)
endfunction()

kestrel_configure_gzipped(${CMAKE_SOURCE_DIR}/res/man/kestrel-dbc.1.in kestrel-dbc.1 KESTREL_DBC_MAN)
install(FILES ${KESTREL_DBC_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/res/completion/kestrel-dbc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
if(TARGET kestrel)
  kestrel_configure_gzipped(${CMAKE_SOURCE_DIR}/res/man/kestrel.1.in kestrel.1 KESTREL_MAN)
  install(FILES ${KESTREL_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  configure_file(${CMAKE_SOURCE_DIR}/res/shell/kestrel.metainfo.xml.in
                 ${KESTREL_GENERATED_DIR}/${KESTREL_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${KESTREL_GENERATED_DIR}/${KESTREL_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

execute_process(COMMAND date -u -R -d "${KESTREL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE KESTREL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
kestrel_configure_gzipped(${CMAKE_SOURCE_DIR}/res/package/changelog.in changelog KESTREL_CHANGELOG)
install(FILES ${KESTREL_CHANGELOG} ${CMAKE_SOURCE_DIR}/res/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrel)
