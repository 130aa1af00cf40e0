#include "freed_blocks.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "counting_allocator.h"

#if !defined(__x86_64__)
#error "the scan reads x86-64 calls"
#endif

namespace velmora_faults {
namespace {

// The executable code of one loaded object.
struct CodeRanges {
    static constexpr size_t kMost = 8;
    uintptr_t begin[kMost];
    uintptr_t end[kMost];
    size_t count = 0;

    bool contains(uintptr_t address) const {
        for (size_t at = 0; at < count; ++at) {
            if (address >= begin[at] && address < end[at]) {
                return true;
            }
        }
        return false;
    }
};

CodeRanges g_executable;
CodeRanges g_simulator;
constinit thread_local FreedBlocks* t_recording = nullptr;

int noteCodeRanges(dl_phdr_info* info, size_t, void*) {
    std::string_view const name = info->dlpi_name == nullptr ? "" : info->dlpi_name;
    CodeRanges* ranges = nullptr;
    if (name.empty()) {
        ranges = &g_executable;  // the main program comes first and has no name
    } else if (name.find("libdiscord_partner_sdk.so") != std::string_view::npos) {
        ranges = &g_simulator;
    }
    if (ranges == nullptr || ranges->count > 0) {
        return 0;
    }
    for (ElfW(Half) at = 0; at < info->dlpi_phnum && ranges->count < CodeRanges::kMost; ++at) {
        ElfW(Phdr) const& segment = info->dlpi_phdr[at];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            ranges->begin[ranges->count] = info->dlpi_addr + segment.p_vaddr;
            ranges->end[ranges->count] = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
            ++ranges->count;
        }
    }
    return 0;
}

enum class Code { AllocatorHook, Library, SharedFromExecutable, Simulator, Runtime };

// Whose code an address is. The executable's exported functions are shared:
// the simulator calls its own functions, but a vtable is data, and one it
// uses may still be the executable's copy.
VELMORA_ALLOCATOR_HOOK Code codeAt(uintptr_t address) {
    if (allocations::isAllocatorHook(reinterpret_cast<void const*>(address))) {
        return Code::AllocatorHook;
    }
    if (g_simulator.contains(address)) {
        return Code::Simulator;
    }
    if (!g_executable.contains(address)) {
        return Code::Runtime;
    }
    Dl_info symbol{};
    bool const exported = dladdr(reinterpret_cast<void const*>(address), &symbol) != 0 && symbol.dli_sname != nullptr;
    return exported ? Code::SharedFromExecutable : Code::Library;
}

template <class Value>
Value readCode(uintptr_t address) {
    Value value;
    memcpy(&value, reinterpret_cast<void const*>(address), sizeof value);
    return value;
}

// The function a direct call (E8 rel32) that returns to returnAddress calls,
// followed through a PLT stub to what it jumps to; 0 for any other call.
VELMORA_ALLOCATOR_HOOK uintptr_t directCallee(uintptr_t returnAddress) {
    constexpr size_t kCallLength = 5;
    if (readCode<unsigned char>(returnAddress - kCallLength) != 0xE8) {
        return 0;
    }
    auto const offset = readCode<int32_t>(returnAddress - kCallLength + 1);
    uintptr_t stub = returnAddress + static_cast<uintptr_t>(static_cast<intptr_t>(offset));
    if (!g_executable.contains(stub)) {
        return stub;
    }
    uintptr_t const entry = stub;
    if (readCode<uint32_t>(stub) == 0xFA1E0FF3U) {  // endbr64
        stub += 4;
    }
    if (readCode<unsigned char>(stub) == 0xF2) {  // bnd
        stub += 1;
    }
    if (readCode<uint16_t>(stub) != 0x25FF) {  // jmp *disp32(%rip)
        return entry;
    }
    auto const slot = stub + 6 + static_cast<uintptr_t>(static_cast<intptr_t>(readCode<int32_t>(stub + 2)));
    return readCode<uintptr_t>(slot);
}

// Whether the library freed the block: decided by the innermost code above
// the allocator. Where that is the executable's, the call it made must be the
// one to operator delete; a call elsewhere means the callee freed the block
// in a tail call, leaving no frame of its own. A return address points after
// its call, so one byte before it is still in the calling function.
VELMORA_ALLOCATOR_HOOK bool freedByLibrary() {
    constexpr int kMostFrames = 128;
    void* frames[kMostFrames];
    int const depth = backtrace(frames, kMostFrames);
    int at = 0;
    while (at < depth && codeAt(reinterpret_cast<uintptr_t>(frames[at]) - 1) == Code::AllocatorHook) {
        ++at;
    }
    if (at < depth) {
        auto const returnAddress = reinterpret_cast<uintptr_t>(frames[at]);
        Code const caller = codeAt(returnAddress - 1);
        if (caller == Code::Simulator) {
            return false;
        }
        if (caller == Code::Library || caller == Code::SharedFromExecutable) {
            uintptr_t const callee = directCallee(returnAddress);
            if (callee == 0) {
                return false;  // an indirect call's callee freed it; whose is unknown
            }
            Code const freer = codeAt(callee);
            if (freer == Code::Simulator) {
                return false;
            }
            if (freer == Code::Library || caller == Code::Library) {
                return true;
            }
        }
        ++at;  // the runtime, or shared code, freed it for whoever called it
    }
    for (; at < depth; ++at) {
        switch (codeAt(reinterpret_cast<uintptr_t>(frames[at]) - 1)) {
            case Code::Library:
                return true;
            case Code::Simulator:
                return false;
            default:
                break;
        }
    }
    return false;
}

template <class Item>
void growFor(Item*& items, size_t& capacity, size_t needed) {
    if (needed <= capacity) {
        return;
    }
    size_t const grown = std::max(needed, capacity * 2 + 64);
    // The old copy is zeroed before it goes, as the new one is.
    auto* const moved = static_cast<Item*>(std::malloc(grown * sizeof(Item)));
    if (moved == nullptr) {
        std::abort();
    }
    if (items != nullptr) {
        memcpy(moved, items, capacity * sizeof(Item));
        explicit_bzero(items, capacity * sizeof(Item));
        std::free(items);
    }
    items = moved;
    capacity = grown;
}

}  // namespace

