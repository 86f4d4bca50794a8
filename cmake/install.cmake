# Installs the game with its menu entry, icons, metainfo and manual page, and describes its Debian package.

# The install folders are GNUInstallDirs', with the programs in games (set in CMakeLists.txt).
include(GNUInstallDirs)

set(VELMORA_APP_ID io.velmora.Velmora)
# The hicolor sizes desktops ask for; assets/icons holds them, made by scripts/icons.
set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256 512)

find_program(VELMORA_GZIP gzip REQUIRED)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The menu entry starts the game through this script, in the player's data folder.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/assets/velmora-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/${VELMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${VELMORA_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/velmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELMORA_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMORA_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/assets/${VELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the Debian changelog are installed compressed as Debian wants them
# (gzip -9n: no name or time stamp inside, so the same source gives the same bytes).
set(velmora_dist ${CMAKE_BINARY_DIR}/dist)
add_custom_command(
    OUTPUT ${velmora_dist}/velmora.6.gz ${velmora_dist}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/velmora.6
            ${CMAKE_SOURCE_DIR}/debian/changelog ${velmora_dist}
    COMMAND ${VELMORA_GZIP} -9nf ${velmora_dist}/velmora.6 ${velmora_dist}/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/velmora.6 ${CMAKE_SOURCE_DIR}/debian/changelog
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
add_custom_target(velmora_dist_files ALL
    DEPENDS ${velmora_dist}/velmora.6.gz ${velmora_dist}/changelog.gz)
# They come with the game, so that a build of the game alone (scripts/run) installs and packs.
add_dependencies(velmora velmora_dist_files)
# velmora-launch(6) is the same page, through a symbolic link.
file(MAKE_DIRECTORY ${velmora_dist})
file(CREATE_LINK velmora.6.gz ${velmora_dist}/velmora-launch.6.gz SYMBOLIC)
install(FILES ${velmora_dist}/velmora.6.gz ${velmora_dist}/velmora-launch.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian keeps each package's licence and changelog in /usr/share/doc/<package>; the copyright
# file is in Debian's machine-readable format, the changelog in Debian's changelog format.
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${velmora_dist}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack` in the build folder makes velmora_<version>_<arch>.deb. It is a
# native package (this project makes its own .deb), so its version is the project's and its
# changelog is changelog.gz.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora.dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 79 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a snake with the arrow keys over a board of 25 by 20 cells. Blue food
scores a point and makes the snake longer, every tenth point gives an extra
life, and with poison switched on a red poison cell appears every few moves.
The best result for each poison setting is kept together with the player's
name.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Depends: the libraries the game links, found by dpkg-shlibdeps (from dpkg-dev), and Qt's
# platform plugins, which libqt6gui6 only recommends. On Debian 12 libqt6gui6 still carries the
# X11 plugin itself and qt6-qpa-plugins the VNC one; naming the package keeps the game able to
# open a window whichever of the two carries the plugins, with or without recommends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The desktop layer calls Qt's private QPA interface (src/desktop/wayland): its virtual functions,
# whose layout Debian's Qt keeps only within one Qt version. An optimised build references no
# private symbol, so dpkg-shlibdeps cannot tell; the package of Qt's core library provides a
# virtual package for that version (qt6-base-abi on Debian 12, qt6-base-private-abi on Debian 13),
# read here from the package that owns the very library this build links.
if(VELMORA_QT_PRIVATE_ABI)
  get_target_property(velmora_qt_core Qt6::Core LOCATION)
  file(REAL_PATH "${velmora_qt_core}" velmora_qt_core)
  execute_process(COMMAND dpkg-query -S "${velmora_qt_core}"
                  OUTPUT_VARIABLE velmora_qt_core_owner ERROR_QUIET RESULT_VARIABLE velmora_rc)
  set(velmora_qt_abi "")
  if(velmora_rc EQUAL 0 AND velmora_qt_core_owner MATCHES "^([^:, ]+)")
    set(velmora_qt_core_package ${CMAKE_MATCH_1})
    execute_process(COMMAND dpkg-query -W "-f=\${Provides}" ${velmora_qt_core_package}
                    OUTPUT_VARIABLE velmora_provides ERROR_QUIET)
    if(velmora_provides MATCHES "(^|, )([a-z0-9.+-]+-abi \\(= [^)]+\\))")
      set(velmora_qt_abi ${CMAKE_MATCH_2})
    endif()
  endif()
  if(velmora_qt_abi)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${velmora_qt_abi}")
    message(STATUS "The package depends on Qt's private ABI: ${velmora_qt_abi} "
                   "(provided by ${velmora_qt_core_package})")
  else()
    message(WARNING "${velmora_qt_core} is from no Debian package that provides a virtual "
                    "package for Qt's private ABI: the .deb of this build cannot say which Qt it "
                    "needs. Build with Debian's Qt (scripts/setup) or -DVELMORA_WAYLAND=OFF.")
  endif()
endif()
# The game draws with these fonts where they are installed and falls back to others without them;
# qt6-wayland lets it run as a native Wayland client. Liberation's version 2 faces are in
# fonts-liberation from Debian 13 on (fonts-liberation2 is then a transitional package), in
# fonts-liberation2 on Debian 12, where fonts-liberation holds version 1.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wine, fonts-liberation (>= 1:2) | fonts-liberation2, fonts-ebgaramond, qt6-wayland")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/")
include(CPack)
