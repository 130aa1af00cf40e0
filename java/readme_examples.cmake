# Runs README.md's Java examples as they are written there, so they cannot
# drift from the code: the declaration of the natives must be the game's class
# the tests run against; the first sign-in is installed, compiled and run by
# the README's own commands, from a folder whose build/default is BUILD_DIR;
# the simulator example (a JUnit test class) and the status line in French
# are compiled and run by the README's own commands, against the test kit of
# BUILD_DIR installed into a temporary prefix; the README's pom is
# tests/maven_game/pom.xml as it is, and every kit path of the Gradle
# example is in that kit.
#
# Expects README, DECLARATION (the class file the declaration must equal),
# BUILD_DIR, WORK_DIR and JDK_BIN (the folder of the build's java and javac,
# put first on PATH for the README's commands).

file(READ "${README}" readme)

include(${CMAKE_CURRENT_LIST_DIR}/../tests/readme_example.cmake)
macro(example_after label language out)
    readme_example("${readme}" "${label}" ${language} ${out})
endmacro()

# Java code without its doc comments: those of the shipped class are for its
# javadoc, and the README's declaration shows the code alone.
function(without_doc_comments text out)
    string(REGEX REPLACE "\n */\\*\\*[^\n]*(\n +\\*[^\n]*)*" "" code "${text}")
    set(${out} "${code}" PARENT_SCOPE)
endfunction()

# Runs the command in the folder and shows its output.
function(run_in folder description)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("${output}")
    if(failed)
        message(FATAL_ERROR "${description} failed")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

# Runs the command in WORK_DIR and shows its output.
function(run description)
    run_in("${WORK_DIR}" "${description}" ${ARGN})
    set(run_output "${run_output}" PARENT_SCOPE)
endfunction()

example_after("natives declaration" java declaration)
file(READ "${DECLARATION}" declared)
without_doc_comments("${declaration}" declaration)
without_doc_comments("${declared}" declared)
if(NOT declaration STREQUAL declared)
    message(FATAL_ERROR "README.md's declaration of the natives differs from ${DECLARATION}, doc comments aside")
endif()

example_after("simulator test" java example)
if(NOT example MATCHES "\nclass ([A-Za-z_][A-Za-z0-9_]*)")
    message(FATAL_ERROR "README.md's simulator example declares no top-level class")
endif()
set(class_name ${CMAKE_MATCH_1})
example_after("running the simulator test" sh commands)
if(NOT commands MATCHES "${class_name}\\.java")
    message(FATAL_ERROR "README.md's commands do not compile ${class_name}.java")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/${class_name}.java" "${example}")
set(kit "${WORK_DIR}/kit")
run("installing the test kit" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${kit}")
run("README.md's commands for the simulator example"
    ${CMAKE_COMMAND} -E env "KIT=${kit}" "PATH=${JDK_BIN}:$ENV{PATH}" sh -e -c "${commands}")
if(run_output MATCHES "warning:")
    message(FATAL_ERROR "README.md's simulator example compiles with warnings")
endif()
if(NOT run_output MATCHES "\\[ +[1-9][0-9]* tests successful" OR NOT run_output MATCHES "\\[ +0 tests failed")
    message(FATAL_ERROR "README.md's simulator example ran no test, or one failed")
endif()

# The first sign-in, from a folder of its own laid out as the checkout is.
example_after("first sign-in" java first_sign_in)
example_after("running the first sign-in" sh first_sign_in_commands)
set(first_sign_in_dir "${WORK_DIR}/first sign-in")
file(WRITE "${first_sign_in_dir}/FirstSignIn.java" "${first_sign_in}")
file(MAKE_DIRECTORY "${first_sign_in_dir}/build")
file(CREATE_LINK "${BUILD_DIR}" "${first_sign_in_dir}/build/default" SYMBOLIC)
run_in("${first_sign_in_dir}" "README.md's commands for the first sign-in"
    ${CMAKE_COMMAND} -E env "PATH=${JDK_BIN}:$ENV{PATH}" sh -e -c "${first_sign_in_commands}")
if(run_output MATCHES "warning:" OR NOT run_output MATCHES "\nConnected to Discord\n")
    message(FATAL_ERROR "README.md's first sign-in compiled with warnings, or did not connect:\n${run_output}")
endif()

# The status line in French, against the test kit installed above.
example_after("status line in French" java panel)
example_after("running the status line in French" sh panel_commands)
set(panel_dir "${WORK_DIR}/status line in French")
file(WRITE "${panel_dir}/DiscordPanel.java" "${panel}")
run_in("${panel_dir}" "README.md's commands for the status line in French"
    ${CMAKE_COMMAND} -E env "KIT=${kit}" "PATH=${JDK_BIN}:$ENV{PATH}" sh -e -c "${panel_commands}")
if(run_output MATCHES "warning:" OR NOT run_output MATCHES "^Autorisation Discord requise  \\[Se connecter\\]\n")
    message(FATAL_ERROR "README.md's status line in French compiled with warnings, or showed another panel:\n${run_output}")
endif()

# The game project's pom, whole.
get_filename_component(source_dir "${README}" DIRECTORY)
file(READ "${source_dir}/tests/maven_game/pom.xml" pom)
example_after("maven pom" xml readme_pom)
if(NOT readme_pom STREQUAL pom)
    message(FATAL_ERROR "README.md's pom is not tests/maven_game/pom.xml as it is")
endif()

example_after("gradle build" kotlin gradle)
string(REGEX MATCHALL "for-tests-only/[a-z]+" gradle_paths "${gradle}")
if(NOT gradle_paths)
    message(FATAL_ERROR "README.md's Gradle example names no path of the test kit")
endif()
foreach(path IN LISTS gradle_paths)
    if(NOT IS_DIRECTORY "${kit}/${path}")
        message(FATAL_ERROR "README.md's Gradle example names ${path}, which the test kit does not have")
    endif()
endforeach()
