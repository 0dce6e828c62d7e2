/*
 * Supplies error messages from string literals, so a returned view stays valid; the constructor
 * that takes only a kind copies it into the Error.
 */
#include "errors.h"

#include <utility>

namespace flinear {

std::string_view standard_message(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::ArithmeticOverflow: return "Floating point overflow";
    case ErrorKind::DivisionByZero: return "Division by zero";
    case ErrorKind::InvalidOperation: return "Invalid floating point operation";
    case ErrorKind::Underflow: return "Floating point underflow";
    // An Error built from one of these kinds alone has an empty message.
    case ErrorKind::Abort:
    case ErrorKind::Conversion:
    case ErrorKind::Form: break;
    }
    return {};
}

Error::Error(ErrorKind kind) : Error(kind, std::string(standard_message(kind))) {}

Error::Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

}  // namespace flinear
