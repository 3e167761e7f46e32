/*
 * Starts child processes, reads back their output and reaps them. RunCommand and RunForOutput
 * start a child through Spawn and wait for it themselves; whoever calls Spawn directly has to reap
 * the pid, as OwnedProcess does in Stop.
 */
#include "Process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {

namespace {

// The wait status of the process, once it has ended.
int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether the process ended within the time; it is reaped if so.
bool EndsWithin(pid_t pid, std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        // A waitpid error other than EINTR, such as ECHILD for a child already reaped, also counts
        // as ended, so that Stop sends no SIGKILL to that pid.
        if (got == pid || (got < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

void Fd::Reset(int fd) noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

Pipe::Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    read.Reset(fds[0]);
    write.Reset(fds[1]);
}

FileActions::FileActions() {
    if (posix_spawn_file_actions_init(&actions_) != 0)
        throw std::runtime_error("no spawn file actions");
}

FileActions::~FileActions() { posix_spawn_file_actions_destroy(&actions_); }

void FileActions::Dup2(int fd, int onto) { posix_spawn_file_actions_adddup2(&actions_, fd, onto); }

void FileActions::Close(int fd) { posix_spawn_file_actions_addclose(&actions_, fd); }

pid_t Spawn(const std::vector<std::string>& command, const FileActions* actions) {
    std::vector<char*> args;
    for (const auto& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], actions ? actions->Get() : nullptr, nullptr, args.data(),
                     environ) != 0) {
        throw std::runtime_error("cannot run " + command[0]);
    }
    return pid;
}

void RunCommand(const std::vector<std::string>& command) {
    const int status = Wait(Spawn(command));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed");
}

Output RunForOutput(const std::vector<std::string>& command) {
    Pipe out;
    FileActions actions;
    actions.Dup2(out.write.Get(), STDOUT_FILENO);
    actions.Close(out.read.Get());
    // File actions run in the order they were added, so this close has to follow the Dup2 that
    // copies the write end.
    actions.Close(out.write.Get());
    const pid_t pid = Spawn(command, &actions);
    // The read below returns 0 only once every copy of the write end is closed; with the parent's
    // own still open the loop would never end.
    out.write.Close();
    Output output;
    char buffer[4096];
    for (ssize_t got; (got = read(out.read.Get(), buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            output.text.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    // Waited for only after the output is drained: a child blocked on a full pipe would never
    // exit.
    output.status = Wait(pid);
    return output;
}

void OwnedProcess::Stop() noexcept {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!EndsWithin(pid_, grace_)) {
        kill(pid_, SIGKILL);
        Wait(pid_);
    }
    // A second Stop, such as the destructor's after an explicit call, then returns at once instead
    // of signalling a pid that may be in use again.
    pid_ = -1;
}

}  // namespace bench
