// Every table entry starts as a stub of the entry's own type that fails the
// test with the entry's name, so a call the fake does not model is told
// plainly instead of crashing.
#include <string>

#include "jni_table_entries.h"
#include "jvm_state.h"

namespace velmora_fake_jni {
namespace {

constexpr size_t kTableEntries = 0
#define VELMORA_COUNT_ENTRY(name) +1
    VELMORA_JNI_TABLE_ENTRIES(VELMORA_COUNT_ENTRY)
#undef VELMORA_COUNT_ENTRY
    ;
constexpr size_t kReservedEntries = 4;
static_assert(sizeof(JNINativeInterface_) == (kReservedEntries + kTableEntries) * sizeof(void*),
              "jni.h's function table differs from jni_table_entries.h");

void reportUnimplemented(char const* name) {
    reportMisuse(std::string(name) + " is not implemented by the fake JNIEnv");
}

template <class Name, class Entry>
struct Unimplemented;

template <class Name, class Result, class... Args>
struct Unimplemented<Name, Result(JNICALL*)(Args...)> {
    static Result JNICALL entry(Args...) {
        reportUnimplemented(Name::text());
        return Result();
    }
};

template <class Name, class Result, class... Args>
struct Unimplemented<Name, Result(JNICALL*)(Args..., ...)> {
    static Result JNICALL entry(Args..., ...) {
        reportUnimplemented(Name::text());
        return Result();
    }
};

}  // namespace

// MinGW's va_list is a pointer type with an attribute that a template
// argument drops: the entries taking one are typed alike all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
void installUnimplementedEntries(JNINativeInterface_& table) {
#define VELMORA_UNIMPLEMENTED_ENTRY(name)                               \
    {                                                                   \
        struct Name {                                                   \
            static char const* text() { return #name; }                 \
        };                                                              \
        table.name = &Unimplemented<Name, decltype(table.name)>::entry; \
    }
    VELMORA_JNI_TABLE_ENTRIES(VELMORA_UNIMPLEMENTED_ENTRY)
#undef VELMORA_UNIMPLEMENTED_ENTRY
}
#pragma GCC diagnostic pop

}  // namespace velmora_fake_jni
