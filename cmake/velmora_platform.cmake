# What differs by platform lives in one CMake file per platform,
# velmora_platform_<name>.cmake beside this one, with the library's sources
# for it in bridge/base/platform/<name>/. Each file sets
#   VELMORA_OUTPUT_DIR            where what runs side by side lands (the
#                                 library, the SDK's library, the simulator)
#   VELMORA_PLATFORM_SOURCES      the library's platform sources, relative to
#                                 the project's folder
#   VELMORA_SDK_RUNTIME_NAME, VELMORA_SDK_RUNTIME_FOLDERS
#                                 the SDK library the game runs with, and where
#                                 in an SDK folder to look for it
#   VELMORA_SDK_LINK_NAME, VELMORA_SDK_LINK_FOLDERS
#                                 the file the library links to reach it
#   VELMORA_LIBRARY_CHECK         the arguments after -DLIBRARY=<file> that run
#                                 the check of what the loader sees of a built
#                                 library (tests/check_library_*.cmake)
#   JNI_INCLUDE_DIRS              jni.h and its platform part
# and defines velmora_shipped_library(<target>), which links the shipped
# library so that the loader sees only the natives and the SDK.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" VELMORA_PLATFORM)
set(VELMORA_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/bridge/base/platform/${VELMORA_PLATFORM})
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/velmora_platform_${VELMORA_PLATFORM}.cmake)
    message(FATAL_ERROR "No platform files for ${CMAKE_SYSTEM_NAME}: "
                        "cmake/velmora_platform_${VELMORA_PLATFORM}.cmake and bridge/base/platform/${VELMORA_PLATFORM}/")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/velmora_platform_${VELMORA_PLATFORM}.cmake)
set(VELMORA_LIBRARY_NAME ${CMAKE_SHARED_LIBRARY_PREFIX}velmora_discord${CMAKE_SHARED_LIBRARY_SUFFIX})
