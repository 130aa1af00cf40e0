// Pages a thread cannot touch, and the faults of touching them, as the read
// stops use them; what differs by platform is in page_faults_<name>.cpp.
#pragma once

#include <cstddef>

namespace velmora_tests::page_faults {

size_t pageSize();
// Lets the size bytes of pages from page on be read and written, or not
// touched at all.
bool setTouchable(char* page, size_t size, bool touchable);
// Until forgetFaults, each fault of touching a page that cannot be touched
// calls onFault with its address, on the thread that touched it; when it
// answers true the access is tried again, otherwise it fails as before.
void catchFaults(bool (*onFault)(void const* address));
void forgetFaults();

}  // namespace velmora_tests::page_faults
