/*
 * Checks the queue of native-style dialogs and the sharing of text. One dialog is current at a
 * time; answer, with a button's label, or dismiss closes it, runs its callback and lets the next
 * one come up. The fixture's callbacks write to one list of calls, so a test can see both which
 * callback ran and in what order. The device beneath the dialogs records the store address that a
 * rating opens.
 */
#include <gtest/gtest.h>

#include "platform/device.hpp"
#include "platform/dialogs.hpp"
#include "platform/share.hpp"
#include "tests/support/driver_process.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::Dialogs;
using support_test::LogCapture;

// The order of the members matters: the device is built from the directory's path and the dialogs
// from the device, and they are destroyed in the opposite order.
struct DialogsTest : ::testing::Test {
    support_test::TempDir dir;
    platform::Device device{dir.path(), std::nullopt, true};
    Dialogs dialogs{device};
    std::vector<std::string> calls;

    platform::AlertDialog alert(const std::string& title) {
        platform::AlertDialog a;
        a.title = title;
        a.message = "Please check your internet connection for Leaderboard.";
        // The title is captured by value, since the parameter may be gone when the dialog is
        // answered.
        a.onAction = [this, title] { calls.push_back(title + ": ok"); };
        a.onDismiss = [this, title] { calls.push_back(title + ": dismissed"); };
        return a;
    }
    platform::RateDialog rate() {
        platform::RateDialog r;
        r.title = "Cricket";
        r.message = "Enjoying the Game?";
        r.androidUrl = "market://details?id=com.example.cricket";
        r.appleId = "123";
        r.onRate = [this] { calls.push_back("rate"); };
        r.onDecline = [this] { calls.push_back("decline"); };
        r.onRemind = [this] { calls.push_back("remind"); };
        r.onDismiss = [this] { calls.push_back("rate dismissed"); };
        return r;
    }
};

// A label the dialog does not have returns false and leaves it open. Once it is answered, further
// answers and dismissals return false and add no call.
TEST_F(DialogsTest, AlertShowsItsTextsAndCallsBackOnce) {
    EXPECT_EQ(dialogs.current(), nullptr);
    dialogs.showAlert(alert("No Internet Connection"));
    ASSERT_NE(dialogs.current(), nullptr);
    EXPECT_EQ(dialogs.current()->kind, "alert");
    EXPECT_EQ(dialogs.current()->title, "No Internet Connection");
    EXPECT_EQ(dialogs.current()->buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(dialogs.answer("Cancel"));
    EXPECT_NE(dialogs.current(), nullptr);
    EXPECT_TRUE(dialogs.answer("OK"));
    EXPECT_EQ(dialogs.current(), nullptr);
    EXPECT_FALSE(dialogs.answer("OK"));
    EXPECT_FALSE(dialogs.dismiss());
    EXPECT_EQ(calls, std::vector<std::string>{"No Internet Connection: ok"});
}

TEST_F(DialogsTest, DialogsWaitTheirTurnAndACallbackMayOpenAnother) {
    auto first = alert("first");
    // Replaces the fixture's callback with one that opens a dialog while the first is being
    // dismissed. That dialog joins the end of the queue, behind "second".
    first.onDismiss = [this] {
        calls.push_back("first: dismissed");
        dialogs.showAlert(alert("from callback"));
    };
    dialogs.showAlert(first);
    dialogs.showAlert(alert("second"));
    // The count includes the dialog on screen: "first" showing and "second" waiting make 2.
    EXPECT_EQ(dialogs.pending(), 2u);
    EXPECT_TRUE(dialogs.dismiss());
    EXPECT_EQ(dialogs.current()->title, "second");
    EXPECT_TRUE(dialogs.answer("OK"));
    EXPECT_EQ(dialogs.current()->title, "from callback");
    EXPECT_TRUE(dialogs.dismiss());
    EXPECT_EQ(calls, (std::vector<std::string>{"first: dismissed", "second: ok", "from callback: dismissed"}));
}

TEST_F(DialogsTest, RateDialogAnswers) {
    struct Case {
        const char* press;  // a button label, or "dismiss"
        const char* call;
        bool opensStore;
    };
    const Case cases[] = {
        {"Rate Us", "rate", true},
        {"No Thanks", "decline", false},
        {"Later", "remind", false},
        {"dismiss", "rate dismissed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        calls.clear();
        // The device is shared by the cases and its list keeps growing, so each case compares with
        // the length before it.
        std::size_t opened = device.openedUrls().size();
        dialogs.showRate(rate());
        EXPECT_EQ(dialogs.current()->kind, "rate");
        EXPECT_EQ(dialogs.current()->buttons, (std::vector<std::string>{"Rate Us", "No Thanks", "Later"}));
        // "dismiss" is not a button, so it takes the other call.
        EXPECT_TRUE(std::string(c.press) == "dismiss" ? dialogs.dismiss() : dialogs.answer(c.press));
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_EQ(device.openedUrls().size(), opened + (c.opensStore ? 1 : 0));
        if (c.opensStore) {
            // The address opened is the dialog's androidUrl, and the rating callback runs as well.
            EXPECT_EQ(device.openedUrls().back(), "market://details?id=com.example.cricket");
        }
    }
}

// The text is kept by the share object and also passed to the sink, which stands for the system's
// clipboard; both must hold the same.
TEST(Share, TextGoesToTheClipboardSinkAndTheLog) {
    platform::Share share;
    std::string system;
    share.setClipboardSink([&](const std::string& t) { system = t; });
    LogCapture log;
    share.shareText("https://play.example.com/store/apps/details?id=com.example.cricket");
    EXPECT_EQ(share.clipboard(), "https://play.example.com/store/apps/details?id=com.example.cricket");
    EXPECT_EQ(system, share.clipboard());
    EXPECT_EQ(share.shared().size(), 1u);
    EXPECT_TRUE(log.contains("details?id=com.example.cricket"));
}

}  // namespace
