# Browser build: the game as WebAssembly with its assets and the Korean font
# packed into the virtual file system, beside the host page from web/.
#   <build>/site/index.html, kettavo.js, kettavo.wasm, kettavo.data, page files,
#   kettavo-texts.js (written from the text catalogue, see CMakeLists.txt),
#   RESEARCH_BASIS.md and its page RESEARCH_BASIS.html, the web app manifest
#   with its icons and the service worker that keeps all of them offline.
# scripts/build-web.sh builds the target kettavo_site, which has them all.
set(KETTAVO_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The Korean font, cut down to the characters the game can draw: written from
# the text catalogue and the question generator, so a new text brings its
# glyphs with it (scripts/make-web-font.sh fails when one is missing).
set(KETTAVO_WEB_CHARACTERS ${CMAKE_BINARY_DIR}/web-font/characters.txt)
set(KETTAVO_WEB_FONT ${CMAKE_BINARY_DIR}/web-font/NotoSansCJKkr-Regular-subset.otf)
add_custom_command(OUTPUT ${KETTAVO_WEB_CHARACTERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-font
  COMMAND kettavo_write_page_texts --characters ${KETTAVO_WEB_CHARACTERS}
  DEPENDS kettavo_write_page_texts
  COMMENT "Writing the characters the game can draw")
add_custom_command(OUTPUT ${KETTAVO_WEB_FONT}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-web-font.sh ${KETTAVO_WEB_CHARACTERS} ${KETTAVO_WEB_FONT}
  DEPENDS ${KETTAVO_WEB_CHARACTERS} ${PROJECT_SOURCE_DIR}/scripts/make-web-font.sh
  COMMENT "Cutting the Korean font down to those characters")
add_custom_target(kettavo_web_font DEPENDS ${KETTAVO_WEB_FONT})
add_dependencies(kettavo kettavo_web_font)
set_property(TARGET kettavo APPEND PROPERTY LINK_DEPENDS ${KETTAVO_WEB_FONT})

set_target_properties(kettavo PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${KETTAVO_SITE_DIR}
  SUFFIX ".js")
# Linked for size (the last -O wins over the build type's): wasm-opt then
# spares every first visit some 9 kB of what it downloads, with the code as
# the compiler optimised it for speed. -Os, not -Oz: at -Oz emscripten links
# the C library whose memcpy and memset move one byte at a time, and a
# frame is mostly those (clearing the 5 MB window surface alone took 6 ms,
# 24 ms on a tablet 4 times slower); -Os costs 1 kB more of brotli. emmalloc,
# the smaller allocator, is plenty for a game that allocates little once it
# runs.
target_link_options(kettavo PRIVATE
  -Os
  -sMALLOC=emmalloc
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sDYNAMIC_EXECUTION=0
  -sMODULARIZE=0
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/assets@/assets"
  "SHELL:--preload-file ${KETTAVO_WEB_FONT}@/usr/share/fonts/kettavo/NotoSansCJKkr-Regular-subset.otf")

# The host page, copied beside the program whenever one of its files changed
# (not only when the program is linked again).
file(GLOB KETTAVO_PAGE_FILES LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
# The service worker is written from its file with the site's version (below).
set(KETTAVO_SW_TEMPLATE ${PROJECT_SOURCE_DIR}/web/kettavo-sw.js)
list(REMOVE_ITEM KETTAVO_PAGE_FILES ${KETTAVO_SW_TEMPLATE})
set(KETTAVO_SITE_PAGE_FILES)
foreach(page_file ${KETTAVO_PAGE_FILES})
  get_filename_component(page_name ${page_file} NAME)
  add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/${page_name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_file} ${KETTAVO_SITE_DIR}/${page_name}
    DEPENDS ${page_file}
    COMMENT "Copying ${page_name}")
  list(APPEND KETTAVO_SITE_PAGE_FILES ${KETTAVO_SITE_DIR}/${page_name})
endforeach()

# The research document the guide names, as shipped, and a page rendering it
# in large type that the menu links to (research-basis.css comes from web/).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KETTAVO_DOC_RENDERER ${PROJECT_SOURCE_DIR}/scripts/md-to-html.py)
add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.md
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KETTAVO_RESEARCH_DOC} ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.md
  DEPENDS ${KETTAVO_RESEARCH_DOC}
  COMMENT "Copying RESEARCH_BASIS.md")
