/*
 * Records a share request in memory before passing its text to the optional sink and the log.
 */
#include "platform/share.hpp"

#include "engine/log.hpp"

namespace platform {

void Share::share(const ShareRequest& request) {
    clipboard_ = request.text;
    shared_.push_back(request);
    if (sink_) sink_(request.text);
    engine::log::info("shared (copied to the clipboard): " + request.text);
}

}  // namespace platform
