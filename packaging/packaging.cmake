# packaging.cmake: the installed copy's layout (cmake --install, the same under
# every prefix) and the Debian package `make package` builds from it.
#   <prefix>/bin/kettavo
#   <prefix>/share/kettavo/{assets/,RESEARCH_BASIS.md,installed-copy}
#   <prefix>/share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml
#   <prefix>/share/icons/hicolor/{48x48,...,512x512}/apps/<id>.png, scalable/apps/<id>.svg
#   <prefix>/share/doc/kettavo/{copyright,changelog.gz}, share/man/man1/kettavo.1.gz
# The folder names are fixed rather than GNUInstallDirs' variables: the game
# finds its data from its own folder as bin/../share/kettavo
# (platform/resources.cpp), and installed-copy there tells it it is installed.

set(KETTAVO_APP_ID "org.kettavo.kettavo" CACHE STRING
    "AppStream component id; also the launcher entry's and the icon's file name")
set(KETTAVO_MAINTAINER "Kettavo developers <kettavo@kettavo.example>" CACHE STRING
    "The package's maintainer, name and address")
set(KETTAVO_SCREENSHOT_URL_BASE "https://kettavo.example/screenshots/" CACHE STRING
    "Where packaging/screenshots/ is published; AppStream wants web addresses")
set(KETTAVO_LICENSE_SPDX "LicenseRef-proprietary")
set(KETTAVO_ICON_SIZES 48 64 128 256 512)

set(KETTAVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KETTAVO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KETTAVO_PACKAGING_OUT})

configure_file(${KETTAVO_PACKAGING_DIR}/kettavo.desktop.in
               ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.desktop @ONLY)
configure_file(${KETTAVO_PACKAGING_DIR}/kettavo.metainfo.xml.in
               ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.metainfo.xml @ONLY)
# Debian's changelog dates are RFC 2822, in English whatever the locale.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${KETTAVO_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE KETTAVO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${KETTAVO_PACKAGING_DIR}/debian/changelog.in ${KETTAVO_PACKAGING_OUT}/changelog @ONLY)

# The PNG icons are drawn from the SVG at build time (librsvg's rsvg-convert):
# the SVG is the one source, and the same librsvg draws the same pixels. The
# changelog and the manual page are compressed without a name or time stamp,
# so they too repeat.
set(KETTAVO_ICON_SVG ${KETTAVO_PACKAGING_DIR}/kettavo.svg)
find_program(KETTAVO_RSVG_CONVERT rsvg-convert)
find_program(KETTAVO_GZIP gzip REQUIRED)
set(KETTAVO_PACKAGING_FILES)
foreach(source ${KETTAVO_PACKAGING_OUT}/changelog ${KETTAVO_PACKAGING_DIR}/kettavo.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${KETTAVO_PACKAGING_OUT}/${name}.gz
    COMMAND ${KETTAVO_GZIP} -9 -n -c ${source} > ${KETTAVO_PACKAGING_OUT}/${name}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND KETTAVO_PACKAGING_FILES ${KETTAVO_PACKAGING_OUT}/${name}.gz)
endforeach()
if(KETTAVO_RSVG_CONVERT)
  foreach(size ${KETTAVO_ICON_SIZES})
    set(png ${KETTAVO_PACKAGING_OUT}/icons/${size}/${KETTAVO_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KETTAVO_PACKAGING_OUT}/icons/${size}
      COMMAND ${KETTAVO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KETTAVO_ICON_SVG}
      DEPENDS ${KETTAVO_ICON_SVG}
      COMMENT "Drawing the ${size} px icon")
    list(APPEND KETTAVO_PACKAGING_FILES ${png})
  endforeach()
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: the installed copy gets no PNG icons")
endif()
add_custom_target(kettavo_packaging_files ALL DEPENDS ${KETTAVO_PACKAGING_FILES})

# Folders as Debian wants them whatever the builder's umask.
set(KETTAVO_DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KETTAVO_DIR_PERMISSIONS})

install(TARGETS kettavo RUNTIME DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/assets DESTINATION share/kettavo)
install(FILES ${KETTAVO_RESEARCH_DOC} ${KETTAVO_PACKAGING_DIR}/installed-copy
        DESTINATION share/kettavo)
install(FILES ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KETTAVO_ICON_SVG} RENAME ${KETTAVO_APP_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps)
if(KETTAVO_RSVG_CONVERT)
  foreach(size ${KETTAVO_ICON_SIZES})
    install(FILES ${KETTAVO_PACKAGING_OUT}/icons/${size}/${KETTAVO_APP_ID}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
install(FILES ${KETTAVO_PACKAGING_DIR}/debian/copyright ${KETTAVO_PACKAGING_OUT}/changelog.gz
        DESTINATION share/doc/kettavo)
install(FILES ${KETTAVO_PACKAGING_OUT}/kettavo.1.gz DESTINATION share/man/man1)

# The Debian package: the layout above under /usr. The libraries it needs are
# read from the program by dpkg-shlibdeps; the font and fontconfig's tools are
# needed at run time without being linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kettavo)
set(CPACK_PACKAGE_VENDOR "Kettavo developers")
set(CPACK_PACKAGE_CONTACT "${KETTAVO_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KETTAVO_DIR_PERMISSIONS})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythm memory training game for older adults")
# Debian's long description: lines under 80 columns, a lone "." between
# paragraphs (CPack adds the leading space).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kettavo is a rhythm-memory game for the cognitive training of older"
  "adults, with Korean on-screen text. Each question shows a pattern of short"
  "and long beats; the player studies it, hides it and picks the identical"
  "pattern among four options. There is no time limit and no sound."
  "."
  "Every play session adds one row to a CSV file that caregivers can read,"
  "in the user's data folder: ~/.local/share/cognitive-training/"
  "vorlix_64_rhythm_memory/session_logs/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps section "games" for programs in /usr/games; this one is on the
# ordinary PATH, so that the launcher entry's bare "kettavo" finds it in every
# session, and it is cognitive-training software.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The image library is opened at run time, when a picture is first wanted,
# so the linked-library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-noto-cjk, libsdl2-image-2.0-0 (>= 2.0.5)")
include(CPack)
