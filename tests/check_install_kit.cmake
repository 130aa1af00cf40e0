# Installs a build into a temporary prefix and checks the kit as a game
# developer gets it: its files where ship/CMakeLists.txt lays them out, the
# installed library stripped (its debug info beside it under debug/), what
# the loader sees of it, the jars' contents and version and, where the
# library runs here, everything it needs found with no LD_LIBRARY_PATH and a
# JVM that runs against the installed files only; on Windows, where no JVM
# runs, a program that loads the installed DLLs as a JVM does.
#   cmake -DBUILD_DIR=<build> -DKIT=shipping|tests -DVERSION=<x.y.z>
#         -DLIBRARY_NAME=<file> -DSDK_NAME=<file> -DSIM_JNI_NAME=<file> -DOBJDUMP=<objdump>
#         "-DLIBRARY_CHECK=<the library check's arguments after -DLIBRARY>"
#         [-DJAVA=<java> -DJAVAC=<javac> "-DJVM_OPTIONS=<list>" -DLDD=<ldd> -DPROBES=<folder of KitProbe.java,
#          TestKitProbe.java>]
#         [-DLOAD_PROBE=<load_probe.exe> -DEMULATOR=<what runs it> -DHOST_PATHS_DRIVE=<drive of host paths>]
#         -P check_install_kit.cmake
# The prefix is removed whatever happens.

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
set(prefix "${scratch}/kit with space")

function(step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        fail("${description} failed:\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

step("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(natives_jar share/java/velmora-discord-${VERSION}.jar)
set(expected ${natives_jar} share/doc/velmora_discord/README.md debug/${LIBRARY_NAME}.debug)
if(KIT STREQUAL "shipping")
    set(lib_dir lib)
    set(class_path "${prefix}/${natives_jar}")
    set(probe KitProbe)
    set(expected_output "started and stopped a client")
else()
    set(lib_dir for-tests-only/lib)
    set(simulator_jar for-tests-only/velmora-discord-simulator-${VERSION}.jar)
    list(APPEND expected ${simulator_jar} ${lib_dir}/${SIM_JNI_NAME})
    set(class_path "${prefix}/${natives_jar}:${prefix}/${simulator_jar}")
    set(probe TestKitProbe)
    set(expected_output "signed in to the simulated Discord")
endif()
set(library "${prefix}/${lib_dir}/${LIBRARY_NAME}")
list(APPEND expected ${lib_dir}/${LIBRARY_NAME} ${lib_dir}/${SDK_NAME})

# Exactly these files: a test kit has no lib/ to ship by mistake, a shipping kit no simulator.
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    fail("installed [${installed}]\nexpected [${expected}]")
endif()

step("checking the installed library's interface" ${CMAKE_COMMAND} -DLIBRARY=${library} ${LIBRARY_CHECK})

step("reading the library's sections" ${OBJDUMP} --section-headers "${library}")
if(step_output MATCHES "\\.debug_info" OR NOT step_output MATCHES "\\.gnu_debuglink")
    fail("the installed library is not stripped down to a link to its debug info")
endif()
step("reading the debug info's sections" ${OBJDUMP} --section-headers "${prefix}/debug/${LIBRARY_NAME}.debug")
if(NOT step_output MATCHES "\\.debug_info")
    fail("debug/${LIBRARY_NAME}.debug holds no debug info")
endif()

if(LDD)
    step("ldd" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${LDD} "${library}")
    if(step_output MATCHES "not found")
        fail("the installed library's dependencies are not all found:\n${step_output}")
    endif()
endif()

file(MAKE_DIRECTORY "${scratch}/jar")
step("unpacking the natives' jar" ${CMAKE_COMMAND} -E chdir "${scratch}/jar" ${CMAKE_COMMAND} -E tar xf "${prefix}/${natives_jar}")
foreach(entry IN ITEMS net/quorvane/Velmora/discord/SocialSdkBackend.class
                       net/quorvane/Velmora/discord/SocialSdkBackend.java)
    if(NOT EXISTS "${scratch}/jar/${entry}")
        fail("the natives' jar has no ${entry}")
    endif()
endforeach()
file(READ "${scratch}/jar/META-INF/MANIFEST.MF" manifest)
if(NOT manifest MATCHES "Implementation-Version: ${VERSION}")
    fail("the natives' jar's manifest names no version ${VERSION}:\n${manifest}")
endif()

if(LOAD_PROBE)
    # From a folder of its own, as java.exe is: beside the probe, Windows would find the SDK.
    file(COPY "${LOAD_PROBE}" DESTINATION "${scratch}/game")
    cmake_path(GET LOAD_PROBE FILENAME load_probe)
    step("loading the kit's DLLs as a JVM does"
        ${EMULATOR} "${scratch}/game/${load_probe}" "${HOST_PATHS_DRIVE}${prefix}/${lib_dir}")
    message(STATUS "${step_output}")
endif()

if(JAVA)
    step("compiling ${probe}" ${JAVAC} --release 17 -Xlint:all -Werror -classpath "${class_path}"
        -d "${scratch}/probe" "${PROBES}/${probe}.java")
    step("running ${probe} against the installed kit"
        ${JAVA} ${JVM_OPTIONS} -Xcheck:jni "-Djava.library.path=${prefix}/${lib_dir}"
        -classpath "${class_path}:${scratch}/probe" ${probe})
    if(NOT step_output MATCHES "${expected_output}" OR step_output MATCHES "WARNING|ERROR")
        fail("${probe} against the installed kit:\n${step_output}")
    endif()
    message(STATUS "${step_output}")
endif()

file(REMOVE_RECURSE "${scratch}")
