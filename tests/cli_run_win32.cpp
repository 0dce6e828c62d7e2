#include "cli_run.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

std::wstring wide(const std::string& utf8) {
    // The conversion function treats a length of zero as an error, so an empty argument is
    // answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, and gives 0 for malformed UTF-8. The explicit size means no
    // terminator is counted: the two bytes of "é" give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) throw std::runtime_error("argument is not UTF-8: " + utf8);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, result.data(), length);
    return result;
}

// Appends `argument` to a command line so that the C runtime's parser gives
// it back unchanged: in quotes, with the backslashes before a quote (and
// before the closing quote) doubled and the quote itself escaped.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    line += L" \"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // For a\"b the one backslash before the quote becomes 2 * 1 + 1 = 3, giving "a\\\"b".
        // Backslashes before any other character are written as they were.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, other system calls as null.
        if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr)
            throw std::runtime_error("system error " + std::to_string(GetLastError()));
    }
    ~Handle() { CloseHandle(handle_); }
    // The source is left null, so the real handle is closed only once.
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// A file handle that the child inherits. Backup semantics let a directory
// be opened as well.
Handle inheritable_file(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The writing end of a pipe whose reading end is closed.
Handle pipe_without_reader() {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherit, 0))
        throw std::runtime_error("CreatePipe: system error " + std::to_string(GetLastError()));
    // The reading end is inheritable too: left open until the child starts, it would give the pipe
    // a reader again.
    CloseHandle(reader);
    return Handle(writer);
}

// A device that takes no data, where the system has one: Wine shows the
// POSIX host's /dev/full as drive Z:.
const wchar_t full_device[] = L"Z:\\dev\\full";

// A file that was never created, such as the output file when output leads elsewhere, reads as
// empty text.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

bool cli_streams_available(CliStreams streams) {
    if (streams != CliStreams::OutputFull) return true;
    const HANDLE device = CreateFileW(full_device, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) return false;
    CloseHandle(device);
    return true;
}

// The command line of flinear-cli with `args`, each quoted as the C
// runtime splits it.
std::wstring cli_command_line(const std::vector<std::string>& args) {
    std::wstring command_line;
    append_quoted(command_line, wide(FLINEAR_CLI_PATH));
    for (const auto& arg : args) append_quoted(command_line, wide(arg));
    command_line.erase(0, 1);  // the blank before the program's name
    return command_line;
}

// A started flinear-cli: its process and its first thread.
struct StartedCli {
    Handle process;
    Handle thread;
};

// Starts flinear-cli with `args` and the three standard handles given.
StartedCli start_cli(const std::vector<std::string>& args, HANDLE input, HANDLE output, HANDLE error) {
    const std::wstring program = wide(FLINEAR_CLI_PATH);
    std::wstring command_line = cli_command_line(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start " FLINEAR_CLI_PATH ": system error " + std::to_string(GetLastError()));
    return {Handle(process.hProcess), Handle(process.hThread)};
}

CliRun run_cli(const std::vector<std::string>& args, const std::string& input, CliStreams streams) {
    static std::atomic<unsigned> runs{0};
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("flinear-cli-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(runs++));
    std::filesystem::create_directories(directory);
    const auto in = directory / "in", out = directory / "out", err = directory / "err";
    std::ofstream(in, std::ios::binary) << input;

    DWORD status = 0;
    {
        const Handle in_file = inheritable_file(streams == CliStreams::InputDirectory ? directory : in,
                                                GENERIC_READ, OPEN_EXISTING);
        const Handle out_file = streams == CliStreams::OutputFull ? inheritable_file(full_device, GENERIC_WRITE, OPEN_EXISTING)
                              : streams == CliStreams::OutputReaderGone ? pipe_without_reader()
                                                                        : inheritable_file(out, GENERIC_WRITE, CREATE_ALWAYS);
        const Handle err_file = inheritable_file(err, GENERIC_WRITE, CREATE_ALWAYS);
        const StartedCli cli = start_cli(args, in_file.get(), out_file.get(), err_file.get());
        WaitForSingleObject(cli.process.get(), INFINITE);
        GetExitCodeProcess(cli.process.get(), &status);
    }
    CliRun result{static_cast<int>(status), slurp(out), slurp(err)};
    std::filesystem::remove_all(directory);
    return result;
}

StreamedCliRun run_cli_streamed(const std::vector<std::string>& args, const std::vector<InputPiece>& input) {
    static std::atomic<unsigned> runs{0};
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("flinear-cli-streamed-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(runs++));
    std::filesystem::create_directories(directory);
    const auto out = directory / "out", err = directory / "err";

    DWORD status = 0;
    std::size_t peak_memory = 0;
    {
        HANDLE reader = nullptr;
        HANDLE writer = nullptr;
        if (!CreatePipe(&reader, &writer, &inherit, 1 << 16))
            throw std::runtime_error("CreatePipe: system error " + std::to_string(GetLastError()));
        const Handle child_input(reader);
        std::optional<Handle> input_writer(std::in_place, writer);
        // Only the child's end is inherited: with the writing end in the
        // child as well, its input would never end.
        SetHandleInformation(input_writer->get(), HANDLE_FLAG_INHERIT, 0);
        const Handle out_file = inheritable_file(out, GENERIC_WRITE, CREATE_ALWAYS);
        const Handle err_file = inheritable_file(err, GENERIC_WRITE, CREATE_ALWAYS);
        const StartedCli cli = start_cli(args, child_input.get(), out_file.get(), err_file.get());
        // A program that ends before it has read everything leaves a pipe
        // without a reader, and the writes fail.
        bool reader_gone = false;
        for (const InputPiece& piece : input) {
            for (std::size_t i = 0; i < piece.count && !reader_gone; ++i) {
                const char* unsent = piece.text.data();
                std::size_t left = piece.text.size();
                while (left > 0) {
                    DWORD sent = 0;
                    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20));
                    if (!WriteFile(input_writer->get(), unsent, size, &sent, nullptr)) {
                        const DWORD error = GetLastError();
                        if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE)
                            throw std::runtime_error("writing the input: system error " + std::to_string(error));
                        reader_gone = true;
                        break;
                    }
                    unsent += sent;
                    left -= sent;
                }
            }
        }
        // What it had by the end of its input, should it end at once.
        PROCESS_MEMORY_COUNTERS at_end{};
        at_end.cb = sizeof at_end;
        if (GetProcessMemoryInfo(cli.process.get(), &at_end, sizeof at_end)) peak_memory = at_end.PeakWorkingSetSize;
        input_writer.reset();
        // The peak until the program ends: Wine counts it no more once the
        // process has gone.
        do {
            PROCESS_MEMORY_COUNTERS memory{};
            memory.cb = sizeof memory;
            if (GetProcessMemoryInfo(cli.process.get(), &memory, sizeof memory))
                peak_memory = std::max<std::size_t>(peak_memory, memory.PeakWorkingSetSize);
        } while (WaitForSingleObject(cli.process.get(), 1) == WAIT_TIMEOUT);
        GetExitCodeProcess(cli.process.get(), &status);
    }
    StreamedCliRun result{{static_cast<int>(status), slurp(out), slurp(err)}, peak_memory};
    std::filesystem::remove_all(directory);
    return result;
}
