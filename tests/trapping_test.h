// A fixture for tests that run with the program's floating-point settings
// and fault conversion in force.
#pragma once

#include "app/fpenv.h"

#include <gtest/gtest.h>

#include <cstdint>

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
        const std::uint32_t default_sse_control_status = 0x1F80;
        __asm__ volatile("ldmxcsr %0" : : "m"(default_sse_control_status));
    }
};

}  // namespace flinear
