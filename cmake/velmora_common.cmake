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
