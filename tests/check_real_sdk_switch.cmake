# Proves a real SDK needs no source change: lays our stand-in out as an SDK
# folder (include/discordpp.h, lib/libdiscord_partner_sdk.so), builds the
# library against it from a fresh tree with the tests off and checks its
# interface, then turns the tests on to show that configuration holds too.
# Both temporary folders are removed whatever happens.

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mktemp -d failed")
endif()
set(sdk_dir "${scratch}/sdk")
set(build_dir "${scratch}/build")

function(step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
    if(failed)
        file(REMOVE_RECURSE "${scratch}")
        message(FATAL_ERROR "${description} failed")
    endif()
endfunction()

file(COPY "${SDK_HEADER}" DESTINATION "${sdk_dir}/include")
file(COPY "${SDK_LIBRARY}" DESTINATION "${sdk_dir}/lib" FOLLOW_SYMLINK_CHAIN)

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
step("configuring against the SDK folder"
    ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build_dir}" -G "${GENERATOR}"
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SOCIAL_SDK_DIR=${sdk_dir} -DVELMORA_BUILD_TESTS=OFF)
step("building velmora_discord" ${CMAKE_COMMAND} --build "${build_dir}" --target velmora_discord --parallel ${cores})
step("checking its interface"
    ${CMAKE_COMMAND} -DLIBRARY=${build_dir}/lib/libvelmora_discord.so -DREADELF=${READELF} -P "${ABI_CHECK}")
if(NOT EXISTS "${build_dir}/lib/libdiscord_partner_sdk.so")
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "the SDK library was not placed beside libvelmora_discord.so")
endif()

step("configuring with the tests on" ${CMAKE_COMMAND} -DVELMORA_BUILD_TESTS=ON "${build_dir}")
step("building with the tests on" ${CMAKE_COMMAND} --build "${build_dir}" --parallel ${cores})
step("running the tests that need no simulator"
    ${CMAKE_CTEST_COMMAND} --test-dir "${build_dir}" --output-on-failure --no-tests=error)

file(REMOVE_RECURSE "${scratch}")
