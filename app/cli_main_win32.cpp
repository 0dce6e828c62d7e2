// flinear-cli on Windows. Standard input and output are bytes, as on POSIX
// systems: no carriage returns added or taken away. The arguments arrive in
// UTF-16 and are handed on in UTF-8, as an edit field gives its text.
#include "cli.h"
#include "cli_io.h"
#include "runtime/utf16.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <io.h>

int wmain(int argc, wchar_t** wide_argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Fully buffered in blocks of the line output's size: without a buffer
    // of its own, a C runtime may write what does not fill one byte by byte.
    std::setvbuf(stdout, nullptr, _IOFBF, flinear::cli::LineOutput::block_size);
    std::vector<std::string> utf8_arguments;
    for (int i = 1; i < argc; ++i) utf8_arguments.push_back(flinear::to_utf8(wide_argv[i]));
    const std::vector<std::string_view> arguments(utf8_arguments.begin(), utf8_arguments.end());
    return flinear::cli::run(arguments);
}
