# check_install.cmake: installs the build into a scratch prefix and checks that
# the research document the guide names lies beside the installed game,
# identical to its source.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DOC=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(path kettavo/kettavo kettavo/assets kettavo/RESEARCH_BASIS.md shared/session_logs)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "${path} is missing from the installed layout")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DOC}"
                        "${PREFIX}/kettavo/RESEARCH_BASIS.md" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the installed RESEARCH_BASIS.md differs from ${SOURCE_DOC}")
endif()
