#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "page_faults.h"

namespace velmora_tests::page_faults {
namespace {

bool (*g_onFault)(void const* address) = nullptr;
struct sigaction g_before {};

void onSegmentationFault(int, siginfo_t* info, void*) {
    int const errorBefore = errno;
    if (!g_onFault(info->si_addr)) {
        // Not a stop: the access faults again, as it would have.
        sigaction(SIGSEGV, &g_before, nullptr);
    }
    errno = errorBefore;
}

}  // namespace

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

bool setTouchable(char* page, size_t size, bool touchable) {
    return mprotect(page, size, touchable ? PROT_READ | PROT_WRITE : PROT_NONE) == 0;
}

void catchFaults(bool (*onFault)(void const* address)) {
    g_onFault = onFault;
    struct sigaction action {};
    action.sa_sigaction = onSegmentationFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_before);
}

void forgetFaults() { sigaction(SIGSEGV, &g_before, nullptr); }

}  // namespace velmora_tests::page_faults
