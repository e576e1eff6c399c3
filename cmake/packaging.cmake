# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# What `cmake --install` puts on a machine, and the Debian package built from it with
# `cpack -G DEB`. The program itself lives under the prefix (/opt/Kelvora); the desktop
# entry, AppStream file, icon and the `kelvora` command go where the desktop looks for them.

set(KELVORA_APP_ID com.quillmark.Kelvora)
set(KELVORA_DESKTOP_PREFIX /usr CACHE PATH
    "Where the desktop entry, AppStream file, icon and the kelvora command link are installed")

# The program's own tree: every fallback path it looks for under its prefix.
install(FILES ${PROJECT_SOURCE_DIR}/resources/Kelvora.svg DESTINATION resources)
install(FILES ${PROJECT_SOURCE_DIR}/resources/kel-logo.png DESTINATION resources)
# The colour schemes are installed by resources/CMakeLists.txt, beside their copy into the build.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# Desktop integration. The entry starts the program by its installed path, so it works
# whichever bin directory carries the command link.
if(KELVORA_WEBSITE_URL MATCHES "^https?://")
  set(KELVORA_HOMEPAGE ${KELVORA_WEBSITE_URL})
else()
  set(KELVORA_HOMEPAGE "https://${KELVORA_WEBSITE_URL}")
endif()
set(desktop_dir ${CMAKE_BINARY_DIR}/desktop)
configure_file(${PROJECT_SOURCE_DIR}/resources/kelvora.desktop.in
               ${desktop_dir}/${KELVORA_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/kelvora.metainfo.xml.in
               ${desktop_dir}/${KELVORA_APP_ID}.metainfo.xml @ONLY)
file(CREATE_LINK ${CMAKE_INSTALL_PREFIX}/bin/kelvora ${desktop_dir}/kelvora SYMBOLIC)

install(FILES ${desktop_dir}/${KELVORA_APP_ID}.desktop
        DESTINATION ${KELVORA_DESKTOP_PREFIX}/share/applications)
install(FILES ${desktop_dir}/${KELVORA_APP_ID}.metainfo.xml
        DESTINATION ${KELVORA_DESKTOP_PREFIX}/share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/Kelvora.svg
        DESTINATION ${KELVORA_DESKTOP_PREFIX}/share/icons/hicolor/scalable/apps
        RENAME ${KELVORA_APP_ID}.svg)
install(FILES ${desktop_dir}/kelvora DESTINATION ${KELVORA_DESKTOP_PREFIX}/bin)

# What a Debian system expects beside a command: its manual page and, in the package's doc
# folder, the copyright and a changelog. Compressed without a name or time stamp, so the
# package builds the same twice.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/resources/kelvora.1 ${doc_dir}/kelvora.1 COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${doc_dir}/changelog @ONLY)
foreach(doc kelvora.1 changelog)
  execute_process(COMMAND gzip -9nc ${doc_dir}/${doc} OUTPUT_FILE ${doc_dir}/${doc}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${doc_dir}/kelvora.1.gz DESTINATION ${KELVORA_DESKTOP_PREFIX}/share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${doc_dir}/changelog.gz
        DESTINATION ${KELVORA_DESKTOP_PREFIX}/share/doc/kelvora)

# Debian package. Library dependencies come from dpkg-shlibdeps; the SVG image plugin is
# loaded at run time, so it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Terminal emulator with a manager for saved SSH connections")
# Lines of the long description stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvora is a tabbed terminal emulator for the Linux desktop with a sidebar
of saved SSH sessions in coloured groups, imports from the OpenSSH client
configuration and from Remmina, seven themes and the tabs of the last run
restored at start.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillmark <packages@kelvora.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libssl3 carries the crypto library that release signatures are checked with; it is opened at
# run time, so the shared-library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5, qtermwidget5-data, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "openssh-client, pkexec | policykit-1, fonts-dejavu-core")
include(CPack)
