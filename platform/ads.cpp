/*
 * Turns ad calls into deferred events and timed placeholders. Loading a view or showing an
 * interstitial queues an event in due_; poll() counts down shown interstitials and then delivers
 * what is due, so callbacks do not run inside the call that caused them. The caller owns the
 * views: the network holds them weakly, and they reach back through a raw pointer guarded by a
 * weak one. The video network has a single showing slot and needs initialize() before a video
 * counts as ready.
 */
#include "platform/ads.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "platform/fields.hpp"

namespace platform {

const char* toString(ShowResult r) {
    switch (r) {
        case ShowResult::failed: return "failed";
        case ShowResult::skipped: return "skipped";
        case ShowResult::finished: return "finished";
    }
    return "failed";
}

void DisplayAdSettings::fields(Fields& f) {
    f.field("fill", fill);
    f.field("interstitialSeconds", interstitialSeconds);
}

void VideoAdSettings::fields(Fields& f) {
    f.field("ready", ready);
    f.field("videoSeconds", videoSeconds);
    // The enum passes through the field as text: r starts as the current name and is matched again
    // afterwards. Matching is exact, so "Finished" throws and result keeps its old value.
    std::string r = toString(result);
    f.field("result", r);
    if (r == "failed")
        result = ShowResult::failed;
    else if (r == "skipped")
        result = ShowResult::skipped;
    else if (r == "finished")
        result = ShowResult::finished;
    else
        throw ConfigError("VideoAdNetwork.result must be finished, skipped or failed, not: " + r);
}

namespace {
constexpr float kCanvasHalfWidth = 640, kCanvasHalfHeight = 360;

// Half the ad's size is taken off each canvas edge, because the rectangle is given by its centre.
// A 320 x 50 ad at bottomRight gets x = 640 - 160 = 480 and y = -360 + 25 = -335.
AdRect placeRect(AdSize size, AdPosition pos) {
    float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float left = -kCanvasHalfWidth + w / 2, right = kCanvasHalfWidth - w / 2;
    float top = kCanvasHalfHeight - h / 2, bottom = -kCanvasHalfHeight + h / 2;
    switch (pos) {
        case AdPosition::top: return {0, top, w, h};
        case AdPosition::bottom: return {0, bottom, w, h};
        case AdPosition::topLeft: return {left, top, w, h};
        case AdPosition::topRight: return {right, top, w, h};
        case AdPosition::bottomLeft: return {left, bottom, w, h};
        case AdPosition::bottomRight: return {right, bottom, w, h};
        case AdPosition::center: return {0, 0, w, h};
    }
    return {0, 0, w, h};
}

// Runs a copy of an event callback: the callback may destroy the unit that holds it.
template <class F, class... A>
void fire(const F& callback, A&&... args) {
    if (!callback) return;
    F copy = callback;
    copy(std::forward<A>(args)...);
}
}  // namespace

// State shared by both kinds of view. A view can outlive its network, so net may be used only
// while netAlive still locks. self is weak because a strong pointer to itself would keep the unit
// alive for ever.
struct LocalDisplayAdNetwork::Unit {
    LocalDisplayAdNetwork* net = nullptr;
    std::weak_ptr<bool> netAlive;
    std::string id;
    AdEvents events;
    bool loaded = false;
    std::weak_ptr<Unit> self;

    virtual ~Unit() = default;
    void startLoad(const AdRequest& request) {
        auto alive = netAlive.lock();
        if (!alive) return;
        net->lastRequests_[id] = request;
        // Captured now, so changing the fill setting after load() affects only later loads.
        bool fill = net->settings_.fill;
        net->queue(self, [fill](Unit& u) {
            if (fill) {
                // Set before the callback, so a handler that calls show() on an interstitial at
                // once finds it loaded.
                u.loaded = true;
                fire(u.events.loaded);
            } else {
                fire(u.events.failedToLoad, std::string("No fill"));
            }
        });
    }
};

// A view hidden before its ad arrives stays hidden until show(), since visible() needs both flags.
// The Unit:: prefix is required because the loaded() method hides the base's flag.
struct LocalDisplayAdNetwork::Banner : BannerView, Unit {
    AdSize size;
    AdPosition position = AdPosition::top;
    bool shown = true;

    void load(const AdRequest& request) override { startLoad(request); }
    void show() override { shown = true; }
    void hide() override { shown = false; }
    bool visible() const override { return shown && Unit::loaded; }
    bool loaded() const override { return Unit::loaded; }
};

struct LocalDisplayAdNetwork::Interstitial : InterstitialAd, Unit {
    bool showing = false;
    double left = 0;

