#include "cli_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

CliRun run_cli(const std::vector<std::string>& args, const std::string& input) {
    char directory[] = "/tmp/flinear-cli-test-XXXXXX";
    if (!mkdtemp(directory)) throw std::runtime_error("mkdtemp failed");
    const std::string base = directory;
    const std::string in = base + "/in", out = base + "/out", err = base + "/err";
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> arguments = args;
    const pid_t child = fork();
    if (child == 0) {
        const int in_fd = open(in.c_str(), O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        std::vector<char*> argv{const_cast<char*>(FLINEAR_CLI_PATH)};
        for (auto& arg : arguments) argv.push_back(arg.data());
        argv.push_back(nullptr);
        setenv("LC_ALL", "C", 1);
        execv(FLINEAR_CLI_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CliRun result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(directory);
    return result;
}
