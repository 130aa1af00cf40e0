#pragma once

#include <new>
#include <utility>

namespace velmora_discord {

// A value built at load and never destroyed: the process's exit handlers
// cannot free it under a thread that is still inside the library.
template <class Value>
class NoDestructor {
public:
    template <class... Arguments>
    explicit NoDestructor(Arguments&&... arguments) {
        new (storage_) Value(std::forward<Arguments>(arguments)...);
    }
    NoDestructor(NoDestructor const&) = delete;
    NoDestructor& operator=(NoDestructor const&) = delete;

    Value& operator*() noexcept { return *get(); }
    Value* operator->() noexcept { return get(); }

private:
    Value* get() noexcept { return std::launder(reinterpret_cast<Value*>(storage_)); }

    alignas(Value) unsigned char storage_[sizeof(Value)];
};

}  // namespace velmora_discord
