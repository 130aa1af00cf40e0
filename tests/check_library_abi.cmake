# Checks a built libvelmora_discord.so: its dynamic symbol table defines
# exactly the twelve natives as global symbols, its RUNPATH (or RPATH) is
# exactly $ORIGIN, and it needs libdiscord_partner_sdk.so.
#   cmake -DLIBRARY=<lib> -DREADELF=<readelf> -P check_library_abi.cmake

set(natives
    nativeInit nativeRunCallbacks nativeShutdown nativeSocialStatus nativeAuthorize nativeTakeRefreshToken
    nativeUpdatePresence nativeClearPresence nativeSendActivityInvite nativePollInviteResult
    nativePollJoinSecret nativeGetFriends)
set(expected)
foreach(native IN LISTS natives)
    list(APPEND expected "Java_net_quorvane_Velmora_discord_SocialSdkBackend_${native}")
endforeach()
list(SORT expected)

if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "no library at ${LIBRARY}")
endif()

execute_process(COMMAND ${READELF} --wide --dyn-syms "${LIBRARY}"
    OUTPUT_VARIABLE symbol_table RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "readelf --dyn-syms failed on ${LIBRARY}")
endif()

# Num: Value Size Type Bind Vis Ndx Name; undefined symbols have Ndx UND.
set(exported)
set(misbound)
string(REPLACE "\n" ";" lines "${symbol_table}")
foreach(line IN LISTS lines)
    if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +(0x)?[0-9a-f]+ +([A-Z_]+) +([A-Z_]+) +([A-Z_]+) +([A-Z0-9_]+) +([^ ]+)")
        set(type ${CMAKE_MATCH_2})
        set(bind ${CMAKE_MATCH_3})
        set(index ${CMAKE_MATCH_5})
        set(name ${CMAKE_MATCH_6})
        string(REGEX REPLACE "@.*" "" name "${name}")
        if(NOT index STREQUAL "UND" AND NOT bind STREQUAL "LOCAL")
            list(APPEND exported ${name})
            if(NOT bind STREQUAL "GLOBAL" OR NOT type STREQUAL "FUNC")
                list(APPEND misbound "${name} (${type} ${bind})")
            endif()
        endif()
    endif()
endforeach()
list(SORT exported)

set(problems)
if(NOT exported STREQUAL expected)
    set(unexpected ${exported})
    list(REMOVE_ITEM unexpected ${expected})
    set(missing ${expected})
    if(exported)
        list(REMOVE_ITEM missing ${exported})
    endif()
    list(APPEND problems "exports differ; unexpected: [${unexpected}] missing: [${missing}]")
endif()
if(misbound)
    list(APPEND problems "not global functions: [${misbound}]")
endif()

execute_process(COMMAND ${READELF} --wide --dynamic "${LIBRARY}"
    OUTPUT_VARIABLE dynamic_section RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "readelf --dynamic failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" search_paths "${dynamic_section}")
if(NOT search_paths)
    list(APPEND problems "no RUNPATH or RPATH")
endif()
foreach(entry IN LISTS search_paths)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${entry}")
    if(NOT path STREQUAL "$ORIGIN")
        list(APPEND problems "search path is [${path}], not [$ORIGIN]")
    endif()
endforeach()
if(NOT dynamic_section MATCHES "\\(NEEDED\\)[^\n]*\\[libdiscord_partner_sdk\\.so\\]")
    list(APPEND problems "does not need libdiscord_partner_sdk.so")
endif()

if(problems)
    list(JOIN problems "\n  " report)
    message(FATAL_ERROR "${LIBRARY}:\n  ${report}")
endif()
message(STATUS "${LIBRARY}: twelve natives exported, runpath $ORIGIN, needs libdiscord_partner_sdk.so")
