/*
 * Keeps the preferences in a sorted map and mirrors that map to one JSON file. The constructor
 * loads the file; after that the getters read the map alone, and each change that alters it
 * rewrites the whole file through save(). Two flags record how far a change has travelled: dirty_
 * means memory is ahead of the file, unsynced_ means the file is ahead of the disk. save() turns
 * the first into the second, and sync() clears the second.
 */
#include "platform/prefs.hpp"

#include <climits>

#include "engine/log.hpp"
#include "platform/atomic_file.hpp"
#include "platform/json.hpp"

namespace platform {

// File format: one JSON object, a member per key: a number for an int, a string for a
// string, {"secret": "..."} for a secret.

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) { load(); }

// Collects the members in a separate map and installs it only after the last one has passed, so a
// single unusable member rejects the whole file and never leaves a half-loaded store.
void Prefs::load() {
    values_.clear();
    std::string error;
    std::optional<std::string> text = readWholeFile(file_, error);
    // No text together with an empty error is the one failure that leaves the path untouched. A
    // read error skips the parsing and goes straight to the move below.
    if (!text && error.empty()) return;  // first run
    std::string why = error;
    if (text) {
        try {
            std::string parseError;
            std::optional<nlohmann::json> parsed = parseBounded(*text, &parseError);
            if (!parsed) throw std::runtime_error(parseError);
            const nlohmann::json& doc = *parsed;
            if (!doc.is_object()) throw std::runtime_error("not a JSON object");
            std::map<std::string, Value, std::less<>> loaded;
            for (auto& [key, v] : doc.items()) {
                // The range test comes before the narrowing cast: 2147483647 loads as an int,
                // while 2147483648 fits no branch and fails the whole file. So does 3.0, which the
                // parser holds as a float.
                if (v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX)
                    loaded[key] = static_cast<int>(v.get<long long>());
                else if (v.is_string())
                    loaded[key] = v.get<std::string>();
                else if (v.is_object() && v.size() == 1 && v.contains("secret") && v["secret"].is_string())
                    loaded[key] = SecretText{v["secret"].get<std::string>()};
                else
                    throw std::runtime_error("value of \"" + engine::log::outside(key, 64) +
                                             "\" is not an int or a string");
            }
            values_ = std::move(loaded);
            return;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // values_ is still empty here. Moving the bad file away keeps its content from being replaced
    // by the next save.
    std::filesystem::path aside = moveAside(file_, "corrupt");
    if (aside.empty())
        engine::log::error("preference file " + file_.string() + " is unreadable (" + why +
                           ") and could not be moved aside; starting with defaults");
    else
        engine::log::error("preference file " + file_.string() + " is unreadable (" + why + "); moved aside to " +
                           aside.string() + ", starting with defaults");
}

int Prefs::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

std::string Prefs::getString(std::string_view key, std::string def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

// Answers an empty Secret both for a missing key and for one holding a plain string, so text
// stored with setString is not handed out as a secret.
Secret Prefs::getSecret(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (auto* v = std::get_if<SecretText>(&it->second)) return Secret(v->text);
    return {};
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// The single path for all three setters. Setting an equal value writes nothing, and variant
// equality compares the held type first, so replacing the int 7 by the string "7" counts as a
// change and is saved.
void Prefs::put(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
    dirty_ = true;
    save();
}

void Prefs::setInt(std::string_view key, int v) { put(key, v); }
void Prefs::setString(std::string_view key, std::string v) { put(key, std::move(v)); }
void Prefs::setSecret(std::string_view key, const Secret& v) { put(key, SecretText{v.reveal()}); }

void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    save();
}

void Prefs::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    save();
}

// The map's order makes the text depend on the values alone, not on the order they were set. A
// secret is written in clear inside a one-member object, the exact shape load() accepts as a
// secret.
std::string Prefs::serialize() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            doc[key] = *i;
        else if (auto* s = std::get_if<std::string>(&v))
            doc[key] = *s;
        else
            doc[key] = {{"secret", std::get<SecretText>(v).text}};
    }
    // Invalid UTF-8 in a value is stored replaced rather than failing the save.
    return doc.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// An empty secret shows as empty text instead of the mask, so a reader can tell whether one is set
// without seeing it.
nlohmann::ordered_json Prefs::dump() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            out[key] = *i;
        else if (auto* s = std::get_if<std::string>(&v))
            out[key] = *s;
        else
            out[key] = std::get<SecretText>(v).text.empty() ? "" : std::string(Secret::kMask);
    }
    return out;
}

bool Prefs::save() {
    if (!dirty_) return true;
    if (file_.has_parent_path()) {
        // With an error code the call does not throw; the write that follows decides whether the
        // save succeeded.
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    if (auto error = writeFileAtomically(file_, serialize(), Durability::Deferred)) {
        // Kept dirty: the next change or flush tries again; the values stay in memory.
        engine::log::error("cannot save preferences: " + *error);
        return false;
    }
    // Reached only after a successful write, so a failure leaves both flags as they were.
    dirty_ = false;
    unsynced_ = true;
    return true;
}

// Looks at unsynced_ alone: true means no written data is waiting for a flush, and says nothing
// about a change whose save failed.
bool Prefs::sync() {
    if (!unsynced_) return true;
    // Not retried every frame: the next write asks for a flush again.
    unsynced_ = false;
    if (auto error = syncFile(file_)) {
        engine::log::error("cannot flush preferences to disk: " + *error);
        return false;
    }
    return true;
}

}  // namespace platform
