#include "cli_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// In the child: makes `fd` the standard stream `target`.
void redirect(int fd, int target) {
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    close(fd);
}

// What starts flinear-cli: the program itself, or, where it is built for
// another processor, the emulator that runs it (which this program, run in
// the same emulator, starts as a program of this machine).
constexpr const char* cli_command[] = {
#ifdef FLINEAR_CLI_EMULATOR
    FLINEAR_CLI_EMULATOR,
#endif
    FLINEAR_CLI_PATH};

// GNU time, which reports the most memory that the program it starts had.
// A program's own count of it would not do here: it keeps what the process
// had before exec, and a child of this process starts as a copy of it.
constexpr const char gnu_time[] = "/usr/bin/time";

// In the child: runs flinear-cli with `args`, as a script would, or under
// GNU time with `prefix` its command line.
[[noreturn]] void exec_cli(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
    std::vector<char*> argv;
    for (auto& part : prefix) argv.push_back(part.data());
    for (const char* part : cli_command) argv.push_back(const_cast<char*>(part));
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", "C", 1);
    std::signal(SIGPIPE, SIG_DFL);
    execv(argv.front(), argv.data());
    _exit(127);
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A folder of its own for a run's files, removed with them.
class RunFolder {
public:
    RunFolder() {
        if (!mkdtemp(path_)) throw std::runtime_error(std::string("mkdtemp failed: ") + std::strerror(errno));
    }
    ~RunFolder() {
        for (const char* name : {"in", "out", "err", "memory"}) std::remove(file(name).c_str());
        rmdir(path_);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    std::string path() const { return path_; }
    std::string file(const char* name) const { return std::string(path_) + "/" + name; }

private:
    char path_[30] = "/tmp/flinear-cli-test-XXXXXX";
};

}  // namespace

bool cli_streams_available(CliStreams) { return true; }

CliRun run_cli(const std::vector<std::string>& args, const std::string& input, CliStreams streams) {
    char directory[] = "/tmp/flinear-cli-test-XXXXXX";
    if (!mkdtemp(directory)) throw std::runtime_error("mkdtemp failed");
    const std::string base = directory;
    const std::string in = base + "/in", out = base + "/out", err = base + "/err";
    std::ofstream(in, std::ios::binary) << input;

    int reader_gone[2] = {-1, -1};
    if (streams == CliStreams::OutputReaderGone) {
        if (pipe(reader_gone) != 0) throw std::runtime_error("pipe failed");
        close(reader_gone[0]);
    }
    const pid_t child = fork();
    if (child == 0) {
        redirect(streams == CliStreams::InputDirectory ? open(base.c_str(), O_RDONLY | O_DIRECTORY)
                                                       : open(in.c_str(), O_RDONLY),
                 0);
        switch (streams) {
        case CliStreams::OutputFull: redirect(open("/dev/full", O_WRONLY), 1); break;
        case CliStreams::OutputReaderGone: redirect(reader_gone[1], 1); break;
        default: redirect(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1); break;
        }
        redirect(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        exec_cli(args);
    }
    if (reader_gone[1] >= 0) close(reader_gone[1]);
    const int status = wait_for(child);
    CliRun result{status, slurp(out), slurp(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(directory);
    return result;
}

StreamedCliRun run_cli_streamed(const std::vector<std::string>& args, const std::vector<InputPiece>& input) {
    const RunFolder folder;
    if (access(gnu_time, X_OK) != 0)
        throw std::runtime_error(std::string(gnu_time) + " cannot be run (" + std::strerror(errno) +
                                 "): it comes with the package time, which tools/setup installs");
    int to_child[2];
    if (pipe(to_child) != 0) throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child == 0) {
        close(to_child[1]);
        redirect(to_child[0], 0);
        redirect(open(folder.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        redirect(open(folder.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        exec_cli(args, {gnu_time, "--format=%M", "--output=" + folder.file("memory")});
    }
    close(to_child[0]);
    // A program that ends before it has read everything leaves a pipe
    // without a reader: the writes fail with EPIPE, instead of a signal
    // that would end this process.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    bool reader_gone = false;
    for (const InputPiece& piece : input) {
        for (std::size_t i = 0; i < piece.count && !reader_gone; ++i) {
            std::string_view unsent = piece.text;
            while (!unsent.empty()) {
                const ssize_t sent = write(to_child[1], unsent.data(), unsent.size());
                if (sent < 0 && errno == EINTR) continue;
                if (sent < 0 && errno == EPIPE) {
                    reader_gone = true;
                    break;
                }
                if (sent < 0) throw std::runtime_error(std::string("writing the input failed: ") + std::strerror(errno));
                unsent.remove_prefix(static_cast<std::size_t>(sent));
            }
        }
    }
    close(to_child[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    const int status = wait_for(child);
    // Kilobytes, on the last line.
    const std::string memory = slurp(folder.file("memory"));
    const std::size_t last_line = memory.find_last_of('\n', memory.size() >= 2 ? memory.size() - 2 : 0);
    const std::string kilobytes = memory.substr(last_line == std::string::npos ? 0 : last_line + 1);
    char* end = nullptr;
    const unsigned long long count = std::strtoull(kilobytes.c_str(), &end, 10);
    if (end == kilobytes.c_str() || (*end != '\n' && *end != '\0'))
        throw std::runtime_error(std::string(gnu_time) + " reported no memory: " + memory);
    return {{status, slurp(folder.file("out")), slurp(folder.file("err"))}, static_cast<std::size_t>(count) * 1024};
}

int signal_running_cli(const std::vector<std::string>& args, const std::string& input, int signal_number) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(to_child[1]);
        close(from_child[0]);
        redirect(to_child[0], 0);
        redirect(from_child[1], 1);
        // The signal's default action dumps core: none is left behind.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        exec_cli(args);
    }
    close(to_child[0]);
    close(from_child[1]);
    // Input and output travel at once, or a program that reads and writes in
    // blocks larger than a pipe holds would wait for this process and this
    // process for it.
    fcntl(to_child[1], F_SETFL, fcntl(to_child[1], F_GETFL) | O_NONBLOCK);
    std::string_view unsent = input;
    for (;;) {
        pollfd streams[2] = {{from_child[0], POLLIN, 0}, {to_child[1], POLLOUT, 0}};
        const nfds_t watched = to_child[1] >= 0 && !unsent.empty() ? 2 : 1;
        if (poll(streams, watched, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (watched == 2 && streams[1].revents != 0) {
            const ssize_t sent = write(to_child[1], unsent.data(), unsent.size());
            if (sent > 0) unsent.remove_prefix(static_cast<std::size_t>(sent));
            if (sent < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("writing the input failed");
        }
        if (streams[0].revents != 0) {
            char block[4096];
            const ssize_t got = read(from_child[0], block, sizeof block);
            if (got == 0) break;
            if (got < 0 && errno != EINTR) throw std::runtime_error("reading the output failed");
            if (got > 0 && to_child[1] >= 0) {
                // The program has started its work: its first results are out.
                kill(child, signal_number);
                // A program that went on would now end normally.
                close(to_child[1]);
                to_child[1] = -1;
            }
        }
    }
    if (to_child[1] >= 0) close(to_child[1]);
    close(from_child[0]);
    return wait_for(child);
}
