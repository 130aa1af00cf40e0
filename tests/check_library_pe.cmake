# Checks a built velmora_discord.dll: its export table names exactly the
# twelve natives and nativeSignOut, and its import table names only
# Windows' own DLLs and discord_partner_sdk.dll, which it needs: the C++
# runtime, libgcc and winpthreads are linked in, so no DLL of MinGW's must
# travel with it.
#   cmake -DLIBRARY=<dll> -DOBJDUMP=<x86_64-w64-mingw32-objdump> -P check_library_pe.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/library_exports.cmake)
# Windows' own: the system DLLs every Windows x64 has, msvcrt.dll among them,
# and the API set of WaitOnAddress (Windows 8 and later).
set(windows_dlls kernel32.dll msvcrt.dll api-ms-win-core-synch-l1-2-0.dll)

if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "no library at ${LIBRARY}")
endif()
execute_process(COMMAND ${OBJDUMP} --private-headers "${LIBRARY}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "objdump --private-headers failed on ${LIBRARY}")
endif()

# "[Ordinal/Name Pointer] Table" lists the exported names, one "\t[   0] name"
# line each; each imported DLL is a "\tDLL Name: name" line. Brackets
# would keep a CMake list from splitting, so they become parentheses.
string(REPLACE "[" "(" headers "${headers}")
string(REPLACE "]" ")" headers "${headers}")
string(FIND "${headers}" "(Ordinal/Name Pointer) Table\n" names_at)
set(exported)
if(names_at GREATER_EQUAL 0)
    string(SUBSTRING "${headers}" ${names_at} -1 export_names)
    string(REPLACE "\n" ";" lines "${export_names}")
    list(POP_FRONT lines)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^\t\\( *[0-9]+\\) (.+)$")
            break()
        endif()
        list(APPEND exported ${CMAKE_MATCH_1})
    endforeach()
    list(SORT exported)
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${headers}")
list(TRANSFORM imported REPLACE "^DLL Name: " "")
list(TRANSFORM imported TOLOWER)

set(problems)
compare_exports("${exported}")
set(foreign ${imported})
list(REMOVE_ITEM foreign ${windows_dlls} discord_partner_sdk.dll)
if(foreign)
    list(APPEND problems "imports DLLs that are not Windows' own: [${foreign}]")
endif()
list(FIND imported discord_partner_sdk.dll sdk_at)
if(sdk_at LESS 0)
    list(APPEND problems "does not import discord_partner_sdk.dll")
endif()

if(problems)
    list(JOIN problems "\n  " report)
    message(FATAL_ERROR "${LIBRARY}:\n  ${report}")
endif()
message(STATUS "${LIBRARY}: the natives exported, imports [${imported}]")
