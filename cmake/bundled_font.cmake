# The Korean face a desktop without fontconfig falls back to: the subset of
# Noto Sans CJK KR that scripts/make-desktop-font.sh cuts, laid beside the
# game's assets with its licence (the font's copyright file, SIL OFL 1.1).
set(KETTAVO_BUNDLED_FONT "" CACHE FILEPATH "The Korean font bundled with the game (scripts/make-desktop-font.sh prints it)")
if(NOT KETTAVO_BUNDLED_FONT OR NOT EXISTS "${KETTAVO_BUNDLED_FONT}")
  message(FATAL_ERROR "Set KETTAVO_BUNDLED_FONT to the subset font (scripts/make-desktop-font.sh prints it)")
endif()
set(KETTAVO_BUNDLED_FONT_LICENCE ${KETTAVO_BUNDLED_FONT}.copyright)
if(NOT EXISTS "${KETTAVO_BUNDLED_FONT_LICENCE}")
  message(FATAL_ERROR "The bundled font's licence ${KETTAVO_BUNDLED_FONT_LICENCE} is missing")
endif()

set(KETTAVO_FONT_OUT ${KETTAVO_GAME_DIR}/assets/fonts)
add_custom_command(OUTPUT ${KETTAVO_FONT_OUT}/NotoSansCJKkr-Regular-subset.otf
  ${KETTAVO_FONT_OUT}/NotoSansCJKkr-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KETTAVO_FONT_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${KETTAVO_BUNDLED_FONT}
          ${KETTAVO_FONT_OUT}/NotoSansCJKkr-Regular-subset.otf
  COMMAND ${CMAKE_COMMAND} -E copy ${KETTAVO_BUNDLED_FONT_LICENCE}
          ${KETTAVO_FONT_OUT}/NotoSansCJKkr-LICENSE.txt
  DEPENDS ${KETTAVO_BUNDLED_FONT} ${KETTAVO_BUNDLED_FONT_LICENCE}
  COMMENT "Bundling the Korean font and its licence")
add_custom_target(kettavo_bundled_font ALL
  DEPENDS ${KETTAVO_FONT_OUT}/NotoSansCJKkr-Regular-subset.otf)
add_dependencies(kettavo_bundled_font kettavo_assets)
add_dependencies(kettavo kettavo_bundled_font)

install(FILES ${KETTAVO_BUNDLED_FONT} DESTINATION kettavo/assets/fonts
  RENAME NotoSansCJKkr-Regular-subset.otf)
install(FILES ${KETTAVO_BUNDLED_FONT_LICENCE} DESTINATION kettavo/assets/fonts
  RENAME NotoSansCJKkr-LICENSE.txt)
