#pragma once

// The key-value preference store: int and string values in one file of the data
// directory. Every change is written through at once (setInt/setString save), so the
// stored file is always current and a killed process loses nothing. The file is
// replaced atomically; a file that cannot be read or parsed is moved aside, the store
// starts empty, and the log says so.
//
// Writing through does not flush to disk: sync() does, for every write since the last
// one, so a burst of changes (a coin at a time) costs one flush. The services call it
// once per frame, at a scene load, on going to the background and on quitting.
//
// A key read with the other type's getter answers the default, as a key-value store on a
// phone does. Secrets (the signing key) are kept with setSecret: they are stored like
// strings but read only through getSecret and shown masked by the port's `prefs`.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "platform/secret.hpp"

namespace platform {

class Prefs {
public:
    // Loads `file` (a missing file is an empty store).
    explicit Prefs(std::filesystem::path file);

    int getInt(std::string_view key, int def = 0) const;
    void setInt(std::string_view key, int v);
    std::string getString(std::string_view key, std::string def = {}) const;
    void setString(std::string_view key, std::string v);
    Secret getSecret(std::string_view key) const;
    void setSecret(std::string_view key, const Secret& v);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the store if it differs from the file; true when the file is current.
    bool save();
    // Flushes what was written since the last sync to disk, so it survives a power cut.
    // A failed save is not retried here (the next change or save does that).
    bool sync();
    bool dirty() const { return dirty_; }
    bool unsynced() const { return unsynced_; }
    const std::filesystem::path& file() const { return file_; }

    // Every key and value, secrets masked: for the automation port.
    nlohmann::ordered_json dump() const;
    // The file's text for the current values.
    std::string serialize() const;

private:
    struct SecretText {
        std::string text;
        bool operator==(const SecretText&) const = default;
    };
    using Value = std::variant<int, std::string, SecretText>;

    void load();
    void put(std::string_view key, Value v);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool unsynced_ = false;  // written since the last flush to disk
};

}  // namespace platform
