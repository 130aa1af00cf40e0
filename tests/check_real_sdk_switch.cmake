# Proves a real SDK needs no source change: lays our stand-in out as the
# published archive does for this platform (include/discordpp.h,
# include/cdiscord.h, and at RUNTIME_PATH the library the game runs with, at
# LINK_PATH the file the library links: on Linux both are
# lib/release/libdiscord_partner_sdk.so), as the build's
# velmora_simulated_sdk_folder target does, and builds the library against it
# from a fresh tree with the tests off (given SHIP_PRESET, by that preset,
# which must make no Wine prefix and no test), warned that the folder is the
# simulator; a folder of other headers and library gets no such warning.
# Then: a folder without cdiscord.h is refused; the SDK library updated in place, even with an older file time,
# reaches the build's copy; pointing the build at another folder takes that
# folder's header and library; with the tests on, their configuration builds
# and passes (the library's interface and the installed kit); and, given
# READELF, its kit installs beside the test kit of TESTS_BUILD in one prefix.
# The nested builds and test runs take their parallel level from
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when set (make test
# sets both to its JOBS); the build otherwise uses every core.
# The temporary folder is removed whatever happens.

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
include(${SOURCE_DIR}/sdk/lay_out_sdk_folder.cmake)
set(build_dir "${scratch}/build")

# An SDK folder as the archive lays it out; a VARIANT appended to its
# library marks its bytes apart (ELF and PE loaders ignore what follows the
# last section).
function(lay_out_sdk folder variant)
    velmora_lay_out_sdk_folder("${folder}" "${SDK_INCLUDE}" "${SDK_RUNTIME}" "${RUNTIME_PATH}" "${SDK_LINK}"
                               "${LINK_PATH}")
    file(APPEND "${folder}/${RUNTIME_PATH}" "velmora variant ${variant}")
endfunction()

function(expect_copy_of folder)
    file(SHA256 "${folder}/${RUNTIME_PATH}" expected)
    file(SHA256 "${build_dir}/${OUTPUT_FOLDER}/${SDK_NAME}" placed)
    if(NOT placed STREQUAL expected)
        fail("the SDK library beside ${LIBRARY_NAME} is not the one in ${folder}")
    endif()
endfunction()

cmake_path(GET RUNTIME_PATH FILENAME SDK_NAME)
set(configure ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build_dir}" -G "${GENERATOR}"
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} ${TOOLCHAIN} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
set(build ${CMAKE_COMMAND} --build "${build_dir}")
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    message(STATUS "Nested builds run $ENV{CMAKE_BUILD_PARALLEL_LEVEL} jobs at once")
else()
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    list(APPEND build --parallel ${cores})
endif()

# Only discordpp.h: the published archive always has both headers.
file(COPY "${SDK_INCLUDE}/discordpp.h" DESTINATION "${scratch}/half_sdk/include")
configure_file("${SDK_RUNTIME}" "${scratch}/half_sdk/${RUNTIME_PATH}" COPYONLY)
configure_file("${SDK_LINK}" "${scratch}/half_sdk/${LINK_PATH}" COPYONLY)
execute_process(COMMAND ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/half_sdk -DVELMORA_BUILD_TESTS=OFF
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE refusal)
if(NOT failed OR NOT refusal MATCHES "cdiscord\\.h")
    fail("a folder without cdiscord.h was not refused:\n${refusal}")
endif()
file(REMOVE_RECURSE "${build_dir}")

# Discord's own folder: headers and libraries that are not the simulator's.
# CMake wraps a warning's lines, so the output is matched with its words
# joined by single spaces.
set(simulated_warning "is the simulated Discord laid out as an SDK folder")
function(warned_simulated out)
    string(REGEX REPLACE "[ \n]+" " " words "${step_output}")
    string(FIND "${words}" "${simulated_warning}" found)
    if(found EQUAL -1)
        set(${out} OFF PARENT_SCOPE)
    else()
        set(${out} ON PARENT_SCOPE)
    endif()
endfunction()
foreach(file IN ITEMS include/discordpp.h include/cdiscord.h ${RUNTIME_PATH} ${LINK_PATH})
    file(WRITE "${scratch}/foreign_sdk/${file}" "not the simulator\n")
endforeach()
step("configuring against another SDK folder"
    ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/foreign_sdk -DVELMORA_BUILD_TESTS=OFF)
warned_simulated(warned)
if(warned)
    fail("a folder that is not the simulator was taken for it:\n${step_output}")
endif()
file(REMOVE_RECURSE "${build_dir}")

lay_out_sdk("${scratch}/sdk" first)
if(SHIP_PRESET)
    step("configuring against the SDK folder by the preset ${SHIP_PRESET}"
        ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build_dir}" --preset ${SHIP_PRESET} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
        -DVELMORA_SOCIAL_SDK_DIR=${scratch}/sdk)
else()
    step("configuring against the SDK folder"
        ${configure} -DVELMORA_SOCIAL_SDK_DIR=${scratch}/sdk -DVELMORA_BUILD_TESTS=OFF)
endif()
warned_simulated(warned)
if(NOT warned)
    fail("configuring against the simulated Discord's folder gave no warning:\n${step_output}")
endif()
step("building" ${build})
if(SHIP_PRESET)
    if(EXISTS "${build_dir}/wine" OR EXISTS "${build_dir}/wine-run" OR EXISTS "${build_dir}/CTestTestfile.cmake")
        fail("the preset ${SHIP_PRESET} made a Wine prefix or tests")
    endif()
endif()
step("checking its interface"
    ${CMAKE_COMMAND} -DLIBRARY=${build_dir}/${OUTPUT_FOLDER}/${LIBRARY_NAME} ${LIBRARY_CHECK})
expect_copy_of("${scratch}/sdk")

file(REMOVE "${scratch}/sdk/${RUNTIME_PATH}")
lay_out_sdk("${scratch}/sdk" updated)
step("dating the updated SDK library back" touch -d "2001-01-01" "${scratch}/sdk/${RUNTIME_PATH}")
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

if(READELF)
    step("installing its kit and the test kit into one prefix"
        ${CMAKE_COMMAND} -DSHIPPING_BUILD=${build_dir} -DTESTS_BUILD=${TESTS_BUILD} -DREADELF=${READELF}
        -P ${CMAKE_CURRENT_LIST_DIR}/check_kits_side_by_side.cmake)
endif()

file(REMOVE_RECURSE "${scratch}")
