# The scripted 100-question game under valgrind memcheck: no invalid access,
# no definite leak. Only in the plain build (valgrind and the sanitizers do
# not mix).
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT KETTAVO_SANITIZE)
  add_test(NAME valgrind.whole_game
           COMMAND ${VALGRIND} --error-exitcode=3 --leak-check=full
                   --errors-for-leak-kinds=definite --show-leak-kinds=definite
                   --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp
                   $<TARGET_FILE:kettavo_tests> --gtest_filter=EngineFlow.WholeGameByKeyboard
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # Alone, so the programs that other tests start are not starved of the CPU.
  set_tests_properties(valgrind.whole_game PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
endif()
