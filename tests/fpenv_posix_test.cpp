// How the POSIX fault conversion reads the codes of SIGFPE.
#include "runtime/fpenv_posix.h"

#include <gtest/gtest.h>

#include <csignal>

namespace flinear::fpenv {
namespace {

TEST(FaultFromSignalCode, TakesTheFloatingPointAndIntegerDivisionCodes) {
    const struct {
        int code;
        std::optional<Fault> fault;
    } cases[] = {
        {FPE_FLTDIV, Fault::DivisionByZero},
        {FPE_INTDIV, Fault::IntegerDivisionByZero},
        {FPE_FLTOVF, Fault::Overflow},
        {FPE_FLTUND, Fault::Underflow},
        {FPE_FLTINV, Fault::InvalidOperation},
        {FPE_FLTRES, Fault::InexactResult},
        {FPE_INTOVF, std::nullopt},  // left to its default, fatal action
        {FPE_FLTSUB, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fault_from_signal_code(c.code), c.fault) << c.code;
}

}  // namespace
}  // namespace flinear::fpenv
