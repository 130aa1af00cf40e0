# Builds and tests the game project tests/maven_game as a game's own Maven
# build would, against the test kit of BUILD_DIR installed into a temporary
# prefix: offline, with Debian's Maven and its repository of plugins and
# JUnit as the only other source, one Surefire fork, on the build's JDK.
# The kit's repository is checked against its checksums as Maven fetches
# it. Fails on a failed build or test, no test run, or anything the test JVM
# wrote past Surefire (a -Xcheck:jni report, a native-access warning).
#   cmake -DBUILD_DIR=<build> -DPROJECT=<tests/maven_game> -DJDK=<JAVA_HOME>
#         -DLOCAL_REPOSITORY=<folder Maven keeps what it fetched in> -DMAVEN=<mvn>
#         -DDEBIAN_REPOSITORY=<Debian's Maven repository> "-DPLUGINS=<group/artifact/version folders it needs>"
#         -P check_maven_game.cmake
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
set(kit "${scratch}/kit")
set(game "${scratch}/game")

step("installing the test kit" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${kit}")
file(COPY "${PROJECT}/" DESTINATION "${game}")

# Debian's repository stands in for Maven Central; its files carry no checksums.
set(debian_repository "<url>file://${DEBIAN_REPOSITORY}</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
          <snapshots><enabled>false</enabled></snapshots>")
file(WRITE "${scratch}/settings.xml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<settings>
  <localRepository>${LOCAL_REPOSITORY}</localRepository>
  <offline>true</offline>
  <profiles>
    <profile>
      <id>debian</id>
      <repositories>
        <repository>
          <id>central</id>
          ${debian_repository}
        </repository>
      </repositories>
      <pluginRepositories>
        <pluginRepository>
          <id>central</id>
          ${debian_repository}
        </pluginRepository>
      </pluginRepositories>
    </profile>
  </profiles>
  <activeProfiles>
    <activeProfile>debian</activeProfile>
  </activeProfiles>
</settings>
")
# A release is never fetched again once local: what an earlier kit left would be taken instead.
file(REMOVE_RECURSE "${LOCAL_REPOSITORY}/net/quorvane/velmora")

# Offline, Maven refuses file: repositories unless told they are local.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "JAVA_HOME=${JDK}"
            ${MAVEN} --batch-mode --no-transfer-progress --offline --settings "${scratch}/settings.xml"
            -Daether.offline.protocols=file -Dstyle.color=never "-Dvelmora.kit=${kit}" package
    WORKING_DIRECTORY "${game}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    fail("the game's Maven build failed:\n${output}")
endif()
if(NOT output MATCHES "\n\\[INFO\\] Tests run: ([1-9][0-9]*), Failures: 0, Errors: 0, Skipped: 0\n")
    fail("the game's Maven build ran no test, or not all passed:\n${output}")
endif()
set(tests_run ${CMAKE_MATCH_1})
# Surefire keeps what the test JVM wrote to its own streams apart.
file(GLOB stray "${game}/target/surefire-reports/*.dumpstream")
if(stray)
    list(GET stray 0 first)
    file(READ "${first}" written)
    fail("the game's test JVM wrote past Surefire:\n${written}")
endif()
if(NOT EXISTS "${game}/target/game-1.0.jar")
    fail("the game's Maven build packed no jar:\n${output}")
endif()
message(STATUS "The game's Maven build passed ${tests_run} tests against the kit's repository")
file(REMOVE_RECURSE "${scratch}")
