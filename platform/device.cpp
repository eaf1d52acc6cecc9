#include "platform/device.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "engine/log.hpp"
#include "engine/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "platform/device_os.hpp"

namespace platform {

bool randomBytes(unsigned char* out, std::size_t size) {
    while (size > 0) {
        std::size_t n = size < 256 ? size : 256;  // getentropy's most per call
        if (::getentropy(out, n) != 0) return false;
        out += n;
        size -= n;
    }
    return true;
}

const char* toString(DevicePlatform p) {
    switch (p) {
        case DevicePlatform::android: return "android";
        case DevicePlatform::ios: return "ios";
        case DevicePlatform::other: return "other";
    }
    return "other";
}

namespace {

bool isDeviceId(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string newDeviceId() {
    unsigned char bytes[16];
    if (!randomBytes(bytes, sizeof bytes)) throw std::runtime_error("no random source for the device id");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

void flushInBackground(const std::filesystem::path& file) {
    try {
        std::thread([file] { (void)syncFile(file); }).detach();
    } catch (const std::system_error&) {
        (void)syncFile(file);  // no thread to spare: flushed here
    }
}

// The id kept in the data directory, else a new one, stored there; `stored` is then
// set, the file written but not yet flushed to disk.
std::string loadOrCreateId(const std::filesystem::path& dataDir, bool& stored) {
    stored = false;
    std::filesystem::path file = dataDir / "device_id";
    std::string error;
    if (auto text = readWholeFile(file, error)) {
        std::string id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        if (isDeviceId(id)) return id;
        std::filesystem::path aside = moveAside(file, "corrupt");
        engine::log::warning("device id file " + file.string() + " is malformed; moved aside to " + aside.string() +
                             ", a new id is made");
    } else if (!error.empty()) {
        engine::log::warning("device id file unreadable (" + error + "); a new id is made");
    }
    std::string id = newDeviceId();
    if (auto e = writeFileAtomically(file, id + "\n", Durability::Deferred))
        engine::log::error("cannot store the device id: " + *e);
    else
        stored = true;
    return id;
}

}  // namespace

Device::Device(const std::filesystem::path& dataDir, std::optional<bool> forceNetwork, bool headless)
    : forced_(forceNetwork), headless_(headless) {
    bool stored = false;
    uniqueId_ = loadOrCreateId(dataDir, stored);
    if (stored) unflushedId_ = dataDir / "device_id";
}

Device::~Device() {
    if (!unflushedId_.empty()) (void)syncFile(unflushedId_);
    reapOpeners(children_);
}

bool Device::isOnline() const {
    if (forced_) return *forced_;
    return anyNetworkUp();
}

DevicePlatform Device::platform() const {
#if defined(__ANDROID__)
    return DevicePlatform::android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return DevicePlatform::ios;
#else
    return DevicePlatform::other;
#endif
}

std::string Device::clockStamp() const { return clockStamp(std::chrono::system_clock::now()); }

std::string Device::clockStamp(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto secs = floor<seconds>(t);
    auto tenThousandths = duration_cast<microseconds>(t - secs).count() / 100;
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    ::localtime_r(&tt, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%04d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tenThousandths));
    return buf;
}

std::string Device::titleCase(std::string_view text, const std::string& locale) { return titleCaseText(text, locale); }

std::string Device::lowerCase(std::string_view text, const std::string& locale) {
    // Runs of well-formed UTF-8 go to the system's case mapping whole (a mapping may
    // depend on the letters around: a final sigma); a byte that is not UTF-8, and a NUL,
    // which the browser's side cannot carry, pass as they are.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '\0') {
            std::size_t n = engine::utf8::sequenceLength(text, end);
            if (n == 0) break;
            end += n;
        }
        if (end > i) {
            out += lowerCaseText(text.substr(i, end - i), locale);
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

int Device::compareIgnoreCase(std::string_view a, std::string_view b, const std::string& locale) {
    return compareTextIgnoreCase(a, b, locale);
}

bool Device::isOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 4096) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;  // no spaces or control characters
    }
    std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon + 3 >= url.size()) return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps" ||
           scheme == "itms-appss";
}

bool Device::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        engine::log::warning("refused to open address: " + engine::log::outside(url));
        return false;
    }
    std::string u(url);
    opened_.push_back(u);
    engine::log::info("open address " + engine::log::outside(u));
    if (headless_) return true;
    if (opener_) return opener_(u);
    return runSystemOpener(u, children_);
}

void Device::poll() {
    // A new id is flushed to disk off the main thread, once the app runs: on a busy disk
    // the flush can take a good part of a second, which the first start would otherwise
    // wait for. Lost in a power cut meanwhile, the id is made anew at the next start.
    if (!unflushedId_.empty()) flushInBackground(std::exchange(unflushedId_, {}));
    reapOpeners(children_);
}

void Device::quit() {
    quitRequested_ = true;
    engine::log::info("quit requested");
    if (quitHandler_) quitHandler_();
}

}  // namespace platform