    void load(const AdRequest& request) override { startLoad(request); }
    // False while showing, which makes a second show() do nothing.
    bool isLoaded() const override { return loaded && !showing; }
    void show() override {
        auto alive = netAlive.lock();
        if (!alive || !isLoaded()) return;
        showing = true;
        left = net->settings_.interstitialSeconds;
        engine::log::info("interstitial shown: " + id);
        net->queue(self, [](Unit& u) { fire(u.events.opening); });
    }
};

LocalDisplayAdNetwork::LocalDisplayAdNetwork(DisplayAdSettings settings) : settings_(settings) {}
// alive_ has no other strong owner, so it goes with the network and the views' netAlive expires.
LocalDisplayAdNetwork::~LocalDisplayAdNetwork() = default;

void LocalDisplayAdNetwork::initialize(std::function<void()> done) { initDone_ = std::move(done); }

std::shared_ptr<BannerView> LocalDisplayAdNetwork::createBanner(std::string unitId, AdSize size, AdPosition position,
                                                                AdEvents events) {
    auto b = std::make_shared<Banner>();
    b->net = this;
    b->netAlive = alive_;
    b->id = std::move(unitId);
    b->events = std::move(events);
    b->size = size;
    b->position = position;
    b->self = b;
    banners_.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> LocalDisplayAdNetwork::createInterstitial(std::string unitId, AdEvents events) {
    auto i = std::make_shared<Interstitial>();
    i->net = this;
    i->netAlive = alive_;
    i->id = std::move(unitId);
    i->events = std::move(events);
    i->self = i;
    interstitials_.push_back(i);
    return i;
}

void LocalDisplayAdNetwork::queue(std::weak_ptr<Unit> unit, std::function<void(Unit&)> event) {
    due_.push_back([unit = std::move(unit), event = std::move(event)] {
        if (auto u = unit.lock()) event(*u);  // a destroyed view hears nothing more
    });
}

// Order matters: the init callback runs first, so views it creates and loads get their events in
// this same call, and closings are queued before delivery, so closed fires in the poll that ends
// the countdown.
void LocalDisplayAdNetwork::poll(double seconds) {
    if (initDone_) {
        // Emptied before the call, so a callback that calls initialize() again leaves its new
        // callback waiting for the next poll.
        auto done = std::move(initDone_);
        initDone_ = nullptr;
        done();
    }
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    std::erase_if(interstitials_, [](auto& w) { return w.expired(); });
    for (auto& w : interstitials_) {
        auto i = w.lock();
        if (!i || !i->showing) continue;
        // With 3.0 seconds and polls of 0.5, the sixth poll brings left to 0 and closes the ad.
        i->left -= seconds;
        if (i->left > 0) continue;
        // Closed: an interstitial is shown once; the game loads a new one.
        i->showing = false;
        i->loaded = false;
        queue(i, [](Unit& u) { fire(u.events.closed); });
    }
    // Taken out first because callbacks may queue more events; those wait in the emptied due_ for
    // the next poll and do not disturb this loop.
    auto due = std::move(due_);
    due_.clear();
    for (auto& e : due) e();
}

bool LocalDisplayAdNetwork::bannerVisible() const {
    return std::any_of(banners_.begin(), banners_.end(), [](auto& w) {
        auto b = w.lock();
        return b && b->visible();
    });
}

// Among visible banners of the same size, the one created first wins.
std::optional<AdRect> LocalDisplayAdNetwork::bannerRect(AdSize size) const {
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->visible() && b->size.width == size.width && b->size.height == size.height)
            return placeRect(b->size, b->position);
    return std::nullopt;
}

bool LocalDisplayAdNetwork::interstitialShowing() const {
    return std::any_of(interstitials_.begin(), interstitials_.end(), [](auto& w) {
        auto i = w.lock();
        return i && i->showing;
    });
}

void LocalDisplayAdNetwork::closeInterstitial() {
    for (auto& w : interstitials_)
        if (auto i = w.lock(); i && i->showing) i->left = 0;  // closes on the next poll
}

std::vector<AdPlaceholder> LocalDisplayAdNetwork::placeholders() const {
    std::vector<AdPlaceholder> out;
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->visible())
            out.push_back({"banner",
                           "Ad " + std::to_string(b->size.width) + "x" + std::to_string(b->size.height) + " " + b->id,
                           placeRect(b->size, b->position), 0});
    for (auto& w : interstitials_)
        if (auto i = w.lock(); i && i->showing)
            out.push_back({"interstitial",
                           "Interstitial ad " + i->id,
                           {0, 0, 2 * kCanvasHalfWidth, 2 * kCanvasHalfHeight},
                           std::max(0.0, i->left)});
    return out;
}

// ---- rewarded video ----

void LocalVideoAdNetwork::initialize(const std::string& gameId, bool testMode) {
    initialized_ = true;
    engine::log::info("video network initialised (game " + gameId + (testMode ? ", test mode)" : ")"));
}

// The placement id is ignored: one showing video makes every placement unready.
bool LocalVideoAdNetwork::isReady(const std::string&) const { return initialized_ && settings_.ready && !showing_; }

void LocalVideoAdNetwork::show(const std::string& placementId, std::function<void(ShowResult)> done) {
    // A refusal also goes through due_, so the caller hears failed from poll() and not from inside
    // show().
    if (!isReady(placementId)) {
        engine::log::warning("video not ready for placement " + placementId);
        due_.push_back([done = std::move(done)] {
            if (done) done(ShowResult::failed);
        });
        return;
    }
    engine::log::info("video shown: " + placementId);
    showing_ = Showing{placementId, settings_.videoSeconds, std::move(done)};
}

void LocalVideoAdNetwork::poll(double seconds) {
    auto due = std::move(due_);
    due_.clear();
    for (auto& e : due) e();
    if (!showing_) return;
    showing_->left -= seconds;
    if (showing_->left > 0) return;
    // The result is read when the video ends, so `video result` during the countdown counts.
    ShowResult result = settings_.result;
    // done is moved out because reset() destroys it, and the slot is cleared before the call so
    // that the callback can show another video.
    auto done = std::move(showing_->done);
    showing_.reset();
    engine::log::info(std::string("video ended: ") + toString(result));
    if (done) done(result);
}

std::vector<AdPlaceholder> LocalVideoAdNetwork::placeholders() const {
    if (!showing_) return {};
    return {{"video",
             "Rewarded video " + showing_->placement,
             {0, 0, 2 * kCanvasHalfWidth, 2 * kCanvasHalfHeight},
             std::max(0.0, showing_->left)}};
}

}  // namespace platform
