/*
 * Loads the remote feed in a routine and rotates the promoted games on the menu. Data moves one
 * way: from the JSON into the working fields, from there into the shared record, and from the
 * record to the screen and the link opener. The settings reach the record before the first picture
 * download, so other readers of the record need not wait for the pictures. The display step works
 * from the record alone, and therefore also runs when the feed request has failed.
 */
#include "services/inGamePromotion.hpp"

#include <array>
#include <cctype>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "platform/fields.hpp"
#include "platform/json.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "services/PictureDecoder.hpp"
#include "services/feed_reading.hpp"
#include "services/menu_controller.hpp"

namespace game {

engine::Ref<inGamePromotion> inGamePromotion::Instance;

namespace {

// Entry n of the feed repeats the entry-0 keys with the digit appended.
std::string key(const char* base, int entry) { return entry == 0 ? base : base + std::to_string(entry); }

// Only http(s) pictures are fetched; anything else (empty, a file path, another scheme,
// white space or control characters) is not an address the download can use.
bool isUsablePictureAddress(std::string_view address) {
    auto hasPrefix = [&](std::string_view p) {
        if (address.size() <= p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != p[i]) return false;
        return true;
    };
    if (!hasPrefix("http://") && !hasPrefix("https://")) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// Maps an entry number to one of five separate fields and returns a reference, so the accessors
// built on it serve for both reading and writing. An entry outside 0 to 4 throws.
template <class T>
T& pick(int entry, T& e0, T& e1, T& e2, T& e3, T& e4) {
    std::array<T*, 5> all{&e0, &e1, &e2, &e3, &e4};
    if (entry < 0 || entry > 4) throw std::out_of_range("promotion entry out of range");
    return *all[static_cast<std::size_t>(entry)];
}

}  // namespace

inGamePromotion::inGamePromotion() {
    defineOperation("SetUpAndDisplayInGamePromotion", [this] { SetUpAndDisplayInGamePromotion(); });
    defineOperation("InGameClickHandler", [this] { InGameClickHandler(); });
}

std::string& inGamePromotion::name(int e) {
    return pick(e, inGameName, inGameName1, inGameName2, inGameName3, inGameName4);
}
std::string& inGamePromotion::imageLink(int e) {
    return pick(e, inGameImageLink, inGameImageLink1, inGameImageLink2, inGameImageLink3, inGameImageLink4);
}
std::string& inGamePromotion::linkAndroid(int e) {
    return pick(e, inGameLink_Andoid, inGameLink_Andoid1, inGameLink_Andoid2, inGameLink_Andoid3, inGameLink_Andoid4);
}
std::string& inGamePromotion::linkIOS(int e) {
    return pick(e, inGameLink_iOS, inGameLink_iOS1, inGameLink_iOS2, inGameLink_iOS3, inGameLink_iOS4);
}

void inGamePromotion::fields(platform::Fields& f) {
    f.field("url_iOS", url_iOS);
    f.field("url_android", url_android);
}

void inGamePromotion::awake() { engine::registerInstance(*this, Instance); }

void inGamePromotion::start() {
    dataGame = menuDataGame(world());
    auto& services = platform::Services::get();
    // Any platform other than iOS uses the Android address.
    url = services.device().platform() == platform::DevicePlatform::ios ? url_iOS : url_android;
    if (!dataGame) {
        engine::log::error("inGamePromotion: the menu controller has no dataGame; the feed is not loaded");
        return;
    }
    // Offline at the first menu start: the feed is not tried again in this process.
    if (services.device().isOnline()) startRoutine(LoadInGamePromotion());
}

std::string inGamePromotion::escape(std::string_view str) { return feed::escape(str); }

// Overwrites every working field: a member missing from the document becomes 0 or empty text
// instead of keeping its earlier value. All five entries are read whatever "count" says.
void inGamePromotion::ReadFeed(const platform::Json& doc) {
    inGameCount = feed::wholeNumber(doc, "count");
    inGameOn = feed::wholeNumber(doc, "on");
    Banneringameon = feed::wholeNumber(doc, "Banneringameon");
    Banneroutgameon = feed::wholeNumber(doc, "Banneroutgameon");
    Intertialfrequency = feed::wholeNumber(doc, "Intertialfrequency");
    IntertialfrequencyGameOver = feed::wholeNumber(doc, "IntertialfrequencyGameOver");
    NativeAdsExitOn = feed::wholeNumber(doc, "NativeAdsExitOn");
    TovexAdsIsOn = feed::wholeNumber(doc, "TovexAdsIsOn");
    RateUsCount = feed::wholeNumber(doc, "RateUsCount");
    for (int e = 0; e < 5; ++e) {
        name(e) = feed::text(doc, key("game_Name", e));
        imageLink(e) = feed::text(doc, key("game_Image", e));
        linkAndroid(e) = feed::text(doc, key("game_Link_Android", e));
        linkIOS(e) = feed::text(doc, key("game_Link_iOS", e));
    }
    // Only the entry-0 title is cleaned; the other titles are kept as sent.
    inGameName = feed::cleanTitle(inGameName);
    // Quotes are removed here, before the addresses are checked, downloaded or copied to the
    // record.
    for (int e = 0; e < 5; ++e) {
        imageLink(e) = escape(imageLink(e));
        linkAndroid(e) = escape(linkAndroid(e));
        linkIOS(e) = escape(linkIOS(e));
    }
}

// Requires a non-null dataGame, which start ensures before it launches the routine. The picture
// addresses are not copied, since only the download loop uses them. The interstitial counters in
// the record are left alone, so a count in progress carries on against the new frequency.
void inGamePromotion::CopyToRecord() {
    DataGame& d = *dataGame;
    d.inGameCount = inGameCount;
    d.inGameOn = inGameOn;
    engine::log::info("inGameOn: " + std::to_string(inGameOn) + " / DataGame.inGameOn: " + std::to_string(d.inGameOn));
    for (int e = 0; e < 5; ++e) {
        d.name(e) = name(e);
        d.linkAndroid(e) = linkAndroid(e);
        d.linkIOS(e) = linkIOS(e);
    }
    d.Banneringameon = Banneringameon;
    d.Banneroutgameon = Banneroutgameon;
    d.Intertialfrequency = Intertialfrequency;
    d.IntertialfrequencyGameOver = IntertialfrequencyGameOver;
    d.NativeAdsExitOn = NativeAdsExitOn;
    d.rateUsCount = RateUsCount;
    d.TovexAdsIsOn = TovexAdsIsOn;
}

engine::Routine inGamePromotion::LoadInGamePromotion() {
    auto& http = platform::Services::get().http();
    platform::HttpReply reply = co_await http.post(url, "", "Content-Type", "application/json");
    if (!reply.ok) {
        engine::log::error("Error While Sending for url: " + url + "\n Error: " + reply.error);
        // A failed request leaves the record as it was, and the display step works with whatever
        // that holds. Each call advances the rotation, so the second call decides which entry
        // stays on screen.
        SetUpAndDisplayInGamePromotion();
        SetUpAndDisplayInGamePromotion();
        co_return;
    }
    std::string parseError;
    std::optional<platform::Json> document = platform::parseBounded<platform::Json>(reply.body, &parseError);
    if (!document || !document->is_object()) {
        // A reply that is not one JSON object stops the load here: nothing applied, nothing shown.
        engine::log::error("inGamePromotion: the feed reply from " + url + " is not a JSON object" +
                           (parseError.empty() ? std::string() : " (" + engine::log::outside(parseError) + ")"));
        co_return;
    }
    engine::log::info("inGamePromotion: feed received from " + url);
    ReadFeed(*document);
    // Must come before the downloads: the display step needs the switch and links from the record,
    // and the interstitial policy can use the new frequencies while pictures are still arriving.
    CopyToRecord();

    for (int e = 0; e < 5; ++e) {
        // The copy lives in the routine's frame and so stays valid while the download is awaited.
        const std::string address = imageLink(e);
        if (!isUsablePictureAddress(address)) {
            engine::log::error("Error in downloading texture: entry " + std::to_string(e) +
                               " has no usable picture address");
            // A bad entry costs only its own picture: its slot in the record is left unchanged and
            // the loop goes on to the next.
            continue;
        }
        platform::HttpReply picture = co_await http.getImage(address);
        if (!picture.ok) {
            engine::log::error("Error in downloading texture: " + engine::log::outside(picture.error));
            continue;
        }
        DecodedPicture decoded = PictureDecoder::decode(picture.body);
        if (!decoded.picture) {
            engine::log::error("Error in downloading texture: " + decoded.error);
            continue;
        }
        // The slot number matches the entry's links in the record, so gaps left by failed
        // downloads do not shift later entries.
        dataGame->image(e) = PictureDecoder::toSprite(decoded.picture, key("inGameImage", e));
    }
    // With five pictures and the counter at 0, the first call shows entry 0 and the second
    // replaces it with entry 1, leaving the counter at 2. With a picture only at entry 2, both
    // calls settle on entry 2 and the counter ends at 3.
    SetUpAndDisplayInGamePromotion();
    SetUpAndDisplayInGamePromotion();
}

void inGamePromotion::SetUpAndDisplayInGamePromotion() {
    if (!dataGame || dataGame->inGameOn != 1) return;
    // Outside the menu (the game scene is showing when the downloads finish) there is no
    // picture to put an entry on: the step does nothing and the rotation waits.
    if (!menuPromotionImage(world())) return;
    // An entry without a picture is passed over rather than shown as a blank tile.
    int index = dataGame->inGameDisplaySequenceCounter;
    // With the counter at 3 and a picture only at entry 1, the search goes 3, 4, 0, 1 and stops.
    // With no pictures at all, five moves bring it back to where it began, so the loop ends, the
    // tile is hidden below and the counter still advances by one. A counter outside 0 to 4 skips
    // the search, which keeps image from being asked for an entry out of range.
    if (index >= 0 && index <= 4)
        for (int tries = 0; tries < 5 && !dataGame->image(index); ++tries) index = index == 4 ? 0 : index + 1;
    SetInGamePromotionUI(index);
    dataGame->inGameDisplaySequenceCounter = index + 1;
    // Wraps after the last entry: showing entry 4 makes the counter 5, which becomes 0.
    if (dataGame->inGameDisplaySequenceCounter > 4) dataGame->inGameDisplaySequenceCounter = 0;
}

// Puts the entry's picture on the menu and its two links in the record together, so that a tap
// opens the game being shown. An index outside 0 to 4 leaves the earlier sprite and links in
// place, and the object then stays visible if it still has a sprite.
void inGamePromotion::SetInGamePromotionUI(int index) {
    engine::GameObject* pictureObject = menuPromotionImage(world());
    if (!pictureObject || !dataGame) return;
    auto* image = pictureObject->getComponent<engine::Image>();
    if (index >= 0 && index <= 4) {
        if (image) image->sprite = dataGame->image(index);
        dataGame->inGameLinkToBeopenedInAndroid = dataGame->linkAndroid(index);
        dataGame->inGameLinkToBeopenedInIOS = dataGame->linkIOS(index);
    }
    // Shown only with a picture on it: no blank tile.
    pictureObject->setActive(image && image->sprite);
}

// Works from the record passed in and uses no member of the component, so a caller needs only a
// record.
void inGamePromotion::OpenPromotionLink(const DataGame& record) {
    auto& device = platform::Services::get().device();
    const std::string& link = device.platform() == platform::DevicePlatform::ios ? record.inGameLinkToBeopenedInIOS
                                                                                 : record.inGameLinkToBeopenedInAndroid;
    // Empty before an entry has been displayed, and also when the displayed entry has no link for
    // this platform; in both cases the tap is only logged.
    if (link.empty()) {
        engine::log::info("inGamePromotion: no promoted game on screen yet");
        return;
    }
    device.openUrl(link);
}

void inGamePromotion::InGameClickHandler() {
    if (dataGame) OpenPromotionLink(*dataGame);
}

}  // namespace game
