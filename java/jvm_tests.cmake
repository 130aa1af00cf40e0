# The JVM tests, the demo and the soak, against the simulated Discord;
# included by CMakeLists.txt here, in its scope.
find_file(VELMORA_JUNIT_CONSOLE junit-platform-console-standalone.jar PATHS /usr/share/java REQUIRED
    DOC "JUnit 5's console launcher with the Jupiter engine (Debian package junit5)")

# What -Xcheck:jni prints about a misuse; any of it fails a JVM test.
set(VELMORA_JNI_CHECK_REPORTS
    "WARNING in native method"
    "FATAL ERROR in native method"
    "WARNING: JNI local refs"
    "Calling other JNI functions in the scope of")

# The options every JVM of the tests and the demo runs with.
set(VELMORA_JVM_OPTIONS ${VELMORA_JVM_LAUNCH_OPTIONS} -Xcheck:jni -Djava.library.path=${VELMORA_OUTPUT_DIR})

# One CTest test, in a JVM of its own, per *Test.java class under <folder>:
# a failed clean-up in one class cannot reach another.
# LIBRARY_PATH, when given, is the java.library.path the class's JVM uses.
function(velmora_junit_tests folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY_PATH" "CLASSPATH")
    set(library_path)
    if(arg_LIBRARY_PATH)
        set(library_path -Djava.library.path=${arg_LIBRARY_PATH})
    endif()
    list(JOIN arg_CLASSPATH ":" classpath)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${folder}
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.java)
    foreach(test_source IN LISTS test_sources)
        string(REGEX REPLACE "\\.java$" "" class_name ${test_source})
        string(REPLACE "/" "." class_name ${class_name})
        get_filename_component(simple_name ${test_source} NAME_WE)
        add_test(NAME junit.${folder}.${simple_name}
            COMMAND ${Java_JAVA_EXECUTABLE} ${VELMORA_JVM_OPTIONS} ${library_path}
                    -Dvelmora.conversionCases=${PROJECT_SOURCE_DIR}/tests/data/conversion_cases.txt
                    -jar ${VELMORA_JUNIT_CONSOLE}
                    --disable-banner --disable-ansi-colors --details=tree --fail-if-no-tests
                    --class-path ${classpath} --select-class ${class_name})
        set_tests_properties(junit.${folder}.${simple_name} PROPERTIES
            FAIL_REGULAR_EXPRESSION "${VELMORA_JNI_CHECK_REPORTS}"
            TIMEOUT 300)
    endforeach()
endfunction()

set(main_classes ${VELMORA_CLASSES_DIR}/main)
set(instance_classes ${VELMORA_CLASSES_DIR}/instance)
set(sim_classes ${VELMORA_CLASSES_DIR}/sim)
set(texts_classes ${VELMORA_CLASSES_DIR}/texts)

velmora_game_texts_class(${CMAKE_CURRENT_BINARY_DIR}/generated/texts)
velmora_java_classes(texts SOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/texts)
velmora_java_classes(instance)
velmora_java_classes(test USES main sim texts CLASSPATH ${VELMORA_JUNIT_CONSOLE})
velmora_java_classes(test-instance USES instance sim texts CLASSPATH ${VELMORA_JUNIT_CONSOLE})
velmora_java_classes(demo USES main sim texts)

# The tests of the shipped class run the library with a clock they can move
# (tests/jni/due_clock_jni.cpp); the instance declaration's, the demo and the
# soak run the shipped library.
velmora_junit_tests(test LIBRARY_PATH ${VELMORA_OUTPUT_DIR}/clocked:${VELMORA_OUTPUT_DIR}
    CLASSPATH ${VELMORA_CLASSES_DIR}/test ${main_classes} ${sim_classes} ${texts_classes})
velmora_junit_tests(test-instance
    CLASSPATH ${VELMORA_CLASSES_DIR}/test-instance ${instance_classes} ${sim_classes} ${texts_classes})

# The filter above is only worth anything if -Xcheck:jni's reports match it;
# each canary expects what this JDK reports of its misuse (JDK 25 stopped
# warning when a native exceeds its local reference capacity).
set(reported_misuses callWithExceptionPending)
set(unreported_misuses)
if(Java_VERSION_MAJOR LESS 25)
    list(APPEND reported_misuses exceedLocalCapacity)
else()
    list(APPEND unreported_misuses exceedLocalCapacity)
