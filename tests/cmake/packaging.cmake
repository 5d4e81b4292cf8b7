# The installed copy: its layout under any prefix (with the research document
# the guide names beside the game), and its launcher entry and AppStream
# record as Debian's validators read them. The package itself, with lintian and
# a game played from it, is checked by tests/e2e/package_install.sh.
add_test(NAME packaging.installed_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_BINARY_DIR}/test-output/install
                 -DSOURCE_DOC=${KETTAVO_RESEARCH_DOC} -DAPP_ID=${KETTAVO_APP_ID}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_install.cmake)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging.desktop_entry_valid
           COMMAND ${DESKTOP_FILE_VALIDATE} ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.desktop)
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  # --no-net: the screenshots' addresses are not fetched from a test.
  add_test(NAME packaging.metainfo_valid
           COMMAND ${APPSTREAMCLI} validate --no-net --strict
                   ${KETTAVO_PACKAGING_OUT}/${KETTAVO_APP_ID}.metainfo.xml)
endif()
