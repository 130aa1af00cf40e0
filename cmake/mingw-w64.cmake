# Cross-builds for Windows x64 with Debian's MinGW-w64 compilers of the posix
# thread model (std::thread and std::mutex over winpthreads). The tests run
# under Wine (cmake/velmora_wine.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLET}-windres)
set(CMAKE_OBJCOPY ${VELMORA_MINGW_TRIPLET}-objcopy CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${VELMORA_MINGW_TRIPLET}-objdump CACHE FILEPATH "")

# Libraries and headers of the target only; programs (the JDK's, Wine) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
