/*
 * Runs one field list in three modes and uses it to check and apply the config document. Each
 * typed field() hands visit() a type check, a getter and the wording for its error; visit() then
 * collects the name, reads the value out or overwrites it. Config::load needs the classes
 * registered first, tries every configured class on a described instance and only then keeps the
 * document, which apply() later writes into real instances.
 */
#include "platform/fields.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/log.hpp"
#include "platform/atomic_file.hpp"
#include "platform/json.hpp"

namespace platform {

// The mode decides which way data flows: Names and Read leave v alone, Write assigns to it. A
// throw in Write mode leaves the fields listed earlier already changed.
template <class T, class Check, class Get>
void Fields::visit(std::string_view name, T& v, Check isType, Get get, const char* typeName) {
    switch (mode_) {
        case Mode::Names: names_.emplace(name); break;
        case Mode::Read: out_[std::string(name)] = v; break;
        case Mode::Write: {
            if (!in_) return;
            auto it = in_->find(std::string(name));
            // A member the config leaves out keeps whatever value the instance already had.
            if (it == in_->end()) return;
            if (!isType(*it))
                throw ConfigError(className_ + "." + std::string(name) + ": expected " + typeName + ", got " +
                                  describeValue(*it));
            v = get(*it);
            break;
        }
    }
}

namespace {
// Whole numbers must fit the field: a config value never wraps.
template <class T>
bool fits(const Json& j) {
    // The JSON library keeps a parsed non-negative whole number as unsigned, so it is compared as
    // unsigned before any signed conversion. For int, 3000000000 is above 2147483647 and fails
    // here, while -1 goes on to the signed range check below.
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // A number written with a fraction or exponent is stored as floating point, so 2.0 is refused
    // for a whole-number field.
    if (!j.is_number_integer()) return false;
    auto n = j.get<std::int64_t>();
    return n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           n <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
}
bool fitsFloat(const Json& j) {
    // Compared as double, before narrowing: 1e39 is above the largest float (about 3.4e38) and is
    // refused. Whole numbers are accepted too.
    return j.is_number() && std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}
template <class Element>
bool allOf(const Json& j, Element isElement) {
    // An empty array passes, so a config can empty a list.
    if (!j.is_array()) return false;
    for (auto& e : j)
        if (!isElement(e)) return false;
    return true;
}
}  // namespace

void Fields::field(std::string_view name, int& v) {
    visit(
        name, v, fits<int>, [](const Json& j) { return j.get<int>(); },
        "a whole number from -2147483648 to 2147483647");
}
void Fields::field(std::string_view name, long long& v) {
    visit(
        name, v, fits<long long>, [](const Json& j) { return j.get<long long>(); },
        "a whole number from -9223372036854775808 to 9223372036854775807");
}
void Fields::field(std::string_view name, float& v) {
    visit(
        name, v, fitsFloat, [](const Json& j) { return j.get<float>(); }, "a number within the range of a float");
}
void Fields::field(std::string_view name, double& v) {
    visit(
        name, v, [](const Json& j) { return j.is_number(); }, [](const Json& j) { return j.get<double>(); },
        "a number");
}
void Fields::field(std::string_view name, bool& v) {
    visit(
        name, v, [](const Json& j) { return j.is_boolean(); }, [](const Json& j) { return j.get<bool>(); },
        "true or false");
}
void Fields::field(std::string_view name, std::string& v) {
    visit(
        name, v, [](const Json& j) { return j.is_string(); }, [](const Json& j) { return j.get<std::string>(); },
        "a string");
}
void Fields::field(std::string_view name, std::vector<std::string>& v) {
    visit(
        name, v, [](const Json& j) { return allOf(j, [](const Json& e) { return e.is_string(); }); },
        [](const Json& j) { return j.get<std::vector<std::string>>(); }, "an array of strings");
}
void Fields::field(std::string_view name, std::vector<int>& v) {
    visit(
        name, v, [](const Json& j) { return allOf(j, fits<int>); },
        [](const Json& j) { return j.get<std::vector<int>>(); },
        "an array of whole numbers from -2147483648 to 2147483647");
}
void Fields::field(std::string_view name, std::vector<float>& v) {
    visit(
        name, v, [](const Json& j) { return allOf(j, fitsFloat); },
        [](const Json& j) { return j.get<std::vector<float>>(); }, "an array of numbers within the range of a float");
}

void Fields::readOnly(std::string_view name, const Json& value) {
    if (mode_ == Mode::Read) out_[std::string(name)] = value;
    // Read-only entries cannot be configured, so they are not listed as names.
}

void Config::registerClass(std::string className, FieldVisitor describe) {
    // Registering the same name again replaces the earlier description.
    classes_[std::move(className)] = std::move(describe);
}

bool Config::knowsClass(std::string_view className) const { return classes_.find(className) != classes_.end(); }

// Checks class by class and throws at the first problem. Because document_ is assigned last, a
// rejected document leaves the previous one in force.
void Config::load(const Json& document) {
    if (!document.is_object()) throw ConfigError("config: expected a JSON object of classes");
    for (auto& [cls, members] : document.items()) {
        auto it = classes_.find(cls);
        if (it == classes_.end()) throw ConfigError("config: unknown class " + engine::log::outside(cls, 64));
        if (!members.is_object()) throw ConfigError("config: " + cls + ": expected an object of fields");
        // Unknown members need a pass of their own: Write mode looks up only the names the class
        // lists, so a misspelt field would otherwise be ignored silently.
        Fields names(Fields::Mode::Names, cls);
        it->second(names);
        for (auto& [field, value] : members.items())
            if (!names.names().count(field))
                throw ConfigError("config: unknown field " + cls + "." + engine::log::outside(field, 64));
        // Type check against a default instance, so a bad value stops the program now
        // rather than when the class is first created.
        Fields check(Fields::Mode::Write, cls, &members);
        // Only the checking matters here; real instances get their values from apply().
        it->second(check);
    }
    document_ = document;
}

void Config::loadFile(const std::string& path) {
    std::string error;
    // A path the player typed: a link to the config is followed, but only a regular file
    // of a sane size is read.
    std::optional<std::string> text = readWholeFile(path, error, ReadLimits{kMaxConfigBytes, true});
    // No text together with an empty error message is reported as a file that does not exist.
    if (!text) throw ConfigError("config: cannot read " + path + (error.empty() ? ": no such file" : ": " + error));
    std::string parseError;
    std::optional<Json> doc = parseBounded<Json>(*text, &parseError);
    if (!doc) throw ConfigError("config: " + path + " is not valid JSON: " + parseError);
    load(*doc);
}

// Does nothing for a class the document does not mention. Names are not checked again, since
// load() has already refused unknown ones.
void Config::apply(std::string_view className, const FieldVisitor& describe) const {
    auto it = document_.find(std::string(className));
    if (it == document_.end()) return;
    Fields write(Fields::Mode::Write, std::string(className), &*it);
    describe(write);
}

// Needs no registration or loaded document. The class name would only appear in type errors, which
// Read mode never raises.
Json Config::read(std::string_view className, const FieldVisitor& describe) {
    Fields r(Fields::Mode::Read, std::string(className));
    describe(r);
    return r.out();
}

// Drops the registrations as well as the overrides, so classes must be registered again before the
// next load().
void Config::clear() {
    classes_.clear();
    document_ = Json::object();
}

}  // namespace platform
