#include <unistd.h>

#include <cstdlib>

#include "capture_file.h"

namespace velmora_tests::capture_file {

int openScratch() {
    char path[] = "/tmp/velmora-stderr-XXXXXX";
    int const descriptor = mkstemp(path);
    if (descriptor >= 0) {
        unlink(path);
    }
    return descriptor;
}

int duplicate(int descriptor) { return dup(descriptor); }

void redirect(int from, int onto) { dup2(from, onto); }

void close(int descriptor) { ::close(descriptor); }

std::string contents(int descriptor) {
    std::string read;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t const got = pread(descriptor, buffer, sizeof buffer, offset);
        if (got <= 0) {
            return read;
        }
        read.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}

}  // namespace velmora_tests::capture_file
