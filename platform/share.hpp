#pragma once

// The share sheet. On the desktop the text goes to the clipboard (through the sink the
// window backend installs; kept here as well) and to the log.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ShareRequest {
    std::string text;
    std::string subject;
    std::string mimeType = "text/plain";
    std::string chooserTitle;
};

class Share {
public:
    void share(const ShareRequest& request);
    void shareText(std::string text) {
        ShareRequest r;
        r.text = std::move(text);
        share(r);
    }

    const std::string& clipboard() const { return clipboard_; }
    const std::vector<ShareRequest>& shared() const { return shared_; }
    // The window backend hands the text to the system clipboard.
    void setClipboardSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

private:
    std::string clipboard_;
    std::vector<ShareRequest> shared_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace platform
