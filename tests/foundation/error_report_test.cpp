// Error reports: the history text, the stack and buffer limits, the hook, and per-thread stacks.
#include "space/foundation/base/error_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the hook saw on each call on this thread: the history at that moment.
thread_local std::vector<std::string> tSeen;

void RecordHistory(int)
{
    // GetErrorHistory fills a buffer of kErrorHistorySize with NUL-terminated text, which
    // emplace_back then copies.
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    tSeen.emplace_back(history);
}

std::string History()
{
    // Outside a report this gives the live contexts and the closing line, or "No error history"
    // when none exist.
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    return history;
}

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override { tSeen.clear(); }
    // Every test starts with this hook, whose argument is 7. Scoped handlers in a test replace it
    // only for their own scope.
    ScopedErrorReportHandler mHandler{RecordHistory, 7};
};

TEST_F(ErrorReport, HistoryListsMessageThenContextsNewestFirst)
{
    EXPECT_EQ(History(), "No error history");
    ReportError("M");
    ASSERT_EQ(tSeen.size(), 1u);
    EXPECT_EQ(tSeen[0], "M\nPress retry to debug");
    {
        SErrorContext a("A");
        SErrorContext b("loading level '%s'", "B");
        SErrorContext c("C");
        // The message is printf-formatted. Contexts follow newest first, each as "..." plus its
        // text.
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", "f.cpp", 12, "x");
    }
    ASSERT_EQ(tSeen.size(), 2u);
    EXPECT_EQ(tSeen[1], "Failed check at 'f.cpp' line 12\r\nCondition: x\n...C\n...loading level 'B'\n...A\n"
                        "Press retry to debug");
    EXPECT_EQ(GetErrorReportDepth(), 0);
    EXPECT_EQ(History(), "No error history");
}

TEST_F(ErrorReport, HookGetsItsArgumentAndCheckRunsOn)
{
    static int argument = -1;
    // The hook receives the argument it was registered with, here 42, in place of the fixture's.
    ScopedErrorReportHandler handler([](int value) { argument = value; }, 42);
    int after = 0;
    // A failed CHECK calls the hook and then carries on, which the later after = 1 proves.
    CHECK(1 + 1 == 3);
    after = 1;
    EXPECT_EQ(argument, 42);
    EXPECT_EQ(after, 1);
    argument = -1;
    CHECK(true);
    EXPECT_EQ(argument, -1);
}

TEST_F(ErrorReport, CheckNamesFileLineAndCondition)
{
    // The CHECK must stay directly on the next line for this number to match.
    const int line = __LINE__ + 1;
    CHECK(2 < 1);
    ASSERT_EQ(tSeen.size(), 1u);
    EXPECT_EQ(tSeen[0], std::string("Failed check at '") + __FILE__ + "' line " + std::to_string(line) +
                            "\r\nCondition: 2 < 1\nPress retry to debug");
}

TEST_F(ErrorReport, StackOverflowMarkerTakesTheLastSlotAndPopsCleanly)
{
    std::vector<std::unique_ptr<SErrorContext>> contexts;
    // Filling every slot reports nothing.
    for (int i = 0; i < kErrorReportSlots; ++i) {
        contexts.push_back(std::make_unique<SErrorContext>("ctx %d", i));
    }
    EXPECT_TRUE(tSeen.empty());
    // One push past the slots puts the overflow marker in the last slot and reports once. The
    // depth still counts every push.
    contexts.push_back(std::make_unique<SErrorContext>("one too many"));
    ASSERT_EQ(tSeen.size(), 1u);
    EXPECT_EQ(tSeen[0].substr(0, 34), "Error report stack overflow\n...ctx");
    EXPECT_EQ(GetErrorReportDepth(), kErrorReportSlots + 1);

    // Two more pushes have no slot; they are counted, and their pops come first.
    contexts.push_back(std::make_unique<SErrorContext>("34th"));
    // A report made while full begins with the marker.
    ReportError("while full");
    EXPECT_EQ(tSeen.size(), 2u);
    EXPECT_EQ(tSeen[1].substr(0, 28), "Error report stack overflow\n");
    EXPECT_EQ(GetErrorReportDepth(), kErrorReportSlots + 2);
    // Pops beyond the slots only lower the counter; once the depth is back to kErrorReportSlots,
    // the marker is gone and the newest real context shows again.
    contexts.pop_back();
    EXPECT_EQ(GetErrorReportDepth(), kErrorReportSlots + 1);
    contexts.pop_back();
    EXPECT_EQ(GetErrorReportDepth(), kErrorReportSlots);
    EXPECT_EQ(History().substr(0, 16), "ctx 31\n...ctx 30");
    contexts.pop_back();
    ReportError("after");
    EXPECT_EQ(tSeen.back().substr(0, 18), "after\n...ctx 30\n..");
    contexts.clear();
    EXPECT_EQ(GetErrorReportDepth(), 0);
    // Only three reports in all, so popping the counted excess raised no underflow.
    EXPECT_EQ(tSeen.size(), 3u);  // no underflow was reported
}

