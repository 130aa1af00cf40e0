# Runs README.md's Java examples as they are written there, so they cannot
# drift from the code: the declaration of the natives must be the game's class
# the tests run against, and the simulator example is compiled and run as a
# JUnit test class under the JVM options of every test.
#
# Expects README, DECLARATION (the class file the declaration must equal),
# WORK_DIR, JAVAC, JAVA, JUNIT (the console launcher), CLASSPATH (":"-joined)
# and JVM_OPTIONS (a list).

file(READ "${README}" readme)

# The first ```java block after the line "<!-- example: <label> ...".
function(example_after label out)
    string(FIND "${readme}" "<!-- example: ${label}" marker_at)
    if(marker_at EQUAL -1)
        message(FATAL_ERROR "README.md has no example marked \"${label}\"")
    endif()
    string(SUBSTRING "${readme}" ${marker_at} -1 rest)
    set(opening "```java\n")
    string(FIND "${rest}" "${opening}" opening_at)
    string(FIND "${rest}" "\n```\n" closing_at)
    if(opening_at EQUAL -1 OR closing_at EQUAL -1)
        message(FATAL_ERROR "README.md's example \"${label}\" is not followed by a ```java block")
    endif()
    string(LENGTH "${opening}" opening_length)
    math(EXPR code_at "${opening_at} + ${opening_length}")
    math(EXPR code_length "${closing_at} + 1 - ${code_at}")
    string(SUBSTRING "${rest}" ${code_at} ${code_length} code)
    set(${out} "${code}" PARENT_SCOPE)
endfunction()

function(run description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${description} failed")
    endif()
endfunction()

example_after("natives declaration" declaration)
file(READ "${DECLARATION}" declared)
if(NOT declaration STREQUAL declared)
    message(FATAL_ERROR "README.md's declaration of the natives differs from ${DECLARATION}")
endif()

example_after("simulator test" example)
if(NOT example MATCHES "\nclass ([A-Za-z_][A-Za-z0-9_]*)")
    message(FATAL_ERROR "README.md's simulator example declares no top-level class")
endif()
set(class_name ${CMAKE_MATCH_1})
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/${class_name}.java" "${example}")
run("compiling README.md's simulator example"
    ${JAVAC} --release 17 -encoding UTF-8 -Xlint:all -Werror -classpath "${CLASSPATH}:${JUNIT}"
    -d "${WORK_DIR}/classes" "${WORK_DIR}/${class_name}.java")
run("running README.md's simulator example"
    ${JAVA} ${JVM_OPTIONS} -jar "${JUNIT}" --disable-banner --disable-ansi-colors --details=tree
    --fail-if-no-tests --class-path "${WORK_DIR}/classes:${CLASSPATH}" --select-class ${class_name})
