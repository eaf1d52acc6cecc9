#pragma once

// The two ad networks the game's ad components talk to, each behind a small interface:
// a display network (banner views and interstitials) and a rewarded-video network. On
// the desktop the real networks' libraries do not exist, so two local networks stand in:
// they fill or fail by a setting, report their events on the next frame as a real
// network would, and show labelled placeholders that the window backend draws from
// placeholders(); headless, the automation port drives them (`ads`, `video`).
//
// Placeholder rectangles are in canvas units (1280 x 720, origin at the centre, y up).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Fields;

// ---- display network ----

struct AdSize {
    int width = 0, height = 0;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
};

enum class AdPosition { top, bottom, topLeft, topRight, bottomLeft, bottomRight, center };

// What the game puts in every ad request; the local network keeps the last one of each
// unit so tests can read it.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    std::string gender;    // "male", "female" or empty
    std::string birthday;  // "yyyy-mm-dd" or empty
    std::optional<bool> childDirected;
    std::map<std::string, std::string> extras;
};

struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;  // shown and holding an ad
    virtual bool loaded() const = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class DisplayAdNetwork {
public:
    virtual ~DisplayAdNetwork() = default;
    virtual void initialize(std::function<void()> done) = 0;
    // Dropping the returned view destroys it. A new banner is visible once it loads
    // (hide() it first to keep it hidden), as the real network does.
    virtual std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position,
                                                     AdEvents events) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string unitId, AdEvents events) = 0;
};

// ---- rewarded-video network ----

enum class ShowResult { failed = 0, skipped = 1, finished = 2 };
const char* toString(ShowResult r);

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual bool isSupported() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    // Shows the placement's video and reports its result once, on a later frame.
    virtual void show(const std::string& placementId, std::function<void(ShowResult)> done) = 0;
};

// ---- the local stand-ins ----

struct AdRect {
    float x = 0, y = 0;           // centre, canvas units
    float width = 0, height = 0;  // canvas units
};

// One thing an overlay draws: a banner or rectangle, the full-screen interstitial, or the
// video with its countdown.
struct AdPlaceholder {
    std::string kind;   // "banner", "interstitial", "video"
    std::string label;  // e.g. "Ad 320x50 (unit-id)"
    AdRect rect;
    double secondsLeft = 0;  // interstitial and video: until it closes by itself
};

struct DisplayAdSettings {
    bool fill = true;                  // loads succeed (else they fail with "No fill")
    double interstitialSeconds = 3.0;  // a shown interstitial closes by itself after this
    void fields(Fields& f);
};

struct VideoAdSettings {
    bool ready = true;                         // a video is ready for every placement
    ShowResult result = ShowResult::finished;  // what a shown video reports
    double videoSeconds = 3.0;                 // the countdown before it reports
    void fields(Fields& f);
};

class LocalDisplayAdNetwork : public DisplayAdNetwork {
public:
    explicit LocalDisplayAdNetwork(DisplayAdSettings settings = {});
    ~LocalDisplayAdNetwork() override;

    void initialize(std::function<void()> done) override;
    std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position,
                                             AdEvents events) override;
    std::shared_ptr<InterstitialAd> createInterstitial(std::string unitId, AdEvents events) override;

    // Delivers due events and counts down a shown interstitial (seconds of real time).
    void poll(double seconds);

    DisplayAdSettings& settings() { return settings_; }
    bool bannerVisible() const;                           // any banner view showing
    std::optional<AdRect> bannerRect(AdSize size) const;  // the showing view of that size
    bool interstitialShowing() const;
    void closeInterstitial();  // the player closes it
    std::vector<AdPlaceholder> placeholders() const;
    // The last request each unit loaded with (unit id -> request).
    const std::map<std::string, AdRequest>& lastRequests() const { return lastRequests_; }

    struct Unit;
    struct Banner;
    struct Interstitial;

private:
    friend struct Banner;
    friend struct Interstitial;
    void queue(std::weak_ptr<Unit> unit, std::function<void(Unit&)> event);

    DisplayAdSettings settings_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::weak_ptr<Banner>> banners_;
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    std::vector<std::function<void()>> due_;
    std::map<std::string, AdRequest> lastRequests_;
    std::function<void()> initDone_;
};

class LocalVideoAdNetwork : public VideoAdNetwork {
public:
    explicit LocalVideoAdNetwork(VideoAdSettings settings = {}) : settings_(settings) {}

    bool isSupported() const override { return true; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId, std::function<void(ShowResult)> done) override;

    void poll(double seconds);

    VideoAdSettings& settings() { return settings_; }
    bool initialized() const { return initialized_; }
    bool videoShowing() const { return showing_.has_value(); }
    double videoSecondsLeft() const { return showing_ ? showing_->left : 0; }
    std::vector<AdPlaceholder> placeholders() const;

private:
    struct Showing {
        std::string placement;
        double left;
        std::function<void(ShowResult)> done;
    };
    VideoAdSettings settings_;
    bool initialized_ = false;
    std::optional<Showing> showing_;
    std::vector<std::function<void()>> due_;
};

}  // namespace platform
