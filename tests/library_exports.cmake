# What the checks of a built library share (check_library_abi.cmake for
# Linux, check_library_pe.cmake for Windows): the twelve natives and
# nativeSignOut it must export, and the problem a different list of exports
# makes.

set(natives
    nativeInit nativeRunCallbacks nativeShutdown nativeSocialStatus nativeAuthorize nativeTakeRefreshToken
    nativeUpdatePresence nativeClearPresence nativeSendActivityInvite nativePollInviteResult
    nativePollJoinSecret nativeGetFriends nativeSignOut)
set(expected)
foreach(native IN LISTS natives)
    list(APPEND expected "Java_net_quorvane_Velmora_discord_SocialSdkBackend_${native}")
endforeach()
list(SORT expected)

# Appends to the caller's problems what exported (sorted) has that expected
# has not, and the other way round, when they differ.
function(compare_exports exported)
    if(exported STREQUAL expected)
        return()
    endif()
    set(unexpected ${exported})
    list(REMOVE_ITEM unexpected ${expected})
    set(missing ${expected})
    if(exported)
        list(REMOVE_ITEM missing ${exported})
    endif()
    list(APPEND problems "exports differ; unexpected: [${unexpected}] missing: [${missing}]")
    set(problems "${problems}" PARENT_SCOPE)
endfunction()
