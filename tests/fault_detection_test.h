// Fixtures for tests that run with the program's floating-point settings
// and fault conversion in force.
#pragma once

#include "runtime/fpenv.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace flinear {

// Faults detected as the build asks, as the program starts.
class FaultDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fpenv::install_fault_conversion();
        fpenv::load_settings();
    }
    // Nothing trapped after each test, so that the test framework itself
    // never runs with traps.
    void TearDown() override { fpenv::load_settings(fpenv::FaultDetection::Flags); }
};

struct DetectionRow {
    const char* name;
    fpenv::FaultDetection requested;
};

using test_rows::operator<<;

// Both detections, whatever the build asks for: traps (where the processor
// refuses them, the flags that take their place) and flags.
inline const DetectionRow both_detections[] = {
    {"Traps", fpenv::FaultDetection::Traps},
    {"Flags", fpenv::FaultDetection::Flags},
};

class EachFaultDetectionTest : public ::testing::TestWithParam<DetectionRow> {
protected:
    void SetUp() override {
        fpenv::install_fault_conversion();
        in_force_ = fpenv::load_settings(GetParam().requested);
    }
    void TearDown() override { fpenv::load_settings(fpenv::FaultDetection::Flags); }

    fpenv::FaultDetection in_force() const { return in_force_; }

private:
    fpenv::FaultDetection in_force_ = fpenv::FaultDetection::Flags;
};

}  // namespace flinear
