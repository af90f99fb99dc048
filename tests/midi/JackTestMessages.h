// Messages the JACK tests send and the answers they arm messages with, made
// without Qt (the ThreadSanitizer tree's tests use them too).
#pragma once
#include "midi/JackMidi.h"

#include <cstddef>
#include <string>

namespace jacktestmsg {

// A SysEx dump of `size` bytes, its data counting up from `from`.
inline std::string dump(std::size_t size, int from) {
    std::string m(size, '\0');
    m.front() = '\xF0';
    for (std::size_t i = 1; i + 1 < size; ++i) m[i] = static_cast<char>((from + i) % 0x80);
    m.back() = '\xF7';
    return m;
}

// An identity-reply-like answer on input port 1: F0 7E .. 06 02, any size.
inline JackMidi::Answer identityLikeAnswer() {
    JackMidi::Answer a;
    a.port = 1;
    a.count = 4;
    const std::size_t at[] = {0, 1, 3, 4};
    const unsigned char value[] = {0xF0, 0x7E, 0x06, 0x02};
    for (std::size_t i = 0; i < a.count; ++i) {
        a.at[i] = at[i];
        a.value[i] = value[i];
    }
    return a;
}

}  // namespace jacktestmsg
