// Copies of the heap blocks freed on one thread while a recording runs, kept
// to be searched for secrets once every secret the calls issued is known.
// Linked only with counting_allocator.cpp, whose operator delete shows each
// block before it goes back to malloc.
//
// A block is the library's when the innermost frame above the allocator and
// outside the C and C++ runtimes is in this executable, which links the
// library; a frame in the simulated Discord's own shared library first makes
// it the simulator's (it keeps copies of every secret, legitimately); it is
// linked to call only its own functions, so its code never runs from the
// executable's copy of a template both instantiate. Calls
// into the fake JNIEnv must go through a PausedJniEnv: what the fake frees
// stands for the JVM's memory and is not recorded.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velmora_faults {

class FreedBlocks {
public:
    enum class Whose {
        Library,
        Anyone,  // every block, for checking the attribution itself
    };

    explicit FreedBlocks(Whose whose = Whose::Library);
    // Zeroes the copies: they may hold secrets.
    ~FreedBlocks();
    FreedBlocks(FreedBlocks const&) = delete;
    FreedBlocks& operator=(FreedBlocks const&) = delete;

    // Runs call on this thread and keeps a copy of each block freed meanwhile,
    // under the step's number.
    void record(int step, std::function<void()> const& call);

    size_t blocksRecorded(int step) const;
    // How many blocks recorded under the step hold any of the secrets.
    size_t blocksHoldingAnyOf(int step, std::vector<std::string> const& secrets) const;

private:
    struct Block {
        int step;
        size_t offset;
        size_t size;
    };

    // The allocator's observer while a recording runs.
    static void keep(void const* block, size_t size);
    void append(void const* block, size_t size);

    Whose whose_;
    int step_ = 0;
    // From malloc, as what the allocator's observer does must not reach operator new.
    unsigned char* bytes_ = nullptr;
    size_t byteCount_ = 0;
    size_t byteCapacity_ = 0;
    Block* blocks_ = nullptr;
    size_t blockCount_ = 0;
    size_t blockCapacity_ = 0;
};

}  // namespace velmora_faults
