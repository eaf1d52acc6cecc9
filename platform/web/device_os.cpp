// The device in the browser: reachability from navigator.onLine, title and lower casing
// and comparison through the browser's Intl under the page's language (or `locale`).

#include "platform/device_os.hpp"

#include <cstdlib>
#include <emscripten.h>

// clang-format off
EM_JS(int, cricket_online, (), { return navigator.onLine ? 1 : 0; });

EM_JS(char*, cricket_title_case, (const char* text, const char* localeName), {
  var out = Module.cricketPlatform.titleCase(UTF8ToString(text), UTF8ToString(localeName));
  var n = lengthBytesUTF8(out) + 1, p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});

EM_JS(char*, cricket_lower_case, (const char* text, const char* localeName), {
  var out = Module.cricketPlatform.lowerCase(UTF8ToString(text), UTF8ToString(localeName));
  var n = lengthBytesUTF8(out) + 1, p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});

EM_JS(int, cricket_compare_ignore_case, (const char* a, const char* b, const char* localeName), {
  return Module.cricketPlatform.compareIgnoreCase(UTF8ToString(a), UTF8ToString(b), UTF8ToString(localeName));
});
// clang-format on

namespace platform {

bool anyNetworkUp() { return cricket_online() != 0; }

std::string titleCaseText(std::string_view text, const std::string& locale) {
    std::string in(text);
    char* out = cricket_title_case(in.c_str(), locale.c_str());
    std::string result(out ? out : "");
    std::free(out);
    return result;
}

std::string lowerCaseText(std::string_view text, const std::string& locale) {
    std::string in(text);
    char* out = cricket_lower_case(in.c_str(), locale.c_str());
    std::string result(out ? out : "");
    std::free(out);
    return result;
}

int compareTextIgnoreCase(std::string_view a, std::string_view b, const std::string& locale) {
    std::string sa(a), sb(b);
    return cricket_compare_ignore_case(sa.c_str(), sb.c_str(), locale.c_str());
}

// The page sets the device's opener (window.open); there is no system opener to run.
bool runSystemOpener(std::string&, std::vector<pid_t>&) { return false; }
void reapOpeners(std::vector<pid_t>&) {}

}  // namespace platform
