# The library's rooms depend on each other one way: each file includes only
# from the rooms its own may use. From the bottom: bridge/base, then the JNI
# toolkit and the SDK's door beside each other, the families (auth/,
# presence/, friends/: plain C++, no JNI), the session above them, and the
# natives, the one room that meets the virtual machine, on top.
#   cmake -DSOURCE_DIR=<checkout> -P check_include_rooms.cmake
cmake_policy(VERSION 3.25)

# room, then the rooms (besides itself) it may include from.
set(rules
    "bridge/base:"
    "bridge/jni:bridge/base"
    "bridge/discord:bridge/base"
    "auth:bridge/base,bridge/discord"
    "presence:bridge/base,bridge/discord"
    "friends:bridge/base,bridge/discord"
    "session:bridge/base,bridge/discord,auth,presence,friends"
    "natives:bridge/base,bridge/jni,bridge/discord,auth,presence,friends,session")

set(breaches)
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" rule "${rule}")
    string(REPLACE "," ";" rule "${rule}")
    list(POP_FRONT rule room)
    set(allowed ${room} ${rule})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} includes
             REGEX "^#include [\"<](jni\\.h|(bridge|auth|presence|friends|session|natives)/)")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include [\"<]([^\">]+)[\">].*" "\\1" included "${line}")
            set(permitted FALSE)
            foreach(room_allowed IN LISTS allowed)
                if(included MATCHES "^${room_allowed}[/_.]")
                    set(permitted TRUE)
                endif()
            endforeach()
            # JNI's types stay with the natives and the toolkit they use.
            if(included STREQUAL "jni.h" AND (room STREQUAL "natives" OR room STREQUAL "bridge/jni"))
                set(permitted TRUE)
            endif()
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
