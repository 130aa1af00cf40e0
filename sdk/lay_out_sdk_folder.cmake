# Lays the SDK's headers and libraries out as a Discord Social SDK folder as
# its archive unpacks for this platform: include/discordpp.h,
# include/cdiscord.h, the library the game runs with at RUNTIME_PATH and, on
# Windows, the import library the DLL links at LINK_PATH (on Linux both are
# lib/release/libdiscord_partner_sdk.so); what VELMORA_SOCIAL_SDK_DIR names.
# As a script (the build's velmora_simulated_sdk_folder target runs it):
#   cmake -DHEADERS=<folder of both headers> -DRUNTIME=<library> -DRUNTIME_PATH=<path in the folder>
#         [-DLINK=<import library> -DLINK_PATH=<path in the folder>] -DFOLDER=<sdk folder>
#         -P lay_out_sdk_folder.cmake
# Included, it defines
#   velmora_lay_out_sdk_folder(<folder> <headers> <runtime> <runtime path> [<link> <link path>]).

function(velmora_lay_out_sdk_folder folder headers runtime runtime_path)
    file(COPY "${headers}/discordpp.h" "${headers}/cdiscord.h" DESTINATION "${folder}/include")
    configure_file("${runtime}" "${folder}/${runtime_path}" COPYONLY)
    if(ARGC GREATER 5 AND NOT ARGV5 STREQUAL runtime_path)
        configure_file("${ARGV4}" "${folder}/${ARGV5}" COPYONLY)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velmora_lay_out_sdk_folder("${FOLDER}" "${HEADERS}" "${RUNTIME}" "${RUNTIME_PATH}" "${LINK}" "${LINK_PATH}")
    message(STATUS "The simulated Discord as an SDK folder: ${FOLDER}")
endif()
