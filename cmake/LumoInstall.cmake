# Installation (cmake --install BUILD [--prefix P]) and the Debian package (target "package").
#
# P/bin            lumoview, lumoview-cli
# P/share/lumoview every shipped file of templates/, copied into a new application folder
# P/share/...      desktop entry, metainfo, hicolor icons, manual pages
# P/lib/systemd/user  the daily download's service and timer

set(LUMO_APP_ID "org.lumoview.lumoview" CACHE STRING "Reverse-DNS id of the desktop entry and the metainfo")
set(LUMO_HOMEPAGE "https://lumoview.org/" CACHE STRING "Home page named by the metainfo and the package")
set(LUMO_SYSTEMD_USERDIR lib/systemd/user)
set(LUMO_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS lumoview-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lumoview)
    install(TARGETS lumoview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/templates/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumoview)

install(FILES ${LUMO_DATA}/lumoview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${LUMO_APP_ID}.desktop)
configure_file(${LUMO_DATA}/lumoview.metainfo.xml.in ${CMAKE_BINARY_DIR}/data/${LUMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${LUMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${LUMO_DATA}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${LUMO_DATA}/systemd/lumoview-download.timer DESTINATION ${LUMO_SYSTEMD_USERDIR})

# The service and the manual pages name installed paths, so they are written when the
# prefix is known: at install time (cmake --install --prefix, or CPack's /usr).
install(CODE "
    set(LUMO_DATA \"${LUMO_DATA}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(LUMO_RELEASE_DATE \"${LUMO_RELEASE_DATE}\")
    set(LUMO_INSTALLED_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(LUMO_INSTALLED_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    set(LUMO_INSTALLED_SYSTEMD_USERDIR \"\${CMAKE_INSTALL_PREFIX}/${LUMO_SYSTEMD_USERDIR}\")
    foreach(pair \"systemd/lumoview-download.service.in;${LUMO_SYSTEMD_USERDIR}/lumoview-download.service\"
                 \"man/lumoview.1.in;${CMAKE_INSTALL_MANDIR}/man1/lumoview.1\"
                 \"man/lumoview-cli.1.in;${CMAKE_INSTALL_MANDIR}/man1/lumoview-cli.1\")
        list(GET pair 0 source)
        list(GET pair 1 target)
        set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${target}\")
        message(STATUS \"Installing: \${target}\")
        configure_file(\"\${LUMO_DATA}/\${source}\" \"\${target}\" @ONLY)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
    endforeach()
")

# The Debian package: lumoview_VERSION_ARCH.deb in the build folder, installed under /usr,
# its library dependencies read from the programs by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumoview)
set(CPACK_PACKAGE_VENDOR "lumoView developers")
set(CPACK_PACKAGE_CONTACT "lumoView developers <lumoview@lumoview.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily HTML reports of a web site's access log, from the tray")
set(CPACK_PACKAGE_DESCRIPTION
    "lumoView logs in to a shared hosting service's control panel, downloads the web site's
access log, keeps a continuous log of everything fetched and writes one static HTML
report page per day, which it opens in the browser. A filter window narrows a report by
date, user ID, host, IP address and page. It lives in the desktop's tray; lumoview-cli
runs the same commands from a terminal, cron or a systemd timer. Its texts are Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: the browser opener and Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
