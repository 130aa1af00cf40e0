#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <random>

#include "capture_file.h"

namespace velmora_tests::capture_file {
namespace {

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

int openScratch() {
    std::error_code error;
    std::filesystem::path const folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return -1;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path const path = folder / ("velmora-stderr-" + std::to_string(random()));
        HANDLE const file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareEverything, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        }
    }
    return -1;
}

int duplicate(int descriptor) { return _dup(descriptor); }

void redirect(int from, int onto) { _dup2(from, onto); }

void close(int descriptor) { _close(descriptor); }

// Duplicated descriptors share one file position, which the writers on
// standard error move: the file is read through a handle of its own.
std::string contents(int descriptor) {
    auto const written = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    HANDLE const reader = ReOpenFile(written, GENERIC_READ, kShareEverything, 0);
    std::string read;
    if (reader == INVALID_HANDLE_VALUE) {
        return read;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        read.append(buffer, got);
    }
    CloseHandle(reader);
    return read;
}

}  // namespace velmora_tests::capture_file
