# The research document the guide names: its browser page renders from it
# without stray Markdown (tests/cmake/packaging.cmake checks it is installed).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME research_basis.page_renders
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_research_page.py
                   ${PROJECT_SOURCE_DIR}/scripts/md-to-html.py ${KETTAVO_RESEARCH_DOC})
endif()
