#pragma once

// The operating system's side of the device: what differs between a native build (the
// OS's network list, ICU) and the browser (navigator.onLine, Intl). One source file per
// platform implements these; device.cpp holds what they share.

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// Whether any network other than loopback is up.
bool anyNetworkUp();
// See Device::titleCase, Device::lowerCase (which hands over only well-formed UTF-8
// without NULs) and Device::compareIgnoreCase.
std::string titleCaseText(std::string_view text, const std::string& locale);
std::string lowerCaseText(std::string_view text, const std::string& locale);
int compareTextIgnoreCase(std::string_view a, std::string_view b, const std::string& locale);
// Hands a checked address to the system's opener (run directly, no shell); its process
// is added to `children`, which reapOpeners clears of the finished ones.
bool runSystemOpener(std::string& url, std::vector<pid_t>& children);
void reapOpeners(std::vector<pid_t>& children);
// Fills `out` from the system's secure random source (getentropy, on both platforms);
// false if it has none.
bool randomBytes(unsigned char* out, std::size_t size);

}  // namespace platform
