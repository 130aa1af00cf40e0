# The texts the library shows the game, for the Java side's tests, the demo
# and the soak, written at configure time from the C++ headers that hold
# them, so the two cannot drift apart: GameTexts, with a constant per text
# (kNotSignedIn becomes NOT_SIGNED_IN) and the set of each kind.
function(velmora_game_texts_class output_dir)
    set(kinds
        STATUS_LINES ${PROJECT_SOURCE_DIR}/session/status_texts.h
        INVITE_OUTCOMES ${PROJECT_SOURCE_DIR}/presence/invite_texts.h)
    set(constants)
    set(sets)
    while(kinds)
        list(POP_FRONT kinds set_name header)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
        # A text may hold a semicolon, which would split a CMake list.
        file(READ ${header} source)
        string(REPLACE ";" "<semicolon>" source "${source}")
        string(REGEX MATCHALL "inline constexpr char k[A-Za-z]+\\[\\] = \"[^\"]*\"" texts "${source}")
        if(NOT texts)
            message(FATAL_ERROR "no texts in ${header}")
        endif()
        set(members)
        foreach(text IN LISTS texts)
            string(REGEX MATCH "k([A-Za-z]+)\\[\\] = (\".*\")" matched "${text}")
            set(name "${CMAKE_MATCH_1}")
            string(REPLACE "<semicolon>" ";" literal "${CMAKE_MATCH_2}")
            string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${name}")
            string(TOUPPER "${name}" name)
            string(APPEND constants "    public static final String ${name} = ${literal};\n")
            list(APPEND members ${name})
        endforeach()
        list(JOIN members ", " members)
        string(APPEND sets "    public static final Set<String> ${set_name} = Set.of(${members});\n")
    endwhile()
    file(CONFIGURE OUTPUT ${output_dir}/net/quorvane/Velmora/discord/texts/GameTexts.java CONTENT
"package net.quorvane.Velmora.discord.texts;

import java.util.Set;

/** The texts the library shows the game, written by the build from its C++ headers. */
public final class GameTexts {
${constants}
${sets}
    private GameTexts() {}
}
" @ONLY)
endfunction()
