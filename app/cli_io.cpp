#include "cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <stdlib.h>
#include <winerror.h>
#endif

namespace flinear::cli {

namespace {

// Clears the reason of the last failed transfer, before the next one.
void clear_error_number() noexcept {
    errno = 0;
#if defined(_WIN32)
    _doserrno = 0;
#endif
}

// The system's reason for a failed transfer; a C library that reports the
// failure but sets no error number gets the general input/output error.
int last_error_number() noexcept {
#if defined(_WIN32)
    // Writing to a pipe whose reader has gone fails with ERROR_NO_DATA,
    // which the C runtime does not translate and reports as an invalid
    // argument: it is a broken pipe.
    if (_doserrno == ERROR_NO_DATA) return EPIPE;
#endif
    return errno != 0 ? errno : EIO;
}

[[noreturn]] void throw_write_error() {
    throw StreamError(StreamError::Stream::StandardOutput, last_error_number());
}

// The reason of a read that failed after it had delivered bytes, reported
// by the next read.
int deferred_read_error = 0;

}  // namespace

std::string StreamError::message() const {
    std::string text = stream_ == Stream::StandardInput ? "read error on standard input: "
                                                        : "write error on standard output: ";
    text.append(std::strerror(error_number_));
    return text;
}

void write_standard_output(std::string_view text) {
    clear_error_number();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) throw_write_error();
}

void finish_standard_output() {
    clear_error_number();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw_write_error();
    clear_error_number();
    if (std::fclose(stdout) != 0) throw_write_error();
}

void LineOutput::line(std::string_view text) {
    if (buffer_.size() + text.size() + 1 > block_size) flush();
    buffer_.append(text);
    buffer_.push_back('\n');
}

void LineOutput::error_line(std::string_view message) {
    buffer_.append("error: ");
    line(message);
}

void LineOutput::flush() {
    write_standard_output(buffer_);
    buffer_.clear();
}

std::size_t read_standard_input(std::vector<char>& into) {
    if (deferred_read_error != 0) throw StreamError(StreamError::Stream::StandardInput, deferred_read_error);
    clear_error_number();
    const std::size_t got = std::fread(into.data(), 1, into.size(), stdin);
    if (got < into.size() && std::ferror(stdin)) {
        const int error_number = last_error_number();
        if (got == 0) throw StreamError(StreamError::Stream::StandardInput, error_number);
        deferred_read_error = error_number;
    }
    return got;
}

}  // namespace flinear::cli
