// The entry points before the host has handed over its function table.
#include "Quorvik.hpp"

#include "support/host_calls.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EntryPointsBeforeTheTable, AnswerWithoutEffect)
{
    host_export_record exports{};
    GetExportedFuncAddrs(&exports);
    int marker = 0;
    // The marker is set before the calls below, so a token other than &marker afterwards would
    // show that initialize had stored &other or that free_data had cleared it; both answer
    // APIERR_GENERAL and leave the token alone.
    host_token_set(&marker);

    host_env_record environment{};
    EXPECT_EQ(exports.check_environment(&environment), 0);
    EXPECT_TRUE(environment.name.IsEmpty());
    EXPECT_EQ(exports.register_interface(), APIERR_GENERAL);
    int other = 0;
    EXPECT_EQ(exports.initialize(&other), APIERR_GENERAL);
    EXPECT_EQ(host_token(), &marker);
    EXPECT_EQ(exports.free_data(), APIERR_GENERAL);
    EXPECT_EQ(host_token(), &marker);
}

} // namespace
