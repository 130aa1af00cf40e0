# The texts the library shows the game, read at configure time from the C++
# headers the library is built from, so that the Java side cannot drift from
# them: for the kit's jar, the enums SocialStatus and InviteOutcome, written
# from their templates in main/; for the tests, the demo and the soak,
# GameTexts. A header's kFooBar is FOO_BAR here.

# The header of the status line's texts, named here only.
set(VELMORA_STATUS_TEXTS_HEADER ${PROJECT_SOURCE_DIR}/session/status_texts.h)
set(VELMORA_INVITE_TEXTS_HEADER ${PROJECT_SOURCE_DIR}/presence/invites.h)

# The texts of header: <prefix>_NAMES, their names (kNotSignedIn becomes
# NOT_SIGNED_IN), and <prefix>_LITERAL_<name>, each one's string literal.
# Stops when a text is not a single plain literal the pattern reads, or when
# the header's kEvery, if it has one, does not list exactly its texts.
function(velmora_read_texts header prefix)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(READ ${header} source)
    # A text may hold a semicolon, which would split a CMake list.
    string(REPLACE ";" "<semicolon>" source "${source}")
    string(REGEX MATCHALL "inline constexpr char k[A-Za-z]+\\[\\]" declared "${source}")
    string(REGEX MATCHALL "inline constexpr char k[A-Za-z]+\\[\\] =[ \n]*\"[^\"\\]*\"<semicolon>" texts "${source}")
    list(LENGTH declared declared_count)
    list(LENGTH texts text_count)
    if(NOT texts OR NOT declared_count EQUAL text_count)
        message(FATAL_ERROR "${header}: a text that is not one plain string literal, or no text at all")
    endif()
    set(names)
    set(literal_names)
    foreach(text IN LISTS texts)
        string(REGEX MATCH "k([A-Za-z]+)\\[\\] =[ \n]*(\".*\")" matched "${text}")
        list(APPEND literal_names k${CMAKE_MATCH_1})
        string(REPLACE "<semicolon>" ";" literal "${CMAKE_MATCH_2}")
        string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${CMAKE_MATCH_1}")
        string(TOUPPER "${name}" name)
        list(APPEND names ${name})
        set(${prefix}_LITERAL_${name} "${literal}" PARENT_SCOPE)
    endforeach()
    if(source MATCHES "kEvery\\[\\] = {([^}]*)}")
        string(REGEX MATCHALL "k[A-Za-z]+" every "${CMAKE_MATCH_1}")
        list(SORT every)
        list(SORT literal_names)
        if(NOT every STREQUAL literal_names)
            message(FATAL_ERROR "${header}: kEvery lists [${every}], the header holds [${literal_names}]")
        endif()
    endif()
    set(${prefix}_NAMES ${names} PARENT_SCOPE)
endfunction()

# Writes output only when its content changes, so that a configure does not
# make everything built from it out of date.
function(velmora_write_if_changed output content)
    file(WRITE ${output}.new "${content}")
    configure_file(${output}.new ${output} COPYONLY)
    file(REMOVE ${output}.new)
endfunction()

# Writes output from template, each @NAME@ in it replaced by the string
# literal of the text NAME of header. Stops unless every text of the header
# is placed in the template and every placeholder names one of its texts: a
# new text needs its constant, written by hand with what it means to the game.
function(velmora_text_enum template header output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    velmora_read_texts(${header} header)
    file(READ ${template} content)
    string(REGEX MATCHALL "@[A-Z_]+@" placeholders "${content}")
    list(TRANSFORM placeholders REPLACE "@" "")
    list(REMOVE_DUPLICATES placeholders)
    foreach(name IN LISTS header_NAMES)
        if(NOT name IN_LIST placeholders)
            message(FATAL_ERROR "${header} holds the text ${name}, which ${template} does not place as @${name}@: "
                                "add its constant there, and say what it means to the game")
        endif()
        string(REPLACE "@${name}@" "${header_LITERAL_${name}}" content "${content}")
    endforeach()
    foreach(name IN LISTS placeholders)
        if(NOT name IN_LIST header_NAMES)
            message(FATAL_ERROR "${template} places @${name}@, which is no text of ${header}")
        endif()
    endforeach()
    velmora_write_if_changed(${output} "${content}")
endfunction()

# SocialStatus and InviteOutcome for the kit's jar, under output_dir.
function(velmora_text_enums output_dir)
    set(package net/quorvane/Velmora/discord)
    velmora_text_enum(${CMAKE_CURRENT_SOURCE_DIR}/main/${package}/SocialStatus.java.in
        ${VELMORA_STATUS_TEXTS_HEADER} ${output_dir}/${package}/SocialStatus.java)
    velmora_text_enum(${CMAKE_CURRENT_SOURCE_DIR}/main/${package}/InviteOutcome.java.in
        ${VELMORA_INVITE_TEXTS_HEADER} ${output_dir}/${package}/InviteOutcome.java)
endfunction()

# GameTexts, with a constant per text and the set of each kind, under output_dir.
function(velmora_game_texts_class output_dir)
    set(kinds STATUS_LINES ${VELMORA_STATUS_TEXTS_HEADER} INVITE_OUTCOMES ${VELMORA_INVITE_TEXTS_HEADER})
    set(constants)
    set(sets)
    while(kinds)
        list(POP_FRONT kinds set_name header)
        velmora_read_texts(${header} header)
        foreach(name IN LISTS header_NAMES)
            string(APPEND constants "    public static final String ${name} = ${header_LITERAL_${name}};\n")
        endforeach()
        list(JOIN header_NAMES ", " members)
        string(APPEND sets "    public static final Set<String> ${set_name} = Set.of(${members});\n")
    endwhile()
    velmora_write_if_changed(${output_dir}/net/quorvane/Velmora/discord/texts/GameTexts.java
"package net.quorvane.Velmora.discord.texts;

import java.util.Set;

/** The texts the library shows the game, written by the build from its C++ headers. */
public final class GameTexts {
${constants}
${sets}
    private GameTexts() {}
}
")
endfunction()
