/*
 * Checks the block allocator and the handle functions together with the counters and planned
 * failures that sim::memory offers for them. The tests compare live counts with a value taken at
 * their start, so memory held elsewhere does not disturb them, and release what they allocate. A
 * planned failure counts requests from the moment it is set and hits a single one.
 */
#include "host/memory.hpp"
#include "host/memory_handles.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemoryManager, CountsLiveBlocksAndFailsTheChosenRequest)
{
    const sim::memory::Counts before = sim::memory::counts();
    void* a = QZ::MemoryManager::Allocate(10);
    // A request for no bytes still gives a block that must be freed: the two calls add 2 blocks
    // but only 10 bytes.
    void* empty = QZ::MemoryManager::Allocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks + 2);
    EXPECT_EQ(sim::memory::counts().live_bytes, before.live_bytes + 10);

    sim::memory::fail_nth_request(2);
    void* first = QZ::MemoryManager::Allocate(1);
    void* second = QZ::MemoryManager::Allocate(1);
    void* third = QZ::MemoryManager::Allocate(1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr) << "only one request fails";
    for (void* block : {a, empty, first, third}) QZ::MemoryManager::Free(block);
    // Freeing null is allowed and changes no count.
    QZ::MemoryManager::Free(nullptr);
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
    EXPECT_EQ(sim::memory::counts().live_bytes, before.live_bytes);
}

TEST(MemoryHandles, AllocateClearsCopiesAndCounts)
{
    const std::size_t live = sim::memory::counts().live_handles;
    QWHandle cleared = QWAllocateHandle(16, QW_ClearHandle, 0);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(QWError(), NoError);
    EXPECT_EQ(QWGetHandleSize(cleared), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ((*cleared)[i], 0);
    std::memcpy(*cleared, "record", 7);

    QWHandle copy = nullptr;
    // The copy gets its own handle and contents, which is why three handles are live below and
    // each is killed separately.
    ASSERT_EQ(QWHandleToHandle(cleared, &copy), NoError);
    ASSERT_NE(copy, cleared);
    EXPECT_STREQ(*copy, "record");
    EXPECT_EQ(QWGetHandleSize(copy), 16);

    QWHandle empty = QWAllocateHandle(0, 0, 0);
    ASSERT_NE(empty, nullptr) << "a handle of size 0 is valid";
    EXPECT_EQ(QWGetHandleSize(empty), 0);
    EXPECT_EQ(sim::memory::counts().live_handles, live + 3);

    // Shrinking keeps the leading bytes. The terminator of "record" is cut off, so the check
    // compares three bytes instead of a string.
    ASSERT_EQ(QWReallocHandle(copy, 3), NoError);
    EXPECT_EQ(QWGetHandleSize(copy), 3);
    EXPECT_EQ(std::memcmp(*copy, "rec", 3), 0);

    for (QWHandle handle : {cleared, copy, empty}) QWKillHandle(handle);
    QWKillHandle(nullptr);
    EXPECT_EQ(sim::memory::counts().live_handles, live);
}

TEST(MemoryHandles, FailNthHandleAnswersNullAndMemFull)
{
    const std::size_t live = sim::memory::counts().live_handles;
    sim::memory::fail_nth_handle(2);
    QWHandle first = QWAllocateHandle(4, 0, 0);
    ASSERT_NE(first, nullptr);
    char* dummy = nullptr;
    // copy starts out non-null so that the check below proves the failed call set it to null.
    QWHandle copy = &dummy;
    EXPECT_EQ(QWHandleToHandle(first, &copy), APIERR_MEMFULL) << "a copy is a handle request too";
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(QWError(), APIERR_MEMFULL);
    QWHandle third = QWAllocateHandle(4, 0, 0);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(QWError(), NoError);
    QWKillHandle(first);
    QWKillHandle(third);
    EXPECT_EQ(sim::memory::counts().live_handles, live);

    // A negative size is refused with the same null and memory-full pair as a planned failure.
    EXPECT_EQ(QWAllocateHandle(-1, 0, 0), nullptr);
    EXPECT_EQ(QWError(), APIERR_MEMFULL);
}

TEST(MemoryHandlesDeath, KillingTwiceAborts)
{
    // The statement runs in a child process, so the abort does not end the test program.
    EXPECT_DEATH(
        {
            QWHandle handle = QWAllocateHandle(1, 0, 0);
            QWKillHandle(handle);
            QWKillHandle(handle);
        },
        "not live");
}

TEST(FillMemory, FillsTheGivenBytes)
{
    unsigned char block[4] = {1, 2, 3, 4};
    // The arguments are block, byte count and value: three bytes become 0 and the fourth keeps its
    // 4.
    QYFillMemory(block, 3, 0);
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(block[3], 4);
}

} // namespace
