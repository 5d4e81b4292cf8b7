# Windows: a windowed program (no console of its own; the banner goes to the
# prompt's console or to a redirected output, see prepare_console) carrying
# the game's icon, drawn at build time by packaging/windows/make-icon.sh.
set(KETTAVO_ICON ${CMAKE_BINARY_DIR}/windows/kettavo.ico)
find_program(KETTAVO_CONVERT convert REQUIRED)
add_custom_command(OUTPUT ${KETTAVO_ICON}
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.sh ${KETTAVO_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.sh
  COMMENT "Drawing the game's icon")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kettavo.rc.in
  ${CMAKE_BINARY_DIR}/windows/kettavo.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/windows/kettavo.rc PROPERTIES
  OBJECT_DEPENDS ${KETTAVO_ICON})
target_sources(kettavo PRIVATE ${CMAKE_BINARY_DIR}/windows/kettavo.rc)
set_target_properties(kettavo PROPERTIES WIN32_EXECUTABLE ON)
# SDL's WinMain, which calls the game's main with UTF-8 arguments.
target_link_libraries(kettavo PRIVATE SDL2::SDL2main)
install(FILES ${KETTAVO_ICON} DESTINATION kettavo)
# libcurl (scripts/windows/build-curl.sh), the client of the sending to a
# facility's server, is linked into the program; its licence asks for its
# notice in every copy.
find_package(CURL CONFIG REQUIRED)
get_filename_component(KETTAVO_CURL_LICENCE ${CURL_DIR}/../../../share/doc/curl/COPYING ABSOLUTE)
install(FILES ${KETTAVO_CURL_LICENCE} DESTINATION kettavo/licenses RENAME curl.txt)
