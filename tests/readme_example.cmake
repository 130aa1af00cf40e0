# For the checks that run README.md's examples as written there.

# The first ```<language> block of README (its text) after the line
# "<!-- example: <label> ...".
function(readme_example readme label language out)
    string(FIND "${readme}" "<!-- example: ${label}" marker_at)
    if(marker_at EQUAL -1)
        message(FATAL_ERROR "README.md has no example marked \"${label}\"")
    endif()
    string(SUBSTRING "${readme}" ${marker_at} -1 rest)
    set(opening "```${language}\n")
    string(FIND "${rest}" "${opening}" opening_at)
    string(FIND "${rest}" "\n```\n" closing_at)
    if(opening_at EQUAL -1 OR closing_at EQUAL -1)
        message(FATAL_ERROR "README.md's example \"${label}\" is not followed by a ```${language} block")
    endif()
    string(LENGTH "${opening}" opening_length)
    math(EXPR code_at "${opening_at} + ${opening_length}")
    math(EXPR code_length "${closing_at} + 1 - ${code_at}")
    string(SUBSTRING "${rest}" ${code_at} ${code_length} code)
    set(${out} "${code}" PARENT_SCOPE)
endfunction()
