#include "platform/device_os.hpp"

#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/log.hpp"

extern char** environ;

namespace platform {

namespace {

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

bool anyNetworkUp() {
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

std::string titleCaseText(std::string_view text, const std::string& locale) {
    icu::Locale loc = localeOf(locale);
    icu::UnicodeString in =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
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

std::string lowerCaseText(std::string_view text, const std::string& locale) {
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toLower(localeOf(locale));
    std::string result;
    s.toUTF8String(result);
    return result;
}

int compareTextIgnoreCase(std::string_view a, std::string_view b, const std::string& locale) {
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

bool runSystemOpener(std::string& u, std::vector<pid_t>& children) {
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
    children.push_back(pid);
    return true;
}

void reapOpeners(std::vector<pid_t>& children) {
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace platform
