# Test programs built for Windows run under Wine: a Wine prefix of their own
# inside the build tree, Wine's debug output off, and one wine server for
# the whole run (started by a fixture before the tests, stopped after), so
# that no test pays for starting one. What the server and the prefix's
# first start leave running must not hold the test's output open, or the
# test would never end. A test passes only on GoogleTest's
# closing "[  PASSED  ]" line: a program that did not start, or printed
# nothing, fails.
include_guard(GLOBAL)

set(LOGGER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(LOGGER_WINE_ENVIRONMENT WINEPREFIX=${LOGGER_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
find_program(LOGGER_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)

# The prefix uses Wine's null graphics driver: the window's tests make real
# windows, and need no display for them. The desktop takes its driver when
# it starts, so the server that ran the setting's change is restarted.
set(wine_null_graphics "${CMAKE_CROSSCOMPILING_EMULATOR} reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f")
add_test(NAME wine_server_start
  COMMAND ${CMAKE_COMMAND} -E env ${LOGGER_WINE_ENVIRONMENT}
          sh -c "{ mkdir -p '${LOGGER_WINEPREFIX}' && ${wine_null_graphics} && ${LOGGER_WINESERVER} -k; ${LOGGER_WINESERVER} -w; { ${LOGGER_WINESERVER} -p || true; } && ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0; } </dev/null >/dev/null 2>&1")
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME wine_server_stop
  COMMAND ${CMAKE_COMMAND} -E env ${LOGGER_WINE_ENVIRONMENT} sh -c "${LOGGER_WINESERVER} -k || true")
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)

function(logger_wine_test name)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${LOGGER_WINE_ENVIRONMENT}"
    FIXTURES_REQUIRED wine
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]"
    TIMEOUT 600)
endfunction()
