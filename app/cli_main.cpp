// flinear-cli on POSIX systems: the arguments are bytes, taken as they are.
#include "cli.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return flinear::cli::run(arguments);
}
