// A fixture for tests that run with the program's floating-point settings
// and fault conversion in force.
#pragma once

#include "runtime/fpenv.h"
#include "runtime/fpu_registers.h"

#include <gtest/gtest.h>

namespace flinear {

class TrappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fpenv::install_fault_conversion();
        fpenv::load_settings();
    }
    // The settings of a fresh process, restored after each test so that the
    // test framework itself never runs with trapping enabled.
    void TearDown() override {
        fpu::set_sse_control_status(0x1F80);
    }
};

}  // namespace flinear
