# Proves a real SDK needs no source change: lays our stand-in out as the
# published archive does (include/discordpp.h, include/cdiscord.h,
# lib/release/libdiscord_partner_sdk.so), as the build's
# velmora_simulated_sdk_folder target does, and builds the library against it
# from a fresh tree with the tests off. Then: a folder without cdiscord.h is
# refused; the SDK library updated in place, even with an older file time,
# reaches the build's copy; pointing the build at another folder takes that
# folder's header and library; with the tests on, their configuration
# builds and passes (the library's interface and the installed kit); and its
# kit installs beside the test kit of TESTS_BUILD in one prefix.
# The nested builds and test runs take their parallel level from
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when set (make test
# sets both to its JOBS); the build otherwise uses every core.
# The temporary folder is removed whatever happens.

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
include(${SOURCE_DIR}/sdk/lay_out_sdk_folder.cmake)
set(build_dir "${scratch}/build")

# An SDK folder as the archive lays it out; a VARIANT marks its library's bytes apart.
function(lay_out_sdk folder variant)
    velmora_lay_out_sdk_folder("${folder}" "${SDK_INCLUDE}" "${SDK_LIBRARY}")
    file(WRITE "${scratch}/variant.txt" "${variant}")
    step("marking the SDK library ${variant}" ${OBJCOPY} --add-section .velmora_variant=${scratch}/variant.txt
        "${folder}/lib/release/libdiscord_partner_sdk.so")
endfunction()

function(expect_copy_of folder)
    file(SHA256 "${folder}/lib/release/libdiscord_partner_sdk.so" expected)
    file(SHA256 "${build_dir}/lib/libdiscord_partner_sdk.so" placed)
    if(NOT placed STREQUAL expected)
        fail("the SDK library beside libvelmora_discord.so is not the one in ${folder}")
    endif()
endfunction()

set(configure ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build_dir}" -G "${GENERATOR}"
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo)
set(build ${CMAKE_COMMAND} --build "${build_dir}")
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    message(STATUS "Nested builds run $ENV{CMAKE_BUILD_PARALLEL_LEVEL} jobs at once")
else()
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    list(APPEND build --parallel ${cores})
endif()

# Only discordpp.h: the published archive always has both headers.
file(COPY "${SDK_INCLUDE}/discordpp.h" DESTINATION "${scratch}/half_sdk/include")
file(COPY "${SDK_LIBRARY}" DESTINATION "${scratch}/half_sdk/lib/release")
execute_process(COMMAND ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/half_sdk -DVELMORA_BUILD_TESTS=OFF
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE refusal)
if(NOT failed OR NOT refusal MATCHES "cdiscord\\.h")
    fail("a folder without cdiscord.h was not refused:\n${refusal}")
endif()
file(REMOVE_RECURSE "${build_dir}")

lay_out_sdk("${scratch}/sdk" first)
step("configuring against the SDK folder"
    ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/sdk -DVELMORA_BUILD_TESTS=OFF)
step("building" ${build})
step("checking its interface"
    ${CMAKE_COMMAND} -DLIBRARY=${build_dir}/lib/libvelmora_discord.so -DREADELF=${READELF} -P "${ABI_CHECK}")
expect_copy_of("${scratch}/sdk")

file(REMOVE "${scratch}/sdk/lib/release/libdiscord_partner_sdk.so")
lay_out_sdk("${scratch}/sdk" updated)
step("dating the updated SDK library back"
    touch -d "2001-01-01" "${scratch}/sdk/lib/release/libdiscord_partner_sdk.so")
step("building after the SDK was updated in place" ${build})
expect_copy_of("${scratch}/sdk")

lay_out_sdk("${scratch}/other_sdk" other)
step("pointing the build at another SDK folder" ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/other_sdk)
step("building against the other folder" ${build})
expect_copy_of("${scratch}/other_sdk")
file(READ "${build_dir}/compile_commands.json" compile_commands)
if(NOT compile_commands MATCHES "other_sdk/include" OR compile_commands MATCHES "/sdk/include")
    fail("the library did not compile against the other folder's headers")
endif()

step("configuring with the tests on" ${CMAKE_COMMAND} -DVELMORA_BUILD_TESTS=ON "${build_dir}")
step("building with the tests on" ${build})
step("running the tests that need no simulator"
    ${CMAKE_CTEST_COMMAND} --test-dir "${build_dir}" --output-on-failure --no-tests=error)

step("installing its kit and the test kit into one prefix"
    ${CMAKE_COMMAND} -DSHIPPING_BUILD=${build_dir} -DTESTS_BUILD=${TESTS_BUILD} -DREADELF=${READELF}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_kits_side_by_side.cmake)

file(REMOVE_RECURSE "${scratch}")
