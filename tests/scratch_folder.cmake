# For the check scripts: a new temporary folder in ${scratch}, and fail(),
# which removes it before it stops the script with the description.

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mktemp -d failed")
endif()

function(fail description)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "${description}")
endfunction()
