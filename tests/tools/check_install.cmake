# check_install.cmake: installs the build under two unrelated scratch prefixes
# and checks that both get the same installed layout: the program, its data
# with the research document the guide names (identical to its source) and the
# installed-copy marker, the launcher entry, AppStream record, icons and
# licence files, and no family shared folder (an installed copy writes to the
# user's data folder). The installed program must answer --version.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DOC=... -DAPP_ID=... -P check_install.cmake
set(expected
    bin/kettavo
    share/kettavo/assets/fonts
    share/kettavo/assets/icons
    share/kettavo/RESEARCH_BASIS.md
    share/kettavo/installed-copy
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/icons/hicolor/48x48/apps/${APP_ID}.png
    share/icons/hicolor/64x64/apps/${APP_ID}.png
    share/icons/hicolor/128x128/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png
    share/icons/hicolor/512x512/apps/${APP_ID}.png
    share/doc/kettavo/copyright
    share/doc/kettavo/changelog.gz
    share/man/man1/kettavo.1.gz)

file(REMOVE_RECURSE "${PREFIX}")
set(layouts)
foreach(prefix "${PREFIX}/usr" "${PREFIX}/opt/deeper/kettavo")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install --prefix ${prefix} failed: ${rc}")
  endif()
  foreach(path ${expected})
    if(NOT EXISTS "${prefix}/${path}")
      message(FATAL_ERROR "${path} is missing from the layout installed under ${prefix}")
    endif()
  endforeach()
  if(EXISTS "${prefix}/shared" OR EXISTS "${prefix}/../shared")
    message(FATAL_ERROR "the install made a family shared folder beside ${prefix}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DOC}"
                          "${prefix}/share/kettavo/RESEARCH_BASIS.md" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the installed RESEARCH_BASIS.md differs from ${SOURCE_DOC}")
  endif()
  execute_process(COMMAND "${prefix}/bin/kettavo" --version RESULT_VARIABLE rc
                  OUTPUT_VARIABLE version)
  if(NOT rc EQUAL 0 OR NOT version MATCHES "^kettavo [0-9]+\\.[0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "${prefix}/bin/kettavo --version: status ${rc}, printed '${version}'")
  endif()
  file(GLOB_RECURSE files RELATIVE "${prefix}" "${prefix}/*")
  list(SORT files)
  string(JOIN "\n" listing ${files})
  list(APPEND layouts "${listing}")
endforeach()
list(GET layouts 0 first)
list(GET layouts 1 second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the layouts differ between prefixes:\n${first}\n---\n${second}")
endif()
