#include "lifecycle_generations.h"

namespace velmora_stress {

LifecycleGenerations::Call::Call(LifecycleGenerations& generations) : generations_(generations) {
    std::lock_guard const lock(generations_.mutex_);
    if (generations_.callsInProgress_++ == 0) {
        ++generations_.generation_;
    }
}

LifecycleGenerations::Call::~Call() {
    std::lock_guard const lock(generations_.mutex_);
    if (--generations_.callsInProgress_ == 0) {
        ++generations_.generation_;
    }
}

}  // namespace velmora_stress
