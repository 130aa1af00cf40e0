# Installs a build into a temporary prefix and checks the kit as a game
# developer gets it: its files where ship/CMakeLists.txt lays them out (the
# Maven settings among them), the installed library stripped (its debug info
# beside it under debug/), what the loader sees of it, the jars' contents,
# version and module names, the classes of the Maven artifact's sources and
# javadoc jars and,
# where the library runs here, everything it needs found with no
# LD_LIBRARY_PATH and a JVM that runs against the installed files only, with
# the jars on the class path and on the module path; on Windows, where no
# JVM runs, a program that loads the installed DLLs as a JVM does. The
# README's commands that name the kit's files run against it: the version
# the kit prints, the check for the simulated Discord in a shipping kit
# (SIMULATED_SDK says whether it is), and the Windows probe's paths and its
# javac line.
#   cmake -DBUILD_DIR=<build> -DKIT=shipping|tests -DVERSION=<x.y.z> -DJAR=<jar>
#         -DNATIVES_MODULE=<name> -DSIMULATOR_MODULE=<name>
#         -DLIBRARY_NAME=<file> -DSDK_NAME=<file> -DSIM_JNI_NAME=<file> -DOBJDUMP=<objdump>
#         "-DLIBRARY_CHECK=<the library check's arguments after -DLIBRARY>" -DSOURCE_DIR=<the checkout>
#         [-DJAVA=<java> -DJAVAC=<javac> "-DJVM_OPTIONS=<list>" -DLDD=<ldd> -DPROBES=<folder of KitProbe.java,
#          TestKitProbe.java>]
#         [-DLOAD_PROBE=<load_probe.exe> -DEMULATOR=<what runs it> -DHOST_PATHS_DRIVE=<drive of host paths>
#          -DHOST_JAVAC=<javac>] [-DSIMULATED_SDK=ON|OFF]
#         -P check_install_kit.cmake
# The prefix is removed whatever happens.

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/readme_example.cmake)
file(READ "${SOURCE_DIR}/README.md" readme)
set(prefix "${scratch}/kit with space")

