// The memory-leak report: recorded blocks in address order with their total.
#include "framework/app/leak_registry.h"

#include "platform/debug_output.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(LeakRegistry, ReportListsRemainingBlocksInAddressOrder)
{
    Kit::LeakRegistry registry;
    char blocks[3];
    registry.Record(&blocks[2], 1, "b.cpp", 20);
    registry.Record(&blocks[0], 2000, "a.cpp", 10);
    registry.Record(&blocks[1], 5, "gone.cpp", 1);
    registry.Forget(&blocks[1]);
    KitTest::TempDir dir;
    // The report is written to the debugger channel too, which is on standard error when asked for.
    KitTest::ScopedEnv debugOutput(Platform::kDebugOutputVariable, "1");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(registry.WriteReport((dir.Path() / "mem_leaks.txt").string()));
    const std::string debugger = testing::internal::GetCapturedStderr();
    const std::string text = dir.Read("mem_leaks.txt");
    EXPECT_EQ(text.rfind("Memory Leak Report for ", 0), 0u);
    const std::string tail = "a.cpp(10) : Leak 2000 bytes\nb.cpp(20) : Leak 1 byte\n" + std::string(59, '-') +
                             "\nTotal Unfreed: 2001 bytes (1KB)\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(debugger, "\n" + text);
    EXPECT_FALSE(registry.WriteReport((dir.Path() / "missing" / "mem_leaks.txt").string()));
}
