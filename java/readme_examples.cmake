# Runs README.md's Java examples as they are written there, so they cannot
# drift from the code: the declaration of the natives must be the game's class
# the tests run against, and the simulator example is compiled and run as a
# JUnit test class by the README's own commands, against the test kit of
# BUILD_DIR installed into a temporary prefix.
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

# Runs the command in WORK_DIR and shows its output.
function(run description)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("${output}")
    if(failed)
        message(FATAL_ERROR "${description} failed")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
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
