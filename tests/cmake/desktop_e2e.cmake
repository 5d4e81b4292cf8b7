# Desktop end-to-end tests: the real program in a real X window under Xvfb.
find_package(X11)
if(X11_FOUND)
  add_executable(wm_close ${CMAKE_CURRENT_SOURCE_DIR}/tools/wm_close.c)
  target_link_libraries(wm_close PRIVATE ${X11_LIBRARIES})
  target_include_directories(wm_close PRIVATE ${X11_INCLUDE_DIR})
  add_test(NAME desktop_e2e.start_and_close
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_start_close.sh
                   $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop)
  set_tests_properties(desktop_e2e.start_and_close PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  add_test(NAME desktop_e2e.play_level
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_play.sh
                   $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop_play)
  set_tests_properties(desktop_e2e.play_level PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE)
  add_test(NAME desktop_e2e.killed_sessions
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_kill.sh
                   $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop_kill)
  set_tests_properties(desktop_e2e.killed_sessions PROPERTIES TIMEOUT 500 RUN_SERIAL TRUE)
  add_test(NAME desktop_e2e.players
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_players.sh
                   $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop_players)
  set_tests_properties(desktop_e2e.players PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE)
  # A device prepared with kettavo-hub.json sends its row to pouchdb-server.
  if(KETTAVO_HTTP_CLIENT)
    add_test(NAME desktop_e2e.facility_server
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_hub.sh
                     $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop_hub)
    set_tests_properties(desktop_e2e.facility_server PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE
                         SKIP_RETURN_CODE 77)
  endif()
  # A disk whose every flush is 200 ms slower: answers still show at once.
  # Not under the sanitizers: their runtime must come before any preloaded
  # library, and their pace says nothing of the game's.
  add_library(slow_fsync SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tools/slow_fsync.c)
  target_link_libraries(slow_fsync PRIVATE ${CMAKE_DL_LIBS})
  add_executable(press_timer ${CMAKE_CURRENT_SOURCE_DIR}/tools/press_timer.c)
  target_link_libraries(press_timer PRIVATE ${X11_LIBRARIES})
  target_include_directories(press_timer PRIVATE ${X11_INCLUDE_DIR})
  add_test(NAME desktop_e2e.slow_disk
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_slow_disk.sh
                   $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close> ${CMAKE_BINARY_DIR}/test-output/desktop_slow_disk
                   $<TARGET_FILE:slow_fsync> $<TARGET_FILE:press_timer>)
  set_tests_properties(desktop_e2e.slow_disk PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  if(KETTAVO_SANITIZE)
    set_tests_properties(desktop_e2e.slow_disk PROPERTIES DISABLED TRUE)
  endif()
  # Displays smaller than the frame, with a taskbar below or a panel above:
  # screen, usable area, the size rule's frame, the window expected.
  foreach(small "1280x720|0,0,1280,680|1220x740|1121x680"
                "1366x768|0,32,1366,736|1306x740|1298x736")
    string(REPLACE "|" ";" args "${small}")
    list(GET args 0 screen)
    add_test(NAME desktop_e2e.small_screen_${screen}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_small_screen.sh
                     $<TARGET_FILE:kettavo> $<TARGET_FILE:wm_close>
                     ${CMAKE_BINARY_DIR}/test-output/desktop_small_${screen} ${args})
    set_tests_properties(desktop_e2e.small_screen_${screen} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endforeach()
endif()

# The facility server's screens in a real window, with a service that asks
# no network: the form empty, checking, with a problem, connected, and the
# records view's line, at the frames of 1280x720 and 1024x768 displays.
if(X11_FOUND)
  add_executable(kettavo_hub_screens_demo ${CMAKE_CURRENT_SOURCE_DIR}/tools/hub_screens_demo.cpp)
  target_link_libraries(kettavo_hub_screens_demo PRIVATE frontends)
  target_include_directories(kettavo_hub_screens_demo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit)
  set_target_properties(kettavo_hub_screens_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KETTAVO_GAME_DIR})
  add_dependencies(kettavo_hub_screens_demo kettavo_assets)
  foreach(screen 1280x720 1024x768)
    add_test(NAME desktop_e2e.hub_screens_${screen}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_hub_screens.sh
                     $<TARGET_FILE:kettavo_hub_screens_demo> $<TARGET_FILE:wm_close>
                     ${CMAKE_BINARY_DIR}/test-output/desktop_hub_screens_${screen} ${screen})
    set_tests_properties(desktop_e2e.hub_screens_${screen} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endforeach()
endif()
