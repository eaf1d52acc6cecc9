#pragma once

// Field tables: one per settings class. A class lists its fields once, by name,
//   void fields(platform::Fields& f) { f.field("maxNameLength", maxNameLength); ... }
// and that one list serves three readers: the --config overrides (written into an
// instance with type checks), the check that a config names only real classes and
// fields, and the automation port's `state` (read out as JSON).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.hpp"
#include "engine/vec.hpp"
#include "platform/automation.hpp"

namespace platform {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Fields {
public:
    enum class Mode { Names, Read, Write };

    // Names: collects the field names. Read: fills `out`. Write: copies the members of
    // `in` into the fields, throwing ConfigError for a value of the wrong type.
    Fields(Mode mode, std::string className, const Json* in = nullptr)
        : mode_(mode), className_(std::move(className)), in_(in) {}

    void field(std::string_view name, int& v);
    void field(std::string_view name, long long& v);
    void field(std::string_view name, float& v);
    void field(std::string_view name, double& v);
    void field(std::string_view name, bool& v);
    void field(std::string_view name, std::string& v);
    void field(std::string_view name, std::vector<std::string>& v);
    void field(std::string_view name, std::vector<int>& v);
    void field(std::string_view name, std::vector<float>& v);
    // Read-only entries for state (pictures as their size, references as names...).
    void readOnly(std::string_view name, const Json& value);

    const Json& out() const { return out_; }
    const std::set<std::string, std::less<>>& names() const { return names_; }

private:
    template <class T, class Check, class Get>
    void visit(std::string_view name, T& v, Check isType, Get get, const char* typeName);

    Mode mode_;
    std::string className_;
    const Json* in_;
    Json out_ = Json::object();
    std::set<std::string, std::less<>> names_;
};

using FieldVisitor = std::function<void(Fields&)>;

// The --config document and the classes it may name.
// Made by the app, filled with the classes, loaded, and then owned by the services.
class Config {
public:
    // Registers a settings class by its game name. `describe` lists the fields of a
    // default instance.
    void registerClass(std::string className, FieldVisitor describe);
    bool knowsClass(std::string_view className) const;

    // Takes a parsed config document; throws ConfigError for anything it cannot use
    // (not an object, unknown class or field, wrong type).
    void load(const Json& document);
    // Reads and loads a config file: a regular file of at most kMaxConfigBytes, JSON
    // nested at most kMaxJsonDepth deep.
    void loadFile(const std::string& path);
    static constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;
    const Json& document() const { return document_; }

    // Writes the configured overrides for `className` into an instance.
    void apply(std::string_view className, const FieldVisitor& describe) const;

    // The same two for a class whose instances list their own fields
    // (`void fields(Fields&)`). Registered, the class is described by a default-made
    // instance, first given its shipped values by `defaults` where there are any.
    template <class T>
    void registerFields(std::string className, void (*defaults)(T&) = nullptr) {
        registerClass(std::move(className), [defaults](Fields& f) {
            T instance{};
            if (defaults) defaults(instance);
            instance.fields(f);
        });
    }
    template <class T>
    void applyFields(std::string_view className, T& target) const {
        apply(className, [&target](Fields& f) { target.fields(f); });
    }
    // An instance's fields as JSON.
    static Json read(std::string_view className, const FieldVisitor& describe);

    void clear();

private:
    std::map<std::string, FieldVisitor, std::less<>> classes_;
    Json document_ = Json::object();
};

}  // namespace platform
