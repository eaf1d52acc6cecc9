#pragma once

// The text the crash test's writer stores with counter k: about 8 KiB (two pages), different for
// every k, so a file cut short or mixed from two writes cannot pass for a whole one.

#include <string>

inline std::string prefsPattern(int k) {
    std::string s = "state " + std::to_string(k) + ":";
    s.reserve(8192);
    for (int i = 0; s.size() < 8192; ++i) s += static_cast<char>('a' + (k + i) % 26);
    return s + ":end " + std::to_string(k);
}