endif()
foreach(misuse IN LISTS reported_misuses unreported_misuses)
    add_test(NAME jni_check_reports_are_caught.${misuse}
        COMMAND ${Java_JAVA_EXECUTABLE} ${VELMORA_JVM_OPTIONS} -classpath ${VELMORA_CLASSES_DIR}/test
                net.quorvane.Velmora.discord.testing.JniCheckCanary ${misuse})
    if(misuse IN_LIST reported_misuses)
        set(expectation PASS_REGULAR_EXPRESSION)
    else()
        set(expectation FAIL_REGULAR_EXPRESSION)
    endif()
    set_tests_properties(jni_check_reports_are_caught.${misuse} PROPERTIES
        ${expectation} "${VELMORA_JNI_CHECK_REPORTS}"
        TIMEOUT 60)
endforeach()

# build/<preset>/bin/velmora-demo runs the demo game as a player would start it.
velmora_java_launcher(${CMAKE_BINARY_DIR}/bin/velmora-demo
    OPTIONS ${VELMORA_JVM_OPTIONS}
    CLASSPATH ${VELMORA_CLASSES_DIR}/demo ${main_classes} ${sim_classes} ${texts_classes}
    MAIN net.quorvane.Velmora.demo.DemoGame)

# The demo as make demo runs it, every scenario; and one alone, which signs in
# by itself first. Its road has no diagnostic line, so one fails it too.
add_test(NAME demo.all_scenarios COMMAND ${CMAKE_BINARY_DIR}/bin/velmora-demo)
add_test(NAME demo.one_scenario COMMAND ${CMAKE_BINARY_DIR}/bin/velmora-demo --scenario expired --tick-ms 5)
set_tests_properties(demo.all_scenarios demo.one_scenario PROPERTIES
    FAIL_REGULAR_EXPRESSION "${VELMORA_JNI_CHECK_REPORTS};\\[DiscordSDK\\]"
    TIMEOUT 120)

# README.md's Java examples, run as written there, the simulator example by
# the README's commands against the installed test kit.
cmake_path(GET Java_JAVA_EXECUTABLE PARENT_PATH jdk_bin)
add_test(NAME readme_examples
    COMMAND ${CMAKE_COMMAND}
            -DREADME=${PROJECT_SOURCE_DIR}/README.md
            -DDECLARATION=${CMAKE_CURRENT_SOURCE_DIR}/main/net/quorvane/Velmora/discord/SocialSdkBackend.java
            -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/readme_examples
            -DJDK_BIN=${jdk_bin}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/readme_examples.cmake)
set_tests_properties(readme_examples PROPERTIES
    FAIL_REGULAR_EXPRESSION "${VELMORA_JNI_CHECK_REPORTS}"
    TIMEOUT 300)

# A game's own Maven build, tests/maven_game, against the installed test
# kit's Maven repository, by the README's commands: offline, with Debian's
# Maven and the kit's settings; skipped, saying so, where Maven or a plugin
# the game's pom pins is not installed.
find_program(VELMORA_MAVEN mvn DOC "Maven, for the test of a game's Maven build (Debian package maven)")
set(maven_plugins
    org/apache/maven/plugins/maven-resources-plugin/3.3.0
    org/apache/maven/plugins/maven-compiler-plugin/3.10.1
    org/apache/maven/plugins/maven-surefire-plugin/2.22.3
    org/apache/maven/surefire/surefire-junit-platform/2.22.3
    org/apache/maven/plugins/maven-jar-plugin/3.3.0
    org/junit/jupiter/junit-jupiter/5.9.2)
add_test(NAME maven_game
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DREADME=${PROJECT_SOURCE_DIR}/README.md
            -DPROJECT=${PROJECT_SOURCE_DIR}/tests/maven_game -DJDK=${JAVA_HOME}
            -DMAVEN=${VELMORA_MAVEN} -DDEBIAN_REPOSITORY=/usr/share/maven-repo "-DPLUGINS=${maven_plugins}"
            -P ${PROJECT_SOURCE_DIR}/tests/check_maven_game.cmake)
# Not "Skipped: " alone, which Surefire's counts in a failed build's output hold.
set_tests_properties(maven_game PROPERTIES
    SKIP_REGULAR_EXPRESSION "Skipped: not installed: "
    TIMEOUT 300)

# Many start-and-stop cycles in one JVM whose resident memory must not grow
# after a warm-up; the heap is fixed and pre-touched, so only native memory
# can. VELMORA_SOAK_CYCLES runs more cycles (make soak).
velmora_java_classes(soak USES main sim texts)
add_test(NAME soak.jvm
    COMMAND ${Java_JAVA_EXECUTABLE} ${VELMORA_JVM_OPTIONS} -Xms64m -Xmx64m -XX:+AlwaysPreTouch
            -classpath ${VELMORA_CLASSES_DIR}/soak:${main_classes}:${sim_classes}:${texts_classes}
            net.quorvane.Velmora.discord.soak.SoakRun)
set_tests_properties(soak.jvm PROPERTIES
    FAIL_REGULAR_EXPRESSION "${VELMORA_JNI_CHECK_REPORTS}"
    TIMEOUT 3600)
