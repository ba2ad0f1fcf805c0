# The version of the program comes from one place, the project() version in
# the top CMakeLists.txt: this header gives it to the code (the About box, the
# --version of both programs); the metainfo file and the package take it from
# PROJECT_VERSION directly.
configure_file(${CMAKE_CURRENT_LIST_DIR}/KestrelVersion.h.in
               ${CMAKE_BINARY_DIR}/generated/KestrelVersion.h @ONLY)
add_library(kestrel_version INTERFACE)
target_include_directories(kestrel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# The day this version was released, for the metainfo's release list and the
# package's changelog.
set(KESTREL_RELEASE_DATE 2026-12-16)

# Who publishes the program and where: named by the metainfo file and the package.
set(KESTREL_HOMEPAGE "https://example.org/kestrel" CACHE STRING "Home page of the program")
set(KESTREL_MAINTAINER "Kestrel developers <kestrel-support@example.org>"
    CACHE STRING "Maintainer named by the Debian package")
set(KESTREL_APPSTREAM_ID org.example.kestrel)
