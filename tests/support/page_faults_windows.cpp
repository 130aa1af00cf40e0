#include <windows.h>

#include "page_faults.h"

namespace velmora_tests::page_faults {
namespace {

bool (*g_onFault)(void const* address) = nullptr;
void* g_handler = nullptr;

LONG CALLBACK onException(EXCEPTION_POINTERS* exception) {
    EXCEPTION_RECORD const& record = *exception->ExceptionRecord;
    // The second parameter of an access violation is the address touched.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
        g_onFault(reinterpret_cast<void const*>(record.ExceptionInformation[1]))) {
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

size_t pageSize() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwPageSize;
}

bool setTouchable(char* page, size_t size, bool touchable) {
    DWORD before = 0;
    return VirtualProtect(page, size, touchable ? PAGE_READWRITE : PAGE_NOACCESS, &before) != 0;
}

void catchFaults(bool (*onFault)(void const* address)) {
    g_onFault = onFault;
    g_handler = AddVectoredExceptionHandler(1, onException);
}

void forgetFaults() { RemoveVectoredExceptionHandler(g_handler); }

}  // namespace velmora_tests::page_faults
