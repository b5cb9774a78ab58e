// Keys from the controlling terminal: its bytes through the decoder, Escape told apart by
// its time-out, Ctrl-L and resizes answered with a repaint.
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/internal/backend.h"
#include "platform/internal/terminal_decoder.h"
#include "platform/posix/local_screen_input.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

namespace platform::backend {
namespace {

struct TerminalKeys {
    keyboard::Decoder decoder;
    std::deque<uint8_t> decoded;
};
TerminalKeys& Keys() {
    static TerminalKeys keys;
    return keys;
}

void DecodeInto(TerminalKeys& s, const uint8_t* bytes, std::size_t count) {
    keyboard::DecodeOutput out;
    for (std::size_t i = 0; i < count; ++i) keyboard::DecodeByte(s.decoder, bytes[i], out);
    if (count == 0) keyboard::DecodeTimeout(s.decoder, out);
    s.decoded.insert(s.decoded.end(), out.codes.begin(), out.codes.end());
    if (out.repaint) {
        local_screen::RequestRepaint();
        screen::Present();
    }
}

}  // namespace

bool LocalKeyPending() { return !Keys().decoded.empty(); }

uint8_t ReadLocalKey() {
    TerminalKeys& s = Keys();
    int fd = local_screen::InputDescriptor();
    screen::Present();
    while (s.decoded.empty()) {
        // Keys typed while the screen cannot be seen are thrown away: the operator could not
        // see what they would answer.
        if (local_screen::AwaitingResize()) {
            local_screen::WaitForResize();
            local_screen::DiscardTypedKeys();
            s.decoder = keyboard::Decoder{};
            screen::Present();
            continue;
        }
        bool partial = !s.decoder.pending.empty();
        if (!local_screen::WaitForInput(partial ? keyboard::EscapeTimeoutMilliseconds : -1)) {
            if (partial) DecodeInto(s, nullptr, 0);
            screen::Present();  // woken by a resize, or the time-out: draw what changed
            continue;
        }
        uint8_t bytes[64];
        ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) keyboard::EndForWantOfKeys("keyboard closed");
        DecodeInto(s, bytes, static_cast<std::size_t>(n));
    }
    uint8_t code = s.decoded.front();
    s.decoded.pop_front();
    return code;
}

}  // namespace platform::backend
