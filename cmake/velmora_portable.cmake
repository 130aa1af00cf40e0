# What lets the shipped library load on players' Linux: glibc 2.31 and up
# (Debian 11, Ubuntu 20.04, the Steam Runtime's base; the SDK's own floor)
# with whatever libstdc++ they have, or none.
set(VELMORA_GLIBC_FLOOR 2.31)

# Links libstdc++ into <target>, where its version script keeps it hidden,
# and binds glibc 2.32's single-thread flag inside it. Dropping unused
# sections also drops the members of libstdc++.a the library never calls,
# whose references would need a newer glibc (e.g. random_device's arc4random).
function(velmora_portable_runtime target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/ship/single_threaded_flag.c)
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--gc-sections)
endfunction()
