# Linux x64: libvelmora_discord.so, which finds libdiscord_partner_sdk.so in
# its own folder through its run-time search path, exactly $ORIGIN.
set(VELMORA_OUTPUT_DIR ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VELMORA_OUTPUT_DIR})

set(VELMORA_PLATFORM_SOURCES bridge/base/platform/linux/address_wait.cpp bridge/base/platform/linux/diagnostic_line.cpp
    bridge/base/platform/linux/wipe.cpp)
set(VELMORA_PLATFORM_LIBRARIES)

# The library links the very file it runs with.
set(VELMORA_SDK_RUNTIME_NAME libdiscord_partner_sdk.so)
set(VELMORA_SDK_RUNTIME_FOLDERS lib/release lib .)
set(VELMORA_SDK_LINK_NAME ${VELMORA_SDK_RUNTIME_NAME})
set(VELMORA_SDK_LINK_FOLDERS ${VELMORA_SDK_RUNTIME_FOLDERS})

# Only the headers are used; the headless JDK has no AWT library to find.
find_package(JNI REQUIRED COMPONENTS JVM)

include(${CMAKE_CURRENT_LIST_DIR}/velmora_portable.cmake)
set(VELMORA_LIBRARY_CHECK -DREADELF=${CMAKE_READELF})
if(VELMORA_PORTABLE_BINARY)
    list(APPEND VELMORA_LIBRARY_CHECK -DGLIBC_FLOOR=${VELMORA_GLIBC_FLOOR})
endif()
list(APPEND VELMORA_LIBRARY_CHECK -P ${PROJECT_SOURCE_DIR}/tests/check_library_abi.cmake)

# Linux modules link the C++ runtime as velmora_shipped_library says.
function(velmora_static_runtime target)
endfunction()

# The version script exports the natives only; everything the library
# needs must be resolved at link time.
function(velmora_shipped_library target)
    set(version_script ${VELMORA_PLATFORM_DIR}/exports.map)
    target_link_options(${target} PRIVATE
        -Wl,--version-script=${version_script} -Wl,--no-undefined -Wl,-z,defs -Wl,--as-needed)
    set_target_properties(${target} PROPERTIES
        LINK_DEPENDS ${version_script}
        # Exactly $ORIGIN in the build tree too: CMake's own build RPATH would add
        # the SDK's folder and an empty entry, which means the working directory.
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN")
    if(VELMORA_PORTABLE_BINARY)
        velmora_portable_runtime(${target})
    endif()
endfunction()

# A test executable's replaced operator new also serves the shared libraries
# it loads (the simulator's, libstdc++), so the allocation sweep counts their
# allocations as they ship, and the freed-block scan tells the library's
# frees from theirs by the loaded object its code lies in.
set(VELMORA_STATIC_SIMULATOR OFF)
set(VELMORA_FREED_BLOCK_SCAN ON)
