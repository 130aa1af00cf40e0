# What the main build and the fuzz build share.

# The warnings every source of ours compiles clean with.
set(VELMORA_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror)

# The home of the JDK whose javac is on PATH. CMake's FindJNI looks only in
# JAVA_HOME and a few fixed folders, none of them Debian's JDK 17.
function(velmora_jdk_home out_var)
    find_program(VELMORA_JAVAC javac REQUIRED)
    file(REAL_PATH ${VELMORA_JAVAC} javac_path)
    cmake_path(GET javac_path PARENT_PATH java_bin_dir)
    cmake_path(GET java_bin_dir PARENT_PATH java_home)
    set(${out_var} ${java_home} PARENT_SCOPE)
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
