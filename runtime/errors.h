// The errors of the program: every failure is raised as an Error with a
// kind and a message, and caught only where window messages are dispatched.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace flinear {

enum class ErrorKind {
    ArithmeticOverflow,  // "Floating point overflow"
    DivisionByZero,      // "Division by zero"
    InvalidOperation,    // "Invalid floating point operation"
    Underflow,           // "Floating point underflow"
    Abort,               // silent: ends a command without a message
    Conversion,          // a text that is not a number; message from numtext
    Form,                // a window class without its form description
};

// The fixed message of a kind; empty for the kinds whose message varies.
std::string_view standard_message(ErrorKind kind) noexcept;

class Error : public std::exception {
public:
    explicit Error(ErrorKind kind);  // with the kind's standard message
    Error(ErrorKind kind, std::string message);

    ErrorKind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    ErrorKind kind_;
    std::string message_;
};

}  // namespace flinear
