# Lays the SDK's headers and library out as a Discord Social SDK folder as its
# archive unpacks: include/discordpp.h, include/cdiscord.h and
# lib/release/libdiscord_partner_sdk.so, what VELMORA_SOCIAL_SDK_DIR names.
# As a script (the build's velmora_simulated_sdk_folder target runs it):
#   cmake -DHEADERS=<folder of both headers> -DLIBRARY=<libdiscord_partner_sdk.so> -DFOLDER=<sdk folder>
#         -P lay_out_sdk_folder.cmake
# Included, it defines velmora_lay_out_sdk_folder(<folder> <headers> <library>).

function(velmora_lay_out_sdk_folder folder headers library)
    file(COPY "${headers}/discordpp.h" "${headers}/cdiscord.h" DESTINATION "${folder}/include")
    file(MAKE_DIRECTORY "${folder}/lib/release")
    file(COPY_FILE "${library}" "${folder}/lib/release/libdiscord_partner_sdk.so")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velmora_lay_out_sdk_folder("${FOLDER}" "${HEADERS}" "${LIBRARY}")
    message(STATUS "The simulated Discord as an SDK folder: ${FOLDER}")
endif()
