// A token, code or verifier the library carries. Every copy shares one
// buffer, wiped when the last holder lets go, so an SDK that copies the
// callback carrying it adds no second copy of the bytes, and no holder
// frees them unwiped.
#pragma once

#include <memory>
#include <string>

namespace velmora_discord {

class Secret {
public:
    Secret() = default;

    // Moves the bytes out of text and wipes what text held, inline buffer
    // included, on every path.
    static Secret taking(std::string& text);

    // The same bytes in a buffer of its own, wiped on its own: a holder that
    // must wipe its copy without wiping another's.
    Secret copy() const;

    // The bytes; an empty text for an empty secret.
    std::string const& text() const noexcept;
    bool empty() const noexcept { return !bytes_ || bytes_->text.empty(); }

    // Zeroes the bytes for every holder; the length stays.
    void wipe() const noexcept;

private:
    struct Bytes {
        Bytes() = default;
        Bytes(Bytes const&) = delete;
        Bytes& operator=(Bytes const&) = delete;
        ~Bytes();
        std::string text;
    };

    std::shared_ptr<Bytes> bytes_;
};

}  // namespace velmora_discord
