# A Windows build's programs run here under Wine, through <build>/wine-run,
# in a Wine prefix of the build's own, <build>/wine: ctest and the test
# discovery start every test executable that way. With the simulator's
# tests, the build makes the prefix, once, beside the compiling.

# Debian's wine64 package keeps its loader out of PATH.
find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
find_program(VELMORA_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(VELMORA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# No Mono or Gecko (nothing here needs .NET or a browser), and Wine's own
# diagnostics off: the tests read what the programs write. Debian starts
# wineserver with -p0: it ends the moment its last program does, and a
# program starting just then (one test ending as the next begins) loses
# its connection to it. So one server, started here unless it runs, serves
# every program and stays for 30 s after the last.
file(CONFIGURE OUTPUT ${VELMORA_WINE_RUN} CONTENT [[#!/bin/sh
export WINEPREFIX='@VELMORA_WINE_PREFIX@' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
'@VELMORA_WINESERVER@' -p30 </dev/null >/dev/null 2>&1
exec '@VELMORA_WINE@' "$@"
]] @ONLY)
file(CHMOD ${VELMORA_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE_RUN})

if(VELMORA_BUILD_TESTS AND NOT VELMORA_SOCIAL_SDK_DIR)
    add_custom_command(OUTPUT ${VELMORA_WINE_PREFIX}/system.reg
        COMMAND ${VELMORA_WINE_RUN} wineboot --init
        COMMENT "Making the Wine prefix the tests run in"
        VERBATIM)
    add_custom_target(velmora_wine_prefix ALL DEPENDS ${VELMORA_WINE_PREFIX}/system.reg)
endif()
