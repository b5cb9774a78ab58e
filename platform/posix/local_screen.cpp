// The controlling terminal on POSIX: /dev/tty in raw mode, restored on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/posix/local_screen_input.h"
#include "platform/posix/terminal_type.h"
#include "platform/internal/ansi_renderer.h"
#include "platform/internal/local_screen.h"
#include "platform/internal/test_state.h"

namespace platform::local_screen {

namespace terminal = posix::terminal;

namespace {

using ansi::KeepShown;
using ansi::Render;
using ansi::Renderer;
using ansi::RestoreSequence;

// The live terminal. Plain data, so signal handlers may read it.
struct Live {
    int fd = -1;
    bool canPlaceCursor = false;
    bool raw = false;
    termios saved{};
    Renderer renderer;
    int askedColumns = 0;  // the size the last request to grow was shown for
    int askedRows = 0;
};
Live live;
volatile std::sig_atomic_t resized = 0;

void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(live.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Async-signal-safe: only write and tcsetattr.
void LeaveRawMode() {
    if (!live.raw) return;
    const std::string_view restoring = RestoreSequence();
    ssize_t ignored = ::write(live.fd, restoring.data(), restoring.size());
    (void)ignored;
    ::tcsetattr(live.fd, TCSAFLUSH, &live.saved);
    live.raw = false;
}

void OnEndingSignal(int sig) {
    LeaveRawMode();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void OnResize(int) { resized = 1; }

void InstallHandlers() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, OnEndingSignal);
    struct sigaction action{};
    action.sa_handler = OnResize;  // no SA_RESTART: a waiting read wakes to repaint
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

void ReadSize() {
    winsize size{};
    bool known = ::ioctl(live.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    live.renderer.columns = known ? size.ws_col : ScreenColumns;
    live.renderer.rows = known ? size.ws_row : ScreenRows;
}

// Keys arrive byte by byte without echo; Ctrl-C still interrupts, while Ctrl-Z, Ctrl-S and
// Ctrl-Q are ordinary keys as they are on the PC.
void EnterRawMode() {
    if (live.raw) return;
    termios mode = live.saved;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(live.fd, TCSAFLUSH, &mode) == 0) live.raw = true;
}

bool Drawable() { return Open() && live.canPlaceCursor; }

// Instead of a screen with rows and columns cut off, the operator is asked for a larger
// terminal; the screen is drawn whole once it is (the shadow stays invalid until then).
void AskToGrow() {
    Renderer& r = live.renderer;
    r.shadowValid = false;
    if (live.askedColumns == r.columns && live.askedRows == r.rows) return;
    live.askedColumns = r.columns;
    live.askedRows = r.rows;
    EnterRawMode();
    WriteAll("\x1b[0m\x1b[H\x1b[2JPlease make this terminal at least 80x25 (it is " + std::to_string(r.columns) +
             "x" + std::to_string(r.rows) + ").");
}

}  // namespace

bool OpenFirst() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::tcgetattr(fd, &live.saved) != 0) {
        ::close(fd);
        return false;
    }
    live.fd = fd;
    live.canPlaceCursor = terminal::CanPlaceCursor(std::getenv("TERM"));
    InstallHandlers();
    return true;
}

void Claim() { Open(); }

Attachment Attached() {
    if (!Open()) return Attachment::None;
    return live.canPlaceCursor ? Attachment::Screen : Attachment::CannotPlaceCursor;
}

bool Available() { return Drawable(); }

void Draw(const Frame& frame) {
    if (!Drawable()) return;
    Renderer& r = live.renderer;
    if (resized != 0) {
        resized = 0;
        if (!r.keepShown) r.shadowValid = false;
    }
    if (!r.shadowValid) ReadSize();
    if (TooSmallToDraw(r.columns, r.rows)) {
        AskToGrow();
        return;
    }
    live.askedColumns = live.askedRows = 0;
    std::string out;
    Render(r, frame, out);
    if (out.empty()) return;
    EnterRawMode();
    WriteAll(out);
}

void Bell() {
    if (Drawable()) WriteAll("\a");
}

void RequestRepaint() {
    live.renderer.shadowValid = false;
    live.renderer.keepShown = false;
}

void Release() {
    LeaveRawMode();
    KeepShown(live.renderer);
}

void KeepWhatIsShown() { KeepShown(live.renderer); }

void WaitForResize() {
    if (resized != 0) return;
    ::poll(nullptr, 0, 500);  // a resize interrupts it
}

void Restore() { LeaveRawMode(); }

int InputDescriptor() {
    if (!Open()) return -1;
    EnterRawMode();
    return live.fd;
}

bool WaitForInput(int milliseconds) {
    if (InputDescriptor() < 0) return false;
    pollfd p{live.fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) > 0;
}

void DiscardTypedKeys() {
    if (InputDescriptor() >= 0) (void)::tcflush(live.fd, TCIFLUSH);
}

}  // namespace platform::local_screen
