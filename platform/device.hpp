#pragma once

// Facts about the device and a few operating-system services: the unique device id,
// network reachability, the platform, the local clock stamp, culture-aware title and
// lower casing and case-insensitive comparison, the URL opener and quit.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class DevicePlatform { android, ios, other };
const char* toString(DevicePlatform p);

class Device {
public:
    // Reads or creates the device id file in `dataDir`. `headless`: the URL opener records
    // addresses instead of handing them to the OS.
    Device(const std::filesystem::path& dataDir, std::optional<bool> forceNetwork, bool headless);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Generated once (128 random bits as 32 lower-case hex digits) and kept in the data
    // directory, so it stays the same across launches.
    const std::string& uniqueId() const { return uniqueId_; }

    // Reachability, asked at the moment of the call: any network interface other than
    // loopback that is up, unless forced by --network or the port's `network`.
    bool isOnline() const;
    void forceNetwork(std::optional<bool> online) { forced_ = online; }
    std::optional<bool> forcedNetwork() const { return forced_; }

    DevicePlatform platform() const;

    // Local time now as "yyyyMMddHHmmssffff" (the last four digits are 1/10000 s).
    std::string clockStamp() const;
    static std::string clockStamp(std::chrono::system_clock::time_point t);

    // Title casing under the current locale: in each word (separated by white space, runs
    // kept) the first letter upper case and the rest lower case, except that a word written
    // wholly in capitals stays as it is. `locale` names an ICU locale; empty = current.
    static std::string titleCase(std::string_view text, const std::string& locale = {});
    // Every letter in lower case under the locale's rules; bytes that are not UTF-8 stay
    // as they are.
    static std::string lowerCase(std::string_view text, const std::string& locale = {});
    // Case-insensitive comparison under the locale's collation (<0, 0, >0).
    static int compareIgnoreCase(std::string_view a, std::string_view b, const std::string& locale = {});
    static bool equalsIgnoreCase(std::string_view a, std::string_view b, const std::string& locale = {}) {
        return compareIgnoreCase(a, b, locale) == 0;
    }

    // Opens an http, https or app-store address (market://, itms-apps://, itms-appss://)
    // with the OS's opener, run directly with the address as its one argument (no shell).
    // Any other address is refused and logged. Headless: recorded, not opened.
    bool openUrl(std::string_view url);
    // The window backend's opener (SDL's), used in place of running the OS's opener.
    void setOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }
    static bool isOpenableUrl(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return opened_; }
    // Reaps finished opener processes and has a new id flushed to disk; called once a frame.
    void poll();

    // Asks the application to quit: the app installs the handler (it ends its loop).
    void quit();
    bool quitRequested() const { return quitRequested_; }
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

private:
    std::string uniqueId_;
    std::filesystem::path unflushedId_;  // the id's file, written but not yet flushed
    std::optional<bool> forced_;
    bool headless_;
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;
    bool quitRequested_ = false;
    std::function<void()> quitHandler_;
    std::function<bool(const std::string&)> opener_;
};

}  // namespace platform
