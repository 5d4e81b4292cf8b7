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
endif()
