# Installs a shipping kit and a test kit into one prefix, as a game that ships
# from one and runs its tests against the other may: no file of one kit is a
# file of the other, the prefix holds both kits' files and nothing else, and
# each installed library names debug info with its own build id.
#   cmake -DSHIPPING_BUILD=<build against an SDK folder> -DTESTS_BUILD=<build against the simulator>
#         -DREADELF=<readelf> -P check_kits_side_by_side.cmake
# The temporary folder is removed whatever happens.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
set(together "${scratch}/both kits")

function(files_in prefix out)
    file(GLOB_RECURSE files RELATIVE "${prefix}" "${prefix}/*")
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

foreach(kit IN ITEMS SHIPPING TESTS)
    step("installing the ${kit} kit alone" ${CMAKE_COMMAND} --install "${${kit}_BUILD}" --prefix "${scratch}/${kit}")
    files_in("${scratch}/${kit}" ${kit}_files)
    step("installing the ${kit} kit into the shared prefix" ${CMAKE_COMMAND} --install "${${kit}_BUILD}" --prefix "${together}")
endforeach()

set(in_both)
foreach(file IN LISTS SHIPPING_files)
    if(file IN_LIST TESTS_files)
        list(APPEND in_both ${file})
    endif()
endforeach()
if(in_both)
    fail("both kits install [${in_both}]")
endif()
set(every_file ${SHIPPING_files} ${TESTS_files})
list(SORT every_file)
files_in("${together}" installed)
if(NOT installed STREQUAL every_file)
    fail("the shared prefix holds [${installed}]\nexpected [${every_file}]")
endif()

function(build_id file out)
    step("reading the notes of ${file}" ${READELF} --notes "${together}/${file}")
    if(NOT step_output MATCHES "Build ID: ([0-9a-f]+)")
        fail("${file} has no build id")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

list(FILTER installed INCLUDE REGEX "debug/[^/]*\\.debug$")
foreach(debug_info IN LISTS installed)
    string(REGEX REPLACE "debug/([^/]*)\\.debug$" "lib/\\1" library ${debug_info})
    build_id(${library} library_id)
    build_id(${debug_info} debug_info_id)
    if(NOT library_id STREQUAL debug_info_id)
        fail("${library} is not the library ${debug_info} describes")
    endif()
endforeach()
list(LENGTH installed debug_info_count)
if(NOT debug_info_count EQUAL 2)
    fail("the shared prefix holds no debug info for one of the kits: [${installed}]")
endif()

file(REMOVE_RECURSE "${scratch}")