step("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# The README's Windows commands against the test kit: every kit path they
# name is in it (a class path entry <folder>\* stands for the kit's jars),
# java.library.path is the folder the load probe loads, and the javac line
# compiles the probe, run with Linux's separators and the host's javac.
function(windows_probe_commands)
    readme_example("${readme}" "windows kit probe" bat commands)
    string(REGEX MATCHALL "%KIT%\\\\[^ \";]+" kit_paths "${commands}")
    if(NOT kit_paths)
        fail("README.md's Windows probe names no path of the kit")
    endif()
    foreach(kit_path IN LISTS kit_paths)
        string(REGEX REPLACE "^%KIT%\\\\" "" path "${kit_path}")
        string(REPLACE "\\" "/" path "${path}")
        if(path MATCHES "^(.*)/\\*$")
            file(GLOB present RELATIVE "${prefix}" "${prefix}/${CMAKE_MATCH_1}/*.jar")
            list(SORT present)
            set(wanted ${jars})
            list(SORT wanted)
            if(NOT present STREQUAL wanted)
                fail("README.md's Windows probe takes [${present}] for the kit's jars [${wanted}]")
            endif()
        elseif(NOT EXISTS "${prefix}/${path}")
            fail("README.md's Windows probe names ${path}, which the kit does not have")
        endif()
    endforeach()
    if(NOT commands MATCHES "-Djava\\.library\\.path=\"%KIT%\\\\([^\"]+)\"")
        fail("README.md's Windows probe sets no java.library.path in the kit")
    endif()
    string(REPLACE "\\" "/" library_path "${CMAKE_MATCH_1}")
    if(NOT library_path STREQUAL lib_dir)
        fail("README.md's Windows probe loads the libraries of ${library_path}, not ${lib_dir}")
    endif()
    if(NOT commands MATCHES "(^|\n)javac ([^\n]*)")
        fail("README.md's Windows probe has no javac line")
    endif()
    set(javac_arguments "${CMAKE_MATCH_2}")
    string(REPLACE "%KIT%" "${prefix}" javac_arguments "${javac_arguments}")
    string(REPLACE "\\" "/" javac_arguments "${javac_arguments}")
    string(REPLACE ";" ":" javac_arguments "${javac_arguments}")
    file(COPY "${SOURCE_DIR}/tests/kit/TestKitProbe.java" DESTINATION "${scratch}/windows probe/tests/kit")
    execute_process(COMMAND sh -e -c "'${HOST_JAVAC}' ${javac_arguments}"
        WORKING_DIRECTORY "${scratch}/windows probe" RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed OR NOT EXISTS "${scratch}/windows probe/probe/TestKitProbe.class")
        fail("README.md's Windows javac line does not compile the probe against the kit:\n${output}")
    endif()
endfunction()

# What the kit's jar holds, each class with its source, as do its artifact's
# sources and javadoc jars; a comma parts the classes of one jar below.
set(natives_package net/quorvane/Velmora/discord)
set(natives_classes ${natives_package}/SocialSdkBackend ${natives_package}/SocialStatus
    ${natives_package}/InviteOutcome)
list(JOIN natives_classes "," natives_classes)

if(KIT STREQUAL "shipping")
    set(lib_dir lib)
    set(debug_dir debug)
    set(natives_jar share/java/velmora-discord-${VERSION}.jar)
    set(doc_dir share/doc/velmora_discord)
    set(maven_dir share/maven)
    set(artifacts velmora-discord)
    set(expected share/doc/velmora_discord/README.md share/doc/velmora_discord/CHANGELOG.md)
    set(jars ${natives_jar})
    set(modules ${NATIVES_MODULE})
    set(classes "${natives_classes}")
    set(probe KitProbe)
    set(expected_output "started and stopped a client")
else()
    set(lib_dir for-tests-only/lib)
    set(debug_dir for-tests-only/debug)
    set(natives_jar for-tests-only/velmora-discord-${VERSION}.jar)
    set(simulator_jar for-tests-only/velmora-discord-simulator-${VERSION}.jar)
    set(doc_dir for-tests-only)
    set(maven_dir for-tests-only/maven)
    set(artifacts velmora-discord velmora-discord-simulator)
    set(expected for-tests-only/README.md for-tests-only/CHANGELOG.md ${lib_dir}/${SIM_JNI_NAME})
    set(jars ${natives_jar} ${simulator_jar})
    set(modules ${NATIVES_MODULE} ${SIMULATOR_MODULE})
    set(classes "${natives_classes}" net/quorvane/Velmora/discord/sim/SimulatedDiscord)
    set(probe TestKitProbe)
    set(expected_output "signed in to the simulated Discord")
endif()
set(library "${prefix}/${lib_dir}/${LIBRARY_NAME}")
list(APPEND expected ${jars} ${lib_dir}/${LIBRARY_NAME} ${lib_dir}/${SDK_NAME} ${debug_dir}/${LIBRARY_NAME}.debug)
# Each artifact in Maven's remote layout, every file with its checksums.
set(maven_files)
foreach(artifact IN LISTS artifacts)
    set(folder ${maven_dir}/net/quorvane/velmora/${artifact})
    set(stem ${folder}/${VERSION}/${artifact}-${VERSION})
    list(APPEND maven_files ${folder}/maven-metadata.xml ${stem}.pom ${stem}.jar ${stem}-sources.jar ${stem}-javadoc.jar)
endforeach()
foreach(file IN LISTS maven_files)
    list(APPEND expected ${file} ${file}.sha1 ${file}.md5)
endforeach()
# The settings of a build offline with Debian's Maven, beside the repository.
list(APPEND expected ${maven_dir}/settings.xml)
list(TRANSFORM jars PREPEND "${prefix}/" OUTPUT_VARIABLE jar_paths)
list(JOIN jar_paths ":" class_path)

# Exactly these files: a test kit has nothing outside for-tests-only/ (no lib/ to
# ship by mistake), a shipping kit no simulator.
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    fail("installed [${installed}]\nexpected [${expected}]")
endif()

foreach(file IN LISTS maven_files)
    foreach(algorithm IN ITEMS SHA1 MD5)
        string(TOLOWER ${algorithm} extension)
        file(${algorithm} "${prefix}/${file}" digest)
        file(READ "${prefix}/${file}.${extension}" recorded)
        if(NOT recorded STREQUAL digest)
            fail("${file}.${extension} is not the ${algorithm} of ${file}")
        endif()
    endforeach()
endforeach()
file(SHA1 "${prefix}/${maven_dir}/settings.xml" installed_settings)
file(SHA1 "${SOURCE_DIR}/ship/offline_maven_settings.xml" source_settings)
if(NOT installed_settings STREQUAL source_settings)
    fail("${maven_dir}/settings.xml is not ship/offline_maven_settings.xml")
endif()

# The artifact is the kit's jar itself; its sources jar holds the source of
# every class of it, and its javadoc documents them.
set(artifact_stem "${prefix}/${maven_dir}/net/quorvane/velmora/velmora-discord/${VERSION}/velmora-discord-${VERSION}")
foreach(kind IN ITEMS sources javadoc)
    file(MAKE_DIRECTORY "${scratch}/${kind}")
    step("unpacking the ${kind} jar" ${CMAKE_COMMAND} -E chdir "${scratch}/${kind}" ${CMAKE_COMMAND} -E tar xf
        "${artifact_stem}-${kind}.jar")
endforeach()
string(REPLACE "," ";" documented "${natives_classes}")
foreach(class IN LISTS documented)
    if(NOT EXISTS "${scratch}/sources/${class}.java" OR NOT EXISTS "${scratch}/javadoc/${class}.html")
        fail("the sources or javadoc jar of velmora-discord has no ${class}")
    endif()
endforeach()
file(READ "${scratch}/javadoc/${natives_package}/SocialSdkBackend.html" javadoc)
file(READ "${scratch}/javadoc/${natives_package}/SocialStatus.html" status_javadoc)
if(NOT javadoc MATCHES "nativeTakeRefreshToken" OR NOT status_javadoc MATCHES "offersConnect")
    fail("the javadoc jar does not document SocialSdkBackend's natives and what SocialStatus tells")
endif()
file(SHA1 "${prefix}/${natives_jar}" kit_jar)
file(SHA1 "${prefix}/${maven_dir}/net/quorvane/velmora/velmora-discord/${VERSION}/velmora-discord-${VERSION}.jar"
    artifact_jar)
if(NOT kit_jar STREQUAL artifact_jar)
    fail("the Maven repository's velmora-discord jar is not ${natives_jar}")
endif()
file(READ "${prefix}/${maven_dir}/net/quorvane/velmora/velmora-discord/maven-metadata.xml" metadata)
if(NOT metadata MATCHES "<release>${VERSION}</release>")
    fail("velmora-discord's maven-metadata.xml names no release ${VERSION}:\n${metadata}")
endif()

file(READ "${prefix}/${doc_dir}/CHANGELOG.md" changelog)
if(NOT changelog MATCHES "\n## ([^ \n]+)")
    fail("${doc_dir}/CHANGELOG.md has no version heading")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    fail("${doc_dir}/CHANGELOG.md's newest version is ${CMAKE_MATCH_1}, not the project's ${VERSION}")
endif()

# Runs the README's sh example <label> with KIT set to the prefix; its output in ${step_output}.
function(readme_command label)
    readme_example("${readme}" "${label}" sh command)
    if(NOT KIT STREQUAL "shipping")
        # The test kit has the same files in for-tests-only/.
        string(REPLACE "/share/java/" "/for-tests-only/" command "${command}")
    endif()
    step("README.md's ${label} command" ${CMAKE_COMMAND} -E env "KIT=${prefix}" sh -e -c "${command}")
    set(step_output "${step_output}" PARENT_SCOPE)
endfunction()

# A shipping kit of the simulated Discord is told apart from Discord's, on Linux.
if(KIT STREQUAL "shipping" AND LDD)
    readme_example("${readme}" "simulator check" sh command)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "KIT=${prefix}" sh -c "${command}"
        OUTPUT_VARIABLE told ERROR_VARIABLE told)
    if(SIMULATED_SDK AND NOT told MATCHES "the simulated Discord")
        fail("README.md's simulator check does not tell this kit is the simulator's:\n${told}")
    elseif(NOT SIMULATED_SDK AND NOT told STREQUAL "")
        fail("README.md's simulator check takes this kit for the simulator's:\n${told}")
    endif()
