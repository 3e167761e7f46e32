#include "Display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

// How long Xvfb may take to name its display.
constexpr std::chrono::seconds kStartTime(15);

pid_t StartXvfb(const Pipe& displayFd) {
    FileActions actions;
    actions.Close(displayFd.read.Get());
    return Spawn({"Xvfb", "-displayfd", std::to_string(displayFd.write.Get()), "-nolisten", "tcp",
                  "-screen", "0", "1280x1024x24"},
                 &actions);
}

// The display number Xvfb writes, a line of digits; throws when it ends
// without one or takes too long.
std::string ReadDisplayNumber(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTime;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw std::runtime_error("cannot wait for Xvfb");
        if (ready == 0) throw std::runtime_error("Xvfb named no display within 15 s");
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("Xvfb did not start");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    text.resize(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb named no display: " + text);
    return text;
}

}  // namespace

VirtualDisplay::VirtualDisplay() : server_(StartXvfb(displayFd_)) {
    // Xvfb holds the only other copy of the end it writes to: should it
    // exit, the read sees the end of the pipe.
    displayFd_.write.Close();
    name_ = ":" + ReadDisplayNumber(displayFd_.read.Get());
    displayFd_.read.Close();
}

ChildPlatform::ChildPlatform(bool offscreen) {
    if (!offscreen) {
        display_.emplace();
        setenv("DISPLAY", display_->Name().c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", Name().c_str(), 1);
}

}  // namespace bench
