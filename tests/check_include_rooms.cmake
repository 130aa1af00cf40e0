# The library's rooms depend on each other one way: each file includes only
# from the rooms its own may use, and bridge/lifecycle* is the one file of
# bridge/ that reaches up into the families (auth/, presence/, friends/).
#   cmake -DSOURCE_DIR=<checkout> -P check_include_rooms.cmake
cmake_policy(VERSION 3.25)

# room, then the rooms (besides itself) it may include from.
set(rules
    "bridge/base:"
    "bridge/jni:bridge/base"
    "bridge/discord:bridge/base"
    "bridge/client:bridge/base,bridge/jni,bridge/discord"
    "bridge/lifecycle:bridge/base,bridge/jni,bridge/discord,bridge/client,auth,presence,friends"
    "auth:bridge/base,bridge/jni,bridge/discord,bridge/client"
    "presence:bridge/base,bridge/jni,bridge/discord,bridge/client"
    "friends:bridge/base,bridge/jni,bridge/discord,bridge/client")

set(breaches)
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" rule "${rule}")
    string(REPLACE "," ";" rule "${rule}")
    list(POP_FRONT rule room)
    set(allowed ${room} ${rule})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${room}*.h ${SOURCE_DIR}/${room}*.cpp
         ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
    list(REMOVE_DUPLICATES sources)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"(bridge|auth|presence|friends)/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
            set(permitted FALSE)
            foreach(room_allowed IN LISTS allowed)
                if(included MATCHES "^${room_allowed}[/_.]")
                    set(permitted TRUE)
                endif()
            endforeach()
            if(NOT permitted)
                list(APPEND breaches "${source} includes ${included}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(breaches)
    list(JOIN breaches "\n  " breaches)
    message(FATAL_ERROR "includes across the rooms' order:\n  ${breaches}")
endif()
message(STATUS "every include keeps to the rooms' order")
