# An existing build folder follows a changed JAVA_HOME: configured with one
# JDK, then with JAVA_HOME naming another, it says so and takes that JDK's
# tools and headers. The other JDK is the first one's folders under a new
# name, with a space in it. The temporary folder is removed whatever happens.
#   cmake -DSOURCE_DIR=<checkout> -DJDK=<jdk> -DGENERATOR=<generator> -DMAKE_PROGRAM=<make>
#         -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -P check_jdk_switch.cmake

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
set(build_dir "${scratch}/build")
set(other_jdk "${scratch}/other jdk")

file(MAKE_DIRECTORY "${other_jdk}")
foreach(folder IN ITEMS bin include lib)
    file(CREATE_LINK "${JDK}/${folder}" "${other_jdk}/${folder}" SYMBOLIC)
endforeach()

function(configure_with jdk)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "JAVA_HOME=${jdk}"
                ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build_dir}" -G "${GENERATOR}"
                -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER}
                -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DVELMORA_BUILD_TESTS=OFF
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        fail("configuring with JAVA_HOME=${jdk} failed:\n${output}")
    endif()
    set(configure_output "${output}" PARENT_SCOPE)
endfunction()

configure_with("${JDK}")
configure_with("${other_jdk}")
if(NOT configure_output MATCHES "The JDK changed from [^\n]* to ${other_jdk}")
    fail("reconfiguring with another JAVA_HOME did not say the JDK changed:\n${configure_output}")
endif()
file(STRINGS "${build_dir}/CMakeCache.txt" found REGEX "^(Java_JAVAC_EXECUTABLE|JAVA_INCLUDE_PATH):")
foreach(entry IN LISTS found)
    if(NOT entry MATCHES "=${other_jdk}/")
        fail("the build folder kept the first JDK: ${entry}")
    endif()
endforeach()
list(LENGTH found found_count)
if(NOT found_count EQUAL 2)
    fail("the cache names no javac or jni.h folder: [${found}]")
endif()

file(REMOVE_RECURSE "${scratch}")