TEST_F(ErrorReport, BufferOverflowReplacesOnlyTheMessage)
{
    SErrorContext first("first");
    // A message of the whole format room cannot fit, so the marker replaces just the message; the
    // context lines and the closing line stay.
    const std::string big(kErrorReportFormatRoom, 'x');
    ReportError("%s", big.c_str());
    // Once for the marker, once as the report itself.
    ASSERT_EQ(tSeen.size(), 2u);
    EXPECT_EQ(tSeen[0], "Error report buffer overflow\n...first\nPress retry to debug");
    EXPECT_EQ(tSeen[1], tSeen[0]);
    // A message that exactly fills the remaining room leaves no space for its NUL and overflows too.
    const int room = kErrorReportFormatRoom - static_cast<int>(sizeof("first"));
    ReportError("%s", std::string(static_cast<size_t>(room), 'y').c_str());
    EXPECT_EQ(tSeen.size(), 4u);
    EXPECT_EQ(tSeen[3].substr(0, 29), "Error report buffer overflow\n");
    ReportError("%s", std::string(static_cast<size_t>(room - 1), 'z').c_str());
    ASSERT_EQ(tSeen.size(), 5u);
    EXPECT_EQ(tSeen[4].substr(0, 3), "zzz");
    // Between reports the history holds no message.
    EXPECT_EQ(History(), "first\nPress retry to debug");
}

TEST_F(ErrorReport, LongHistoryDropsOldestContextsWholeAndKeepsClosingLine)
{
    std::vector<std::unique_ptr<SErrorContext>> contexts;
    for (int i = 0; i < 20; ++i) {
        // Each context is two digits plus 300 letters, so each line with "..." and its newline is
        // 306 characters. Twenty such lines exceed the buffer.
        contexts.push_back(std::make_unique<SErrorContext>("%02d%s", i, std::string(300, 'c').c_str()));
    }
    ReportError("newest");
    ASSERT_EQ(tSeen.size(), 1u);
    const std::string& h = tSeen[0];
    EXPECT_LT(h.size(), static_cast<size_t>(kErrorHistorySize));
    EXPECT_EQ(h.substr(0, 12), "newest\n...19");
    EXPECT_EQ(h.substr(h.size() - 21), "\nPress retry to debug");
    // The oldest contexts are the ones dropped.
    EXPECT_EQ(h.find("...00"), std::string::npos);
    // Every context line present is whole.
    EXPECT_EQ(h.find("c\n...") != std::string::npos, true);
    size_t lines = 0;
    for (char ch : h) {
        lines += ch == '\n';
    }
    // One newline ends the message and one ends each of the 13 kept contexts; the closing line has
    // none.
    EXPECT_EQ(lines, 1 + 13u);  // 13 lines of 306 chars fit below 4096 with the message and closing line
}

TEST_F(ErrorReport, UnderflowIsReported)
{
    // Popping an empty stack is reported as an underflow and the depth stays 0.
    PopErrorReport();
    ASSERT_EQ(tSeen.size(), 1u);
    EXPECT_EQ(tSeen[0], "Error report stack underflow\nPress retry to debug");
    EXPECT_EQ(GetErrorReportDepth(), 0);
}

TEST_F(ErrorReport, ThrowingHookStillPops)
{
    ScopedErrorReportHandler handler([](int) { throw std::runtime_error("leave"); });
    SErrorContext context("outer");
    EXPECT_THROW(ReportError("boom"), std::runtime_error);
    // The report's own state was undone despite the throw, leaving only "outer".
    EXPECT_EQ(GetErrorReportDepth(), 1);
}

TEST_F(ErrorReport, ThreadsKeepTheirOwnStacks)
{
    // This counter is a barrier, so both threads hold their outer context at the same time before
    // reporting.
    std::atomic<int> ready{0};
    auto worker = [&ready](const char* name, std::string* result) {
        SErrorContext outer("%s outer", name);
        ++ready;
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        // The 200 rounds interleave the two threads' reports. Each thread's thread_local tSeen
        // keeps only its own.
        for (int i = 0; i < 200; ++i) {
            SErrorContext inner("%s inner %d", name, i);
            ReportError("%s report", name);
        }
        *result = tSeen.empty() ? std::string() : tSeen.back();
    };
    std::string a;
    std::string b;
    std::thread ta(worker, "A", &a);
    std::thread tb(worker, "B", &b);
    ta.join();
    tb.join();
    EXPECT_EQ(a, "A report\n...A inner 199\n...A outer\nPress retry to debug");
    EXPECT_EQ(b, "B report\n...B inner 199\n...B outer\nPress retry to debug");
    // The workers' contexts never touched the main thread's stack.
    EXPECT_EQ(GetErrorReportDepth(), 0);
}

}  // namespace
