#include "platform/device.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <openssl/rand.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/log.hpp"
#include "platform/atomic_file.hpp"

extern char** environ;

namespace platform {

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
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source for the device id");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string loadOrCreateId(const std::filesystem::path& dataDir) {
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
    if (auto e = writeFileAtomically(file, id + "\n")) engine::log::error("cannot store the device id: " + *e);
    return id;
}

icu::Locale localeOf(const std::string& name) {
    if (!name.empty()) return icu::Locale(name.c_str());
    // A "C" environment gives en_US_POSIX, whose collation puts every capital before every
    // small letter at the primary level, so no two texts would ever compare equal ignoring
    // case: the root rules stand in for it.
    const icu::Locale& current = icu::Locale::getDefault();
    if (std::strcmp(current.getVariant(), "POSIX") == 0) return icu::Locale::getRoot();
    return current;
}

bool wholeWordInCapitals(const icu::UnicodeString& word) {
    bool anyLetter = false;
    for (int32_t i = 0; i < word.length();) {
        UChar32 c = word.char32At(i);
        if (u_isalpha(c)) {
            anyLetter = true;
            if (u_isULowercase(c) || u_istitle(c)) return false;
        }
        i += U16_LENGTH(c);
    }
    return anyLetter;
}

icu::UnicodeString titleWord(const icu::UnicodeString& word, const icu::Locale& loc) {
    if (wholeWordInCapitals(word)) return word;
    // The first letter after any leading punctuation ("(bob)" -> "(Bob)"); a word that
    // starts with a digit has no first letter to raise ("2nd" stays).
    int32_t first = 0;
    while (first < word.length() && !u_isalnum(word.char32At(first))) first += U16_LENGTH(word.char32At(first));
    if (first >= word.length() || !u_isalpha(word.char32At(first))) {
        icu::UnicodeString lowered(word);
        return lowered.toLower(loc);
    }
    int32_t after = first + U16_LENGTH(word.char32At(first));
    icu::UnicodeString head(word, 0, first);
    icu::UnicodeString letter(word, first, after - first);
    icu::UnicodeString rest(word, after);
    letter.toUpper(loc);
    rest.toLower(loc);
    return head + letter + rest;
}

}  // namespace

Device::Device(const std::filesystem::path& dataDir, std::optional<bool> forceNetwork, bool headless)
    : uniqueId_(loadOrCreateId(dataDir)), forced_(forceNetwork), headless_(headless) {}

Device::~Device() {
    for (pid_t pid : children_) ::waitpid(pid, nullptr, WNOHANG);
}

bool Device::isOnline() const {
    if (forced_) return *forced_;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool online = false;
    for (ifaddrs* a = list; a && !online; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) online = true;
    }
    ::freeifaddrs(list);
    return online;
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

std::string Device::titleCase(std::string_view text, const std::string& locale) {
    icu::Locale loc = localeOf(locale);
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString out;
    int32_t i = 0;
    while (i < in.length()) {
        int32_t start = i;
        bool space = u_isUWhiteSpace(in.char32At(i));
        while (i < in.length() && static_cast<bool>(u_isUWhiteSpace(in.char32At(i))) == space)
            i += U16_LENGTH(in.char32At(i));
        icu::UnicodeString run(in, start, i - start);
        out += space ? run : titleWord(run, loc);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

int Device::compareIgnoreCase(std::string_view a, std::string_view b, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(localeOf(locale), status));
    icu::UnicodeString ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    icu::UnicodeString ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    if (U_FAILURE(status) || !coll) return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT);
    // Secondary strength: letters and accents count, case does not.
    coll->setStrength(icu::Collator::SECONDARY);
    UCollationResult r = coll->compare(ua, ub, status);
    if (U_FAILURE(status)) return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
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
#if defined(__APPLE__)
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    // The address is one argv entry of the opener, never parsed by a shell; it cannot
    // start with '-' because it starts with its scheme.
    char* argv[] = {const_cast<char*>(opener), u.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::log::error(std::string("cannot run ") + opener + " to open the address");
        return false;
    }
    children_.push_back(pid);
    return true;
}

void Device::poll() {
    std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Device::quit() {
    quitRequested_ = true;
    engine::log::info("quit requested");
    if (quitHandler_) quitHandler_();
}

}  // namespace platform
