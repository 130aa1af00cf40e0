# What the main build and the fuzz build share.

# The warnings every source of ours compiles clean with; errors only where
# the build asks for them (VELMORA_WARNINGS_AS_ERRORS).
set(VELMORA_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)

# The JDK a build uses: -DJAVA_HOME=<jdk>, else the environment's JAVA_HOME,
# else the JDK whose javac is on PATH (CMake's FindJNI looks only in
# JAVA_HOME and a few fixed folders, none of them Debian's JDK 17). Chosen
# again at every configure: when the choice differs from the one a build
# folder was configured with, what CMake found of the old JDK is forgotten,
# so its tools and headers are looked up in the new one.
function(velmora_choose_jdk out_var)
    if(JAVA_HOME)
        set(jdk "${JAVA_HOME}")
    elseif(NOT "$ENV{JAVA_HOME}" STREQUAL "")
        file(TO_CMAKE_PATH "$ENV{JAVA_HOME}" jdk)
    else()
        find_program(javac javac NO_CACHE REQUIRED)
        file(REAL_PATH "${javac}" javac)
        cmake_path(GET javac PARENT_PATH java_bin_dir)
        cmake_path(GET java_bin_dir PARENT_PATH jdk)
    endif()
    file(REAL_PATH "${jdk}" jdk)
    if(DEFINED CACHE{VELMORA_JDK} AND NOT VELMORA_JDK STREQUAL jdk)
        message(STATUS "The JDK changed from ${VELMORA_JDK} to ${jdk}: looking up its tools and headers again")
        get_cmake_property(cached CACHE_VARIABLES)
        list(FILTER cached INCLUDE REGEX "^(Java_|JAVA_|VELMORA_JNI_)")
        list(REMOVE_ITEM cached JAVA_HOME)
        foreach(entry IN LISTS cached)
            unset(${entry} CACHE)
        endforeach()
    endif()
    set(VELMORA_JDK "${jdk}" CACHE INTERNAL "The JDK this build folder was last configured with")
    message(STATUS "JDK: ${jdk}")
    set(${out_var} "${jdk}" PARENT_SCOPE)
endfunction()

# A JNI library that is never shipped, over the library's own code, which
# exports only what its version script names (never the library's natives)
# and finds the SDK beside itself.
function(velmora_core_jni_library target source version_script)
    add_library(${target} SHARED ${source})
    target_link_libraries(${target} PRIVATE velmora_core velmora_warnings)
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script} -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        LINK_DEPENDS ${version_script}
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN")
endfunction()