namespace allocations {

// The linker's bounds of the code that carries VELMORA_ALLOCATOR_HOOK.
extern "C" char const __start_velmora_allocator_hook[];
extern "C" char const __stop_velmora_allocator_hook[];

bool isAllocatorHook(void const* code) {
    auto const* const address = static_cast<char const*>(code);
    return address >= __start_velmora_allocator_hook && address < __stop_velmora_allocator_hook;
}

}  // namespace allocations

FreedBlocks::FreedBlocks(Whose whose) : whose_(whose) {
    if (g_executable.count == 0) {
        dl_iterate_phdr(noteCodeRanges, nullptr);
        void* warmUp[1];
        backtrace(warmUp, 1);  // its first call loads the unwinder, which allocates
    }
}

FreedBlocks::~FreedBlocks() {
    if (bytes_ != nullptr) {
        explicit_bzero(bytes_, byteCapacity_);
    }
    std::free(bytes_);
    std::free(blocks_);
}

void FreedBlocks::record(int step, std::function<void()> const& call) {
    struct Recording {
        explicit Recording(FreedBlocks* blocks) {
            t_recording = blocks;
            allocations::observeFrees(&FreedBlocks::keep);
        }
        Recording(Recording const&) = delete;
        Recording& operator=(Recording const&) = delete;
        ~Recording() {
            allocations::observeFrees(nullptr);
            t_recording = nullptr;
        }
    };
    step_ = step;
    Recording const recording(this);
    call();
}

VELMORA_ALLOCATOR_HOOK void FreedBlocks::keep(void const* block, size_t size) {
    FreedBlocks* const blocks = t_recording;
    if (blocks != nullptr && (blocks->whose_ == Whose::Anyone || freedByLibrary())) {
        blocks->append(block, size);
    }
}

void FreedBlocks::append(void const* block, size_t size) {
    growFor(bytes_, byteCapacity_, byteCount_ + size);
    growFor(blocks_, blockCapacity_, blockCount_ + 1);
    memcpy(bytes_ + byteCount_, block, size);
    blocks_[blockCount_++] = Block{step_, byteCount_, size};
    byteCount_ += size;
}

size_t FreedBlocks::blocksRecorded(int step) const {
    return static_cast<size_t>(
        std::count_if(blocks_, blocks_ + blockCount_, [step](Block const& block) { return block.step == step; }));
}

size_t FreedBlocks::blocksHoldingAnyOf(int step, std::vector<std::string> const& secrets) const {
    return static_cast<size_t>(std::count_if(blocks_, blocks_ + blockCount_, [&](Block const& block) {
        std::string_view const bytes(reinterpret_cast<char const*>(bytes_) + block.offset, block.size);
        return block.step == step && std::any_of(secrets.begin(), secrets.end(), [bytes](std::string const& secret) {
                   return !secret.empty() && bytes.find(secret) != std::string_view::npos;
               });
    }));
}

}  // namespace velmora_faults
