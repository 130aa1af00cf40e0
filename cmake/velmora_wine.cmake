# A Windows build's programs run here under Wine, through <build>/wine-run,
# in a Wine prefix of the build's own, <build>/wine (VELMORA_WINE_PREFIX):
# ctest and the test discovery start every test executable that way. With the tests, the build
# makes the prefix, once, beside the compiling.

# Debian's wine64 package keeps its loader out of PATH.
find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
find_program(VELMORA_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix the Windows programs run in")
set(VELMORA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# No Mono or Gecko (nothing here needs .NET or a browser), and Wine's own
# diagnostics off: the tests read what the programs write. Debian starts
# wineserver with -p0: it ends the moment its last program does, and a
# program starting just then (one test ending as the next begins) loses
# its connection to it. So one server, started here unless it runs, serves
# every program and stays for 30 s after the last. Wine's own services
# start with a new server and live as long as it does: they are started
# here, away from the output of the program run, which would otherwise stay
# open until they end.
# About one launch in a thousand, on a busy machine, Wine ends the program
# before its main runs: status 1 and not a byte of output. Every test
# program writes to standard output once its main runs, so such a launch
# is made again, twice at most; the output goes through as it comes.
file(CONFIGURE OUTPUT ${VELMORA_WINE_RUN} CONTENT [[#!/bin/sh
export WINEPREFIX='@VELMORA_WINE_PREFIX@' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
if '@VELMORA_WINESERVER@' -p30 </dev/null >/dev/null 2>&1; then
    '@VELMORA_WINE@' wineboot </dev/null >/dev/null 2>&1
fi
output=$(mktemp) && status=$(mktemp) || exit 1
trap 'rm -f "$output" "$status"' EXIT
for launch in 1 2 3; do
    { '@VELMORA_WINE@' "$@"; echo $? >"$status"; } | tee "$output"
    code=$(cat "$status")
    if [ "$code" != 1 ] || [ -s "$output" ]; then
        break
    fi
done
exit "$code"
]] @ONLY)
file(CHMOD ${VELMORA_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE_RUN})
# Wine shows the host's root folder as drive Z:.
set(VELMORA_HOST_PATHS_DRIVE Z:)

# Made once: wineboot on a prefix that exists (a nested build may share one)
# would set it up again, for most of a minute.
if(VELMORA_BUILD_TESTS AND NOT EXISTS ${VELMORA_WINE_PREFIX}/system.reg)
    add_custom_command(OUTPUT ${VELMORA_WINE_PREFIX}/system.reg
        COMMAND ${VELMORA_WINE_RUN} wineboot --init
        COMMENT "Making the Wine prefix the tests run in"
        VERBATIM)
    add_custom_target(velmora_wine_prefix ALL DEPENDS ${VELMORA_WINE_PREFIX}/system.reg)
endif()