endif()

step("checking the installed library's interface" ${CMAKE_COMMAND} -DLIBRARY=${library} ${LIBRARY_CHECK})

step("reading the library's sections" ${OBJDUMP} --section-headers "${library}")
if(step_output MATCHES "\\.debug_info" OR NOT step_output MATCHES "\\.gnu_debuglink")
    fail("the installed library is not stripped down to a link to its debug info")
endif()
step("reading the debug info's sections" ${OBJDUMP} --section-headers "${prefix}/${debug_dir}/${LIBRARY_NAME}.debug")
if(NOT step_output MATCHES "\\.debug_info")
    fail("${debug_dir}/${LIBRARY_NAME}.debug holds no debug info")
endif()

if(LDD)
    step("ldd" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${LDD} "${library}")
    if(step_output MATCHES "not found")
        fail("the installed library's dependencies are not all found:\n${step_output}")
    endif()
endif()

# Each jar: its class and source, its version, and the module name the JDK gives it.
foreach(jar module jar_classes IN ZIP_LISTS jars modules classes)
    set(unpacked "${scratch}/unpacked/${module}")
    file(MAKE_DIRECTORY "${unpacked}")
    step("unpacking ${jar}" ${CMAKE_COMMAND} -E chdir "${unpacked}" ${CMAKE_COMMAND} -E tar xf "${prefix}/${jar}")
    string(REPLACE "," ";" jar_classes "${jar_classes}")
    foreach(class IN LISTS jar_classes)
        foreach(entry IN ITEMS ${class}.class ${class}.java)
            if(NOT EXISTS "${unpacked}/${entry}")
                fail("${jar} has no ${entry}")
            endif()
        endforeach()
    endforeach()
    file(READ "${unpacked}/META-INF/MANIFEST.MF" manifest)
    if(NOT manifest MATCHES "Implementation-Version: ${VERSION}")
        fail("${jar}'s manifest names no version ${VERSION}:\n${manifest}")
    endif()
    step("describing ${jar}'s module" ${JAR} --describe-module --file "${prefix}/${jar}")
    string(REPLACE "." "\\." module_pattern ${module})
    if(NOT step_output MATCHES "(^|\n)${module_pattern}@${VERSION} automatic\n")
        fail("${jar} is not the automatic module ${module}:\n${step_output}")
    endif()
