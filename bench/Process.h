// Processes the bench starts: the sandbox script, the transfer children and
// the virtual X server.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// A file descriptor, closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    void Reset(int fd) noexcept;
    void Close() noexcept { Reset(-1); }

  private:
    int fd_;
};

// Both ends of a pipe; the child end is inherited by a spawned process.
struct Pipe {
    Pipe();
    Fd read, write;
};

// What a spawned process finds open: its own changes to what it inherits.
class FileActions {
  public:
    FileActions();
    ~FileActions();
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void Dup2(int fd, int onto);
    void Close(int fd);
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Starts the command (its first word a path, or a name looked up in PATH)
// with this process's environment; throws when it cannot.
pid_t Spawn(const std::vector<std::string>& command, const FileActions* actions = nullptr);

// Runs a command to its end, its output passed through; throws when it fails.
void RunCommand(const std::vector<std::string>& command);

struct Output {
    std::string text;  // what it wrote on standard output
    int status = 0;    // as waitpid gives it
};

// Runs a command to its end, its standard output read back.
Output RunForOutput(const std::vector<std::string>& command);

// A process that runs until this goes out of scope: then it is asked to end
// (SIGTERM), and killed if it has not ended within the grace time.
class OwnedProcess {
  public:
    explicit OwnedProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : pid_(pid), grace_(grace) {}
    ~OwnedProcess() { Stop(); }
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;

    void Stop() noexcept;

  private:
    pid_t pid_;
    std::chrono::milliseconds grace_;
};

}  // namespace bench
