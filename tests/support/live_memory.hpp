// Checks that a test left no host memory block and no memory handle live
// beyond what was live when the check was armed.
#pragma once

#include "sim/control.hpp"

#include <gtest/gtest.h>

namespace quorvik_test {

class LiveMemoryCheck {
public:
    void arm() { before_ = sim::memory::counts(); }
    void expect_unchanged() const
    {
        const sim::memory::Counts after = sim::memory::counts();
        EXPECT_EQ(after.live_blocks, before_.live_blocks) << "host memory left live";
        EXPECT_EQ(after.live_handles, before_.live_handles) << "handles left live";
    }

private:
    sim::memory::Counts before_{};
};

} // namespace quorvik_test
