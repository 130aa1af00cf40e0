# Installs a build into a temporary prefix and checks the kit as a game
# developer gets it: its files where ship/CMakeLists.txt lays them out, the
# installed library stripped (its debug info beside it under debug/), its
# interface, everything it needs found with no LD_LIBRARY_PATH, the jars'
# contents and version, and a JVM that runs against the installed files only.
#   cmake -DBUILD_DIR=<build> -DKIT=shipping|tests -DVERSION=<x.y.z> -DJAVA=<java> -DJAVAC=<javac>
#         "-DJVM_OPTIONS=<list>" -DREADELF=<readelf> -DGLIBC_FLOOR=<x.y> -DABI_CHECK=<check_library_abi.cmake>
#         -DPROBES=<folder of KitProbe.java, TestKitProbe.java> -P check_install_kit.cmake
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
set(expected ${natives_jar} share/doc/velmora_discord/README.md debug/libvelmora_discord.so.debug)
if(KIT STREQUAL "shipping")
    set(lib_dir lib)
    set(class_path "${prefix}/${natives_jar}")
    set(probe KitProbe)
    set(expected_output "started and stopped a client")
else()
    set(lib_dir for-tests-only/lib)
    set(simulator_jar for-tests-only/velmora-discord-simulator-${VERSION}.jar)
    list(APPEND expected ${simulator_jar} ${lib_dir}/libvelmora_sim_jni.so)
    set(class_path "${prefix}/${natives_jar}:${prefix}/${simulator_jar}")
    set(probe TestKitProbe)
    set(expected_output "signed in to the simulated Discord")
endif()
set(library "${prefix}/${lib_dir}/libvelmora_discord.so")
list(APPEND expected ${lib_dir}/libvelmora_discord.so ${lib_dir}/libdiscord_partner_sdk.so)

# Exactly these files: a test kit has no lib/ to ship by mistake, a shipping kit no simulator.
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    fail("installed [${installed}]\nexpected [${expected}]")
endif()

step("checking the installed library's interface"
    ${CMAKE_COMMAND} -DLIBRARY=${library} -DREADELF=${READELF} -DGLIBC_FLOOR=${GLIBC_FLOOR} -P ${ABI_CHECK})

step("reading the library's sections" ${READELF} --wide --sections "${library}")
if(step_output MATCHES "\\.debug_info" OR NOT step_output MATCHES "\\.gnu_debuglink")
    fail("the installed library is not stripped down to a link to its debug info")
endif()
step("reading the debug info's sections" ${READELF} --wide --sections "${prefix}/debug/libvelmora_discord.so.debug")
if(NOT step_output MATCHES "\\.debug_info")
    fail("debug/libvelmora_discord.so.debug holds no debug info")
endif()

step("ldd" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd "${library}")
if(step_output MATCHES "not found")
    fail("the installed library's dependencies are not all found:\n${step_output}")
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

step("compiling ${probe}" ${JAVAC} --release 17 -Xlint:all -Werror -classpath "${class_path}"
    -d "${scratch}/probe" "${PROBES}/${probe}.java")
step("running ${probe} against the installed kit"
    ${JAVA} ${JVM_OPTIONS} -Xcheck:jni "-Djava.library.path=${prefix}/${lib_dir}"
    -classpath "${class_path}:${scratch}/probe" ${probe})
if(NOT step_output MATCHES "${expected_output}" OR step_output MATCHES "WARNING|ERROR")
    fail("${probe} against the installed kit:\n${step_output}")
endif()
message(STATUS "${step_output}")

file(REMOVE_RECURSE "${scratch}")
