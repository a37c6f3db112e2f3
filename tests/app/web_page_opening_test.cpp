// The web page's wait: a second request for the pending address, and the timer-based decision (success
// once the program lost the focus, failure when it stayed in front), judged only while the timer flows.
#include "framework/app/web_page_opening.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Outcome = Kit::WebPageOpening::Outcome;

TEST(WebPageOpeningTest, TheSameAddressPendingIsNotOpenedAgain)
{
    Kit::WebPageOpening web;
    EXPECT_TRUE(web.Begin("https://a.example/", false, 100));
    EXPECT_FALSE(web.Begin("https://a.example/", true, 200));
    EXPECT_EQ(web.mURLOpenTick, 100u);
    EXPECT_FALSE(web.mQuitAfterURL);
    EXPECT_TRUE(web.Begin("https://b.example/", true, 300));  // another address replaces it
    EXPECT_EQ(web.mURL, "https://b.example/");
    EXPECT_TRUE(web.End());  // shut down after this page
    EXPECT_FALSE(web.mURLOpening);
    EXPECT_TRUE(web.Begin("https://b.example/", false, 400));  // no longer pending: opened again
}

TEST(WebPageOpeningTest, TheTimerDecidesAfterTheWaitsWhileItFlows)
{
    struct Case {
        const char* what;
        uint32_t resume;  // when the timer last resumed after a stall (ms after the request)
        uint32_t at;      // the timer message (ms after the request)
        bool active;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"inactive after 8 s", 0, 8001, false, Outcome::Succeeded},
        {"inactive at exactly 8 s", 0, 8000, false, Outcome::Pending},
        {"active after 8 s", 0, 8001, true, Outcome::Pending},
        {"active after 12 s", 0, 12001, true, Outcome::Failed},
        {"timer flowing for only 5 s", 7001, 12001, true, Outcome::Pending},
        {"timer flowing for over 5 s", 7000, 12001, true, Outcome::Failed},
    };
    const uint32_t opened = 0xFFFFF000u;  // across the timer's wrap
    for (const Case& c : cases) {
        Kit::WebPageOpening web;
        ASSERT_TRUE(web.Begin("https://a.example/", false, opened));
        web.mTimerResumeTick = opened + c.resume;
        // The previous message came 10 ms earlier: no stall.
        EXPECT_EQ(web.OnTimer(opened + c.at, opened + c.at - 10, c.active), c.outcome) << c.what;
    }
}

TEST(WebPageOpeningTest, AStalledTimerRestartsTheFlowAndNothingIsDecidedWithoutAWait)
{
    Kit::WebPageOpening web;
    // No page pending: the timer is followed, nothing is decided.
    EXPECT_EQ(web.OnTimer(1000, 0, false), Outcome::Pending);
    EXPECT_EQ(web.mTimerResumeTick, 1000u);
    EXPECT_EQ(web.OnActivate(false), Outcome::Pending);

    ASSERT_TRUE(web.Begin("https://a.example/", false, 1000));
    // 20 s later, but the timer stalled (over 500 ms since the last message): it must flow 5 s first.
    EXPECT_EQ(web.OnTimer(21000, 20400, false), Outcome::Pending);
    EXPECT_EQ(web.mTimerResumeTick, 21000u);
    EXPECT_EQ(web.OnTimer(26000, 25990, false), Outcome::Pending);
    EXPECT_EQ(web.OnTimer(26001, 26000, false), Outcome::Succeeded);
    // Leaving the program while waiting decides at once.
    EXPECT_EQ(web.OnActivate(true), Outcome::Pending);
    EXPECT_EQ(web.OnActivate(false), Outcome::Succeeded);
}

}  // namespace
