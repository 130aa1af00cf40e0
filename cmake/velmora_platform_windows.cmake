# Windows x64: velmora_discord.dll, which imports only Windows' own DLLs and
# discord_partner_sdk.dll. Windows looks for a DLL's imports in the folder
# of the executable (java.exe's), not in the folder of the DLL that needs
# them, so the game's class loads discord_partner_sdk first (see README).

# DLLs are run-time files, with the executables: the test executables find
# the library's and the simulated SDK's DLLs beside themselves.
set(VELMORA_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bin)
# A JVM asks for velmora_discord.dll; the SDK is discord_partner_sdk.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
# A module of ours carries the C++ runtime and winpthreads it uses, and
# exports none of it: the shipped DLL needs nothing of MinGW's on a
# player's machine, and the simulator and the tests run under Wine without
# MinGW's folders on its search path.
function(velmora_static_runtime target)
    target_link_options(${target} PRIVATE -static -Wl,--exclude-libs,ALL)
endfunction()
# <windows.h> only where the platform's own calls are made, and lean.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

set(VELMORA_PLATFORM_SOURCES
    bridge/base/platform/windows/address_wait.cpp bridge/base/platform/windows/diagnostic_line.cpp
    bridge/base/platform/windows/platform_mutex.cpp
    bridge/base/platform/windows/wipe.cpp)
# WaitOnAddress: Windows 8 and later, through the synchronization API set.
set(VELMORA_PLATFORM_LIBRARIES synchronization)

# The SDK's Windows archive: the DLL in bin/release, its import library in lib/release.
set(VELMORA_SDK_RUNTIME_NAME discord_partner_sdk.dll)
set(VELMORA_SDK_RUNTIME_FOLDERS bin/release bin .)
set(VELMORA_SDK_LINK_NAME discord_partner_sdk.lib)
set(VELMORA_SDK_LINK_FOLDERS lib/release lib .)

set(VELMORA_LIBRARY_CHECK -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/tests/check_library_pe.cmake)

# jni.h is the same on every platform; its Windows part, jni_md.h, is ours.
find_path(VELMORA_JNI_INCLUDE jni.h PATHS ${JAVA_HOME}/include $ENV{JAVA_HOME}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(JNI_INCLUDE_DIRS ${VELMORA_JNI_INCLUDE} ${VELMORA_PLATFORM_DIR}/jni)

# The module definition file exports the natives only.
function(velmora_shipped_library target)
    target_sources(${target} PRIVATE ${VELMORA_PLATFORM_DIR}/exports.def)
    velmora_static_runtime(${target})
endfunction()

# A DLL keeps its own operator new: the allocation sweep's replacement sees
# the simulator's and the C++ runtime's allocations only when both are linked
# into its executable. The freed-block scan stays on Linux: it tells the
# library's frees from the runtime's and the simulator's by the loaded object
# whose code freed them, and in one executable that holds all three there is
# no such line to draw.
set(VELMORA_STATIC_SIMULATOR ON)
set(VELMORA_FREED_BLOCK_SCAN OFF)

# Only the tests run here: a build to ship needs no Wine.
if(CMAKE_CROSSCOMPILING AND VELMORA_BUILD_TESTS)
    include(${CMAKE_CURRENT_LIST_DIR}/velmora_wine.cmake)
endif()
