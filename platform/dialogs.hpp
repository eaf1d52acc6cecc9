#pragma once

// Native dialogs, drawn by the game itself as a modal overlay (the window backend reads
// current() and sends the pressed label to answer()); headless, the automation port's
// `dialog` and `answer` do the same. Dialogs shown while one is open wait their turn.
//
// Callbacks run on the main thread after the dialog has closed, so a callback may open
// another dialog. They should hold weak references (engine::Ref) to scene objects.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Device;

// What an overlay needs to draw the open dialog.
struct DialogView {
    std::string kind;  // "alert" or "rate"
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

struct AlertDialog {
    std::string title;
    std::string message;
    std::string action = "OK";
    std::function<void()> onAction;
    std::function<void()> onDismiss;
};

struct RateDialog {
    std::string title;
    std::string message;
    std::string rateLabel = "Rate Us";
    std::string declineLabel = "No Thanks";
    std::string remindLabel = "Later";
    std::string appleId;     // the app's id in the iOS store
    std::string androidUrl;  // the store page opened to rate on Android (and on the desktop)
    std::function<void()> onRate, onDecline, onRemind, onDismiss;
};

class Dialogs {
public:
    explicit Dialogs(Device& device) : device_(device) {}

    void showAlert(AlertDialog alert);
    void showRate(RateDialog rate);

    // The open dialog, or null.
    const DialogView* current() const { return open_.empty() ? nullptr : &open_.front().view; }
    // Presses the button with that label; false (nothing happens) when there is none.
    bool answer(std::string_view label);
    // Closes the open dialog without a choice (the back button, a tap outside it).
    bool dismiss();
    std::size_t pending() const { return open_.size(); }

    // The address the rate answer opens for this platform ("" when the dialog has none).
    std::string rateAddress(const RateDialog& rate) const;

private:
    struct Open {
        DialogView view;
        std::vector<std::function<void()>> actions;  // one per button
        std::function<void()> onDismiss;
    };
    void close(std::function<void()> then);

    Device& device_;
    std::deque<Open> open_;
};

}  // namespace platform