endforeach()

if(LOAD_PROBE AND KIT STREQUAL "tests")
    windows_probe_commands()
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
    # The version the kit prints is the project's.
    cmake_path(GET JAVA PARENT_PATH java_bin)
    set(ENV{PATH} "${java_bin}:$ENV{PATH}")
    readme_command("kit version")
    if(NOT step_output STREQUAL "Velmora Discord natives ${VERSION}\n")
        fail("java -jar ${natives_jar} printed \"${step_output}\", not its version ${VERSION}")
    endif()

    step("compiling ${probe}" ${JAVAC} --release 17 -Xlint:all -Werror -classpath "${class_path}"
        -d "${scratch}/probe" "${PROBES}/${probe}.java")
    # On the class path the jars are in the unnamed module; on the module path
    # they are named modules, which need native access by their names.
    set(on_the_class_path ${JVM_OPTIONS} -classpath "${class_path}:${scratch}/probe")
    list(FILTER JVM_OPTIONS EXCLUDE REGEX "^--enable-native-access=")
    list(JOIN modules "," module_names)
    set(on_the_module_path ${JVM_OPTIONS} --module-path "${class_path}" --add-modules ${module_names}
        --enable-native-access=${module_names} -classpath "${scratch}/probe")
    foreach(jars_placed IN ITEMS on_the_class_path on_the_module_path)
        string(REPLACE "_" " " placement ${jars_placed})
        step("running ${probe} against the installed kit, its jars ${placement}"
            ${JAVA} ${${jars_placed}} -Xcheck:jni "-Djava.library.path=${prefix}/${lib_dir}" ${probe})
        if(NOT step_output MATCHES "${expected_output}" OR step_output MATCHES "WARNING|ERROR")
            fail("${probe} against the installed kit, its jars ${placement}:\n${step_output}")
        endif()
        message(STATUS "${step_output}")
    endforeach()
endif()

file(REMOVE_RECURSE "${scratch}")