add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KETTAVO_SITE_DIR}
  COMMAND ${Python3_EXECUTABLE} ${KETTAVO_DOC_RENDERER} ${KETTAVO_RESEARCH_DOC}
          ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.html --stylesheet research-basis.css --back ./
          --source-link RESEARCH_BASIS.md
  DEPENDS ${KETTAVO_RESEARCH_DOC} ${KETTAVO_DOC_RENDERER}
  COMMENT "Rendering RESEARCH_BASIS.html")
list(APPEND KETTAVO_SITE_PAGE_FILES ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.md
     ${KETTAVO_SITE_DIR}/RESEARCH_BASIS.html)
# The facility database's design document (views and validation, from
# hub/design/), shipped beside the caregivers' page so a facility uploads it
# as it is (docs/facility-hub.md).
set(KETTAVO_DESIGN_WRITER ${PROJECT_SOURCE_DIR}/hub/design_document.py)
file(GLOB_RECURSE KETTAVO_DESIGN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/hub/design/*)
add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/hub-design.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KETTAVO_SITE_DIR}
  COMMAND ${Python3_EXECUTABLE} ${KETTAVO_DESIGN_WRITER} ${KETTAVO_SITE_DIR}/hub-design.json
  DEPENDS ${KETTAVO_DESIGN_WRITER} ${KETTAVO_DESIGN_SOURCES}
  COMMENT "Writing hub-design.json")
list(APPEND KETTAVO_SITE_PAGE_FILES ${KETTAVO_SITE_DIR}/hub-design.json)
add_custom_target(kettavo_page ALL DEPENDS ${KETTAVO_SITE_PAGE_FILES})
add_dependencies(kettavo_page kettavo_page_texts)  # the menu's texts, written from the catalogue
add_dependencies(kettavo kettavo_page)  # scripts build the program's target alone

# Installing the site as an app: the manifest, written from the catalogue and
# the palette, and its icons, drawn from the one application icon. The
# maskable icon puts the picture, at three quarters of the size, on the
# icon's own frame colour, so every mask shape cuts only frame.
add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/kettavo.webmanifest
  COMMAND kettavo_write_page_texts --manifest ${KETTAVO_SITE_DIR}/kettavo.webmanifest
  DEPENDS kettavo_write_page_texts
  COMMENT "Writing kettavo.webmanifest")
find_program(KETTAVO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KETTAVO_PNGQUANT pngquant REQUIRED)
set(KETTAVO_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/kettavo.svg)
file(READ ${KETTAVO_ICON_SVG} KETTAVO_ICON_TEXT)
string(REGEX MATCH "<rect [^>]*fill=\"(#[0-9A-Fa-f]+)\"" KETTAVO_ICON_FRAME "${KETTAVO_ICON_TEXT}")
set(KETTAVO_ICON_FRAME ${CMAKE_MATCH_1})
set(KETTAVO_SITE_ICONS)
# Each icon is drawn by rsvg-convert (ARGN: its size and placement) and then
# given a palette of 16 colours by pngquant: the flat picture of five colours
# and their smoothed edges looks the same in a fifth of the bytes, which
# every first visit downloads.
function(kettavo_site_icon name)
  set(drawn ${CMAKE_BINARY_DIR}/icons/${name})
  add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${KETTAVO_RSVG_CONVERT} ${ARGN} -o ${drawn} ${KETTAVO_ICON_SVG}
    COMMAND ${KETTAVO_PNGQUANT} --speed=1 --strip --force
            --output ${KETTAVO_SITE_DIR}/${name} 16 ${drawn}
    DEPENDS ${KETTAVO_ICON_SVG}
    COMMENT "Drawing ${name}"
    VERBATIM)  # the frame colour's '#' must reach rsvg-convert, not start a comment
  set(KETTAVO_SITE_ICONS ${KETTAVO_SITE_ICONS} ${KETTAVO_SITE_DIR}/${name} PARENT_SCOPE)
endfunction()
kettavo_site_icon(kettavo-icon-192.png -w 192 -h 192)
kettavo_site_icon(kettavo-icon-512.png -w 512 -h 512)
kettavo_site_icon(kettavo-icon-maskable-512.png -w 384 -h 384 --page-width 512 --page-height 512
                  --left 64 --top 64 -b ${KETTAVO_ICON_FRAME})

# The facility server's code with PouchDB and the QR code maker, bundled
# from web/hub/ into files the page loads only when they are wanted; they
# are none of the service worker's files, so a plain device's visit never
# downloads them (scripts/web/bundle-hub.sh).
file(GLOB KETTAVO_HUB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/hub/*.mjs)
set(KETTAVO_HUB_BUNDLES ${KETTAVO_SITE_DIR}/kettavo-hub-sync.js ${KETTAVO_SITE_DIR}/kettavo-hub-qr.js)
add_custom_command(OUTPUT ${KETTAVO_HUB_BUNDLES}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/web/bundle-hub.sh ${KETTAVO_SITE_DIR}
  DEPENDS ${KETTAVO_HUB_SOURCES} ${PROJECT_SOURCE_DIR}/scripts/web/bundle-hub.sh
          ${PROJECT_SOURCE_DIR}/scripts/install-hub-deps.sh
  COMMENT "Bundling kettavo-hub-sync.js and kettavo-hub-qr.js")

# The service worker, written last: its version is a hash of every other
# file of the site, the program's included, so it changes with any of them.
set(KETTAVO_SITE_FILES ${KETTAVO_SITE_PAGE_FILES} ${KETTAVO_PAGE_TEXTS_FILE}
    ${KETTAVO_SITE_DIR}/kettavo.webmanifest ${KETTAVO_SITE_ICONS})
set(KETTAVO_SITE_NAMES kettavo.js kettavo.wasm kettavo.data)
# The caregivers' page (hub.html and its hub-* files) is left out: it works
# only with a facility's server reached, and a plain device's first visit
# should not fetch it.
foreach(site_file ${KETTAVO_SITE_FILES})
  get_filename_component(site_name ${site_file} NAME)
  if(NOT site_name MATCHES "^hub[.-]")
    list(APPEND KETTAVO_SITE_NAMES ${site_name})
  endif()
endforeach()
set(KETTAVO_SW_WRITER ${PROJECT_SOURCE_DIR}/scripts/write-service-worker.py)
add_custom_command(OUTPUT ${KETTAVO_SITE_DIR}/kettavo-sw.js
  COMMAND ${Python3_EXECUTABLE} ${KETTAVO_SW_WRITER} ${KETTAVO_SW_TEMPLATE} ${KETTAVO_SITE_DIR}/kettavo-sw.js
          ${KETTAVO_SITE_DIR} ${KETTAVO_SITE_NAMES}
  DEPENDS ${KETTAVO_SW_TEMPLATE} ${KETTAVO_SW_WRITER} ${KETTAVO_SITE_FILES} kettavo
  COMMENT "Writing kettavo-sw.js with the site's version")
# Last, the .br and .gz copies of every file, the worker's included, for hosts
# that serve a file's pre-compressed copy (scripts/web/compress-site.sh).
set(KETTAVO_SITE_COMPRESSOR ${PROJECT_SOURCE_DIR}/scripts/web/compress-site.sh)
set(KETTAVO_SITE_COMPRESSED ${CMAKE_BINARY_DIR}/site-compressed.stamp)
add_custom_command(OUTPUT ${KETTAVO_SITE_COMPRESSED}
  COMMAND ${KETTAVO_SITE_COMPRESSOR} ${KETTAVO_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KETTAVO_SITE_COMPRESSED}
  DEPENDS ${KETTAVO_SITE_DIR}/kettavo-sw.js ${KETTAVO_HUB_BUNDLES} ${KETTAVO_SITE_COMPRESSOR}
  COMMENT "Writing the site's .br and .gz copies")
add_custom_target(kettavo_site ALL DEPENDS ${KETTAVO_SITE_DIR}/kettavo-sw.js ${KETTAVO_HUB_BUNDLES}
  ${KETTAVO_SITE_COMPRESSED})
