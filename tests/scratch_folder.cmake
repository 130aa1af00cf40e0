# For the check scripts: a new temporary folder in ${scratch}; fail(), which
# removes it before it stops the script with the description; and step(),
# which runs a command, leaves its output in ${step_output} and fails with it
# when the command does.

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mktemp -d failed")
endif()

function(fail description)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "${description}")
endfunction()

function(step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        fail("${description} failed:\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()
