# Browser build: the game as WebAssembly with its assets and the Korean font
# packed into the virtual file system, beside the host page from web/.
#   <build>/site/index.html, kettavo.js, kettavo.wasm, kettavo.data, page files
set(KETTAVO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(KETTAVO_WEB_FONT "" CACHE FILEPATH "The Korean font packed into the browser build")
if(NOT KETTAVO_WEB_FONT OR NOT EXISTS "${KETTAVO_WEB_FONT}")
  message(FATAL_ERROR "Set KETTAVO_WEB_FONT to the subset font (scripts/make-web-font.sh prints it)")
endif()

set_target_properties(kettavo PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${KETTAVO_SITE_DIR}
  SUFFIX ".js")
target_link_options(kettavo PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sDYNAMIC_EXECUTION=0
  -sMODULARIZE=0
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/kettavo/assets@/assets"
  "SHELL:--preload-file ${KETTAVO_WEB_FONT}@/usr/share/fonts/kettavo/NotoSansCJKkr-Regular-subset.otf")

# The host page, copied beside the program; the font's licence travels with it.
add_custom_command(TARGET kettavo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/web ${KETTAVO_SITE_DIR}
  COMMENT "Copying the host page")
