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
#include <cstdint>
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

// One line of standard input, taken in pieces and kept in bounded memory
// however long it is: a line too long to be a number, or blanks by the
// million around one, answer as they would whole.
//
// What is kept is the line itself, except in runs of the bytes 0..32 (the
// blanks and control bytes that the coefficient conversion trims) and past
// a limit. The conversion sees of such a run only which bytes it holds,
// where the first of each stands, and how long the run and its parts
// between those are, up to the 255 bytes that a number may have. So a run
// keeps its first `run_kept` bytes, and the first `run_kept` from the first
// occurrence of each byte value on: every one of those lengths stays
// exact up to `run_kept` - 1, and a longer one keeps at least that many
// bytes. The first tab of
// the line, which divides a line of `solve` into its two texts, ends a
// run and is kept, so that each text keeps its own runs. A text (the part
// before the first tab, or after it) that keeps more than `text_kept`
// bytes has more than 255 between its first and last byte above 32 even
// with its outer runs at their longest, so it is no number, nor 8 hex
// digits: what follows of it is dropped. The first `run_kept` bytes of a
// text are always kept, so the part that messages quote is the line's own.
class BoundedLine {
public:
    static constexpr std::size_t run_kept = 320;
    static constexpr std::size_t text_kept = 1 << 15;

    // Whether a line of this length is kept as it is.
    static constexpr bool kept_whole(std::size_t length) { return length <= run_kept; }

    void append(std::string_view piece);
    std::string_view text() const { return kept_; }
    bool empty() const { return kept_.empty(); }
    void clear();

private:
    void keep(char byte);
    void end_run() { run_bytes_seen_ = 0; }

    std::string kept_;
    std::uint64_t run_bytes_seen_ = 0;  // a bit for each byte value 0..32 in the current run
    std::size_t since_mark_ = 0;        // bytes of the run since the first occurrence of a value
    bool after_first_tab_ = false;
    std::size_t text_begin_ = 0;  // where the text that is being read begins in kept_
    bool text_full_ = false;
};

// Calls `handle` with each line of standard input: the bytes between two
// newlines, and the bytes after the last newline if there are any, or for
// a long line what BoundedLine keeps of it. A read that fails throws once
// the complete lines before it have been handled.
template <typename Handler>
void for_each_input_line(Handler&& handle) {
    std::vector<char> chunk(1 << 16);
    BoundedLine pending;
    for (std::size_t got; (got = read_standard_input(chunk)) > 0;) {
        std::string_view data(chunk.data(), got);
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            const std::string_view line = data.substr(0, newline);
            if (pending.empty() && BoundedLine::kept_whole(line.size())) {
                handle(line);
            } else {
                pending.append(line);
                handle(pending.text());
                pending.clear();
            }
            data.remove_prefix(newline + 1);
        }
        pending.append(data);
    }
    if (!pending.empty()) handle(pending.text());
}

}  // namespace flinear::cli
