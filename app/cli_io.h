// Standard input and output of flinear-cli, with every transfer checked.
//
// A failed read is not the end of the input, and a failed write is not a
// job done: both throw StreamError, which names the stream and carries the
// system's reason, so that the tool can say so and exit with a status of
// its own instead of leaving a truncated result behind as if it were whole.
//
//     LineOutput out;
//     for_each_input_line([&](std::string_view line) { out.line(line); });
//     out.flush();
//     finish_standard_output();   // the last flush and the close, checked
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace flinear::cli {

class StreamError {
public:
    enum class Stream { StandardInput, StandardOutput };

    StreamError(Stream stream, int error_number) noexcept : stream_(stream), error_number_(error_number) {}

    Stream stream() const noexcept { return stream_; }
    // "write error on standard output: No space left on device"
    std::string message() const;

private:
    Stream stream_;
    int error_number_;
};

// Writes `text` to standard output; throws StreamError when it fails.
void write_standard_output(std::string_view text);

// Flushes and closes standard output; throws StreamError when either fails,
// which is where a failing device reports what it could not take. Nothing
// may be written to standard output afterwards.
void finish_standard_output();

// Lines of output, collected and written to standard output in blocks.
class LineOutput {
public:
    static constexpr std::size_t block_size = 1 << 16;

    LineOutput() { buffer_.reserve(block_size); }
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    void line(std::string_view text);
    // "error: " and the message.
    void error_line(std::string_view message);
    // Writes what is collected. The owner calls it at the end, and before it
    // reports a failed read, so that the results of the lines before it
    // are kept.
    void flush();

private:
    std::string buffer_;
};

// Reads the next bytes of standard input into `into`; 0 at the end of the
// input. Throws StreamError when reading fails, once the bytes read before
// the failure have been handed out.
std::size_t read_standard_input(std::vector<char>& into);

// Calls `handle` with each line of standard input: the bytes between two
// newlines, and the bytes after the last newline if there are any. A read
// that fails throws once the complete lines before it have been handled.
template <typename Handler>
void for_each_input_line(Handler&& handle) {
    std::vector<char> chunk(1 << 16);
    std::string pending;
    for (std::size_t got; (got = read_standard_input(chunk)) > 0;) {
        std::string_view data(chunk.data(), got);
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            if (pending.empty()) {
                handle(data.substr(0, newline));
            } else {
                pending.append(data.substr(0, newline));
                handle(std::string_view(pending));
                pending.clear();
            }
            data.remove_prefix(newline + 1);
        }
        pending.append(data);
    }
    if (!pending.empty()) handle(std::string_view(pending));
}

}  // namespace flinear::cli
