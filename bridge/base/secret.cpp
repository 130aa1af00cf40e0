#include "bridge/base/secret.h"

#include "bridge/base/no_destructor.h"
#include "bridge/base/wipe.h"

namespace velmora_discord {

Secret::Bytes::~Bytes() { velmora_discord::wipe(text); }

Secret Secret::taking(std::string& text) {
    WipeOnExit const wipeSource(text);  // also when the allocation fails
    Secret secret;
    secret.bytes_ = std::make_shared<Bytes>();
    secret.bytes_->text = std::move(text);
    return secret;
}

Secret Secret::copy() const {
    if (!bytes_) {
        return Secret();
    }
    Secret copied;
    copied.bytes_ = std::make_shared<Bytes>();
    copied.bytes_->text = bytes_->text;
    return copied;
}

std::string const& Secret::text() const noexcept {
    // Built in place: the first call allocates nothing, so nothing can throw.
    static NoDestructor<std::string const> none;
    return bytes_ ? bytes_->text : *none;
}

void Secret::wipe() const noexcept {
    if (bytes_) {
        velmora_discord::wipe(bytes_->text);
    }
}

}  // namespace velmora_discord
