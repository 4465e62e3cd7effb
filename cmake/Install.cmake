# Installs the program like a Linux desktop program and packages it as a .deb.
include(GNUInstallDirs)

set(PERUKION_APP_ID jp.perukion.Perukion)
set(PERUKION_SHARE ${CMAKE_SOURCE_DIR}/share)

install(TARGETS perukion perukion-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS perukion-keyring perukion-xlsx LIBRARY DESTINATION ${PERUKION_MODULE_DIR})
# The tool's painting half, which perukion-cli hands print and chart to.
install(TARGETS perukion-cli-full RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/perukion)
install(FILES ${PERUKION_SHARE}/${PERUKION_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PERUKION_SHARE}/${PERUKION_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PERUKION_SHARE}/icons/perukion.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
    install(FILES ${PERUKION_SHARE}/icons/perukion-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME perukion.png)
endforeach()

# Debian wants the man pages and the changelog compressed, without a time stamp in the header.
set(PERUKION_GZ_DIR ${CMAKE_BINARY_DIR}/share)
set(PERUKION_GZ_FILES)
foreach(source perukion.1 perukion-cli.1 changelog)
    set(plain ${PERUKION_GZ_DIR}/${source})
    if(source STREQUAL changelog)
        set(plain ${PERUKION_GZ_DIR}/changelog.Debian)
    endif()
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PERUKION_SHARE}/${source} ${plain}
        COMMAND gzip -9nf ${plain}
        DEPENDS ${PERUKION_SHARE}/${source}
        COMMENT "Compressing ${source}" VERBATIM)
    list(APPEND PERUKION_GZ_FILES ${plain}.gz)
endforeach()
add_custom_target(perukion_share ALL DEPENDS ${PERUKION_GZ_FILES})
install(FILES ${PERUKION_GZ_DIR}/perukion.1.gz ${PERUKION_GZ_DIR}/perukion-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PERUKION_GZ_DIR}/changelog.Debian.gz ${PERUKION_SHARE}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME perukion)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Perukion developers")
set(CPACK_PACKAGE_CONTACT "Perukion developers <perukion@perukion.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "affiliate logins, the A8 quick report and sales reports")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps the logins of six Japanese affiliate services and opens a service's
login page in the browser with the form filled in, imports the daily A8
quick report into a local store and shows, previews and prints the sales
per month, day and ad program.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program opens at run time, which shlibdeps cannot see in its ELF headers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, libsecret-1-0, fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chromium | firefox-esr, gnome-keyring | kwalletmanager")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
