#pragma once

#include <jni.h>

namespace velmora_discord {

// Deletes a JNI local reference when the scope ends.
template <class Reference>
class LocalRef {
public:
    LocalRef(JNIEnv* env, Reference reference) noexcept : env_(env), reference_(reference) {}
    LocalRef(LocalRef const&) = delete;
    LocalRef& operator=(LocalRef const&) = delete;
    ~LocalRef() {
        if (reference_ != nullptr) {
            env_->DeleteLocalRef(reference_);
        }
    }

    Reference get() const noexcept { return reference_; }
    // Hands the reference to the caller, who then owns it.
    Reference release() noexcept {
        Reference const reference = reference_;
        reference_ = nullptr;
        return reference;
    }

private:
    JNIEnv* env_;
    Reference reference_;
};

}  // namespace velmora_discord
