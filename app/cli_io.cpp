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

// The lengths that the conversion tells apart, up to the 255 bytes of a
// number, stay apart: from the first occurrence of a byte value on, the
// run keeps run_kept - 1 more bytes.
static_assert(BoundedLine::run_kept - 1 > 255);
// A run keeps at most run_kept bytes from its beginning and from the first
// occurrence of each of the 33 values: a full text, less a run before and
// after its middle, still holds more than 255 bytes there.
static_assert(BoundedLine::text_kept > 2 * 33 * BoundedLine::run_kept + 255);

void BoundedLine::append(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (text_full_) {
            if (after_first_tab_) return;  // nothing of the rest is kept
            i = piece.find('\t', i);      // nothing up to the first tab is kept
            if (i == std::string_view::npos) return;
        }
        const char byte = piece[i];
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '\t' && !after_first_tab_) {
            after_first_tab_ = true;
            end_run();
            kept_.push_back(byte);
            text_begin_ = kept_.size();
            text_full_ = false;
        } else if (value <= 32) {
            const std::uint64_t bit = std::uint64_t{1} << value;
            if ((run_bytes_seen_ & bit) == 0) {
                run_bytes_seen_ |= bit;
                since_mark_ = 0;
            }
            if (since_mark_ < run_kept) keep(byte);
            ++since_mark_;
        } else {
            end_run();
            keep(byte);
        }
    }
}

void BoundedLine::keep(char byte) {
    kept_.push_back(byte);
    if (kept_.size() - text_begin_ > text_kept) text_full_ = true;
}

void BoundedLine::clear() {
    kept_.clear();
    run_bytes_seen_ = 0;
    since_mark_ = 0;
    after_first_tab_ = false;
    text_begin_ = 0;
    text_full_ = false;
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
