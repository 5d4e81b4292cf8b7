# The research document the guide names: it reaches the installed layout, and
# its browser page renders from it without stray Markdown.
add_test(NAME research_basis.installed_beside_game
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_BINARY_DIR}/test-output/install
                 -DSOURCE_DOC=${KETTAVO_RESEARCH_DOC}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_install.cmake)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME research_basis.page_renders
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_research_page.py
                   ${PROJECT_SOURCE_DIR}/scripts/md-to-html.py ${KETTAVO_RESEARCH_DOC})
endif()
