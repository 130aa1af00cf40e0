# Builds and tests the game project tests/maven_game by README.md's own
# commands, as a game developer on a machine without Maven Central runs
# them: against the test kit of BUILD_DIR installed into a temporary prefix,
# with the kit's settings.xml (Debian's Maven and its repository, offline),
# the game and the kit both under paths with a space, on the build's JDK.
# Maven's home is the test's own (HOME, and user.home through MAVEN_OPTS), so
# the local repository the settings name is the test's. The kit's repository
# is checked against its checksums as Maven fetches it. Fails on a failed
# build or test, no test run, anything the test JVM wrote past Surefire (a
# -Xcheck:jni report, a native-access warning), a kit jar other than the one
# installed, or the README's command for a rebuilt kit leaving it behind.
#   cmake -DBUILD_DIR=<build> -DREADME=<README.md> -DPROJECT=<tests/maven_game> -DJDK=<JAVA_HOME>
#         -DMAVEN=<mvn> -DDEBIAN_REPOSITORY=<Debian's Maven repository>
#         "-DPLUGINS=<group/artifact/version folders it needs>" -P check_maven_game.cmake
# Prints "Skipped: <why>" when Maven or a plugin is not installed.

set(missing)
if(NOT EXISTS "${MAVEN}")
    set(missing "Maven")
endif()
foreach(plugin IN LISTS PLUGINS)
    if(NOT EXISTS "${DEBIAN_REPOSITORY}/${plugin}")
        list(APPEND missing "${DEBIAN_REPOSITORY}/${plugin}")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing)
    message("Skipped: not installed: ${missing} (make packages installs them)")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/readme_example.cmake)
file(READ "${README}" readme)
readme_example("${readme}" "maven offline" sh offline_command)
readme_example("${readme}" "maven with central" sh central_command)
readme_example("${readme}" "maven kit rebuilt" sh forget_kit_command)
# The two roads differ only in the settings.
if(NOT offline_command MATCHES "^mvn -s \"([^\"]+)\" (.*)$")
    fail("README.md's offline Maven command names no settings:\n${offline_command}")
endif()
set(settings "${CMAKE_MATCH_1}")
if(NOT "mvn ${CMAKE_MATCH_2}" STREQUAL central_command)
    fail("README.md's Maven commands differ in more than the settings:\n${offline_command}${central_command}")
endif()

set(kit "${scratch}/velmora kit")
set(game "${scratch}/my game")
# MAVEN_OPTS is split at spaces.
set(home "${scratch}/home")
if(home MATCHES " ")
    fail("the temporary folder ${scratch} has a space, which MAVEN_OPTS cannot carry")
endif()
step("installing the test kit" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${kit}")
file(COPY "${PROJECT}/" DESTINATION "${game}")
file(MAKE_DIRECTORY "${home}")
set(environment "HOME=${home}" "MAVEN_OPTS=-Duser.home=${home}" "JAVA_HOME=${JDK}" "KIT=${kit}")
string(REPLACE "$KIT" "${kit}" settings "${settings}")
if(NOT EXISTS "${settings}")
    fail("README.md's offline Maven command takes ${settings}, which the test kit does not have")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} sh -e -c "${offline_command}"
    WORKING_DIRECTORY "${game}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    fail("README.md's offline Maven command failed for the game:\n${output}")
endif()

# Surefire's reports: every test class, its tests and how they ended.
file(GLOB reports "${game}/target/surefire-reports/TEST-*.xml")
set(tests_run 0)
foreach(report IN LISTS reports)
    file(READ "${report}" suite)
    if(NOT suite MATCHES "<testsuite [^>]*tests=\"([0-9]+)\"")
        fail("${report} counts no tests")
    endif()
    math(EXPR tests_run "${tests_run} + ${CMAKE_MATCH_1}")
    foreach(ending IN ITEMS failures errors skipped)
        if(NOT suite MATCHES "<testsuite [^>]*${ending}=\"0\"")
            fail("the game's tests had ${ending}:\n${output}")
        endif()
    endforeach()
endforeach()
if(tests_run EQUAL 0)
    fail("the game's Maven build ran no test:\n${output}")
endif()
# Surefire keeps what the test JVM wrote to its own streams apart.
file(GLOB stray "${game}/target/surefire-reports/*.dumpstream")
if(stray)
    list(GET stray 0 first)
    file(READ "${first}" written)
    fail("the game's test JVM wrote past Surefire:\n${written}")
endif()

# What Maven took is the kit just installed, and the README's command for a
# rebuilt kit forgets it, so that the next build takes the kit anew.
file(GLOB taken "${home}/.m2/*/net/quorvane/velmora/velmora-discord/*/velmora-discord-*.jar")
list(FILTER taken EXCLUDE REGEX "-(sources|javadoc)\\.jar$")
file(GLOB installed "${kit}/for-tests-only/velmora-discord-[0-9]*.jar")
if(NOT taken)
    fail("Maven kept no velmora-discord jar in a local repository under ${home}/.m2")
endif()
file(SHA1 "${installed}" installed_jar)
foreach(jar IN LISTS taken)
    file(SHA1 "${jar}" taken_jar)
    if(NOT taken_jar STREQUAL installed_jar)
        fail("Maven took ${jar}, which is not the installed kit's jar")
    endif()
endforeach()
step("README.md's command for a rebuilt kit" ${CMAKE_COMMAND} -E env ${environment} sh -e -c "${forget_kit_command}")
file(GLOB kept LIST_DIRECTORIES true "${home}/.m2/*/net/quorvane/velmora")
if(kept)
    fail("README.md's command for a rebuilt kit leaves what Maven took of the kit: ${kept}")
endif()

message(STATUS "The game's Maven build passed ${tests_run} tests against the kit's repository, by README.md's commands")
file(REMOVE_RECURSE "${scratch}")
