#include "platform/fields.hpp"

#include <fstream>
#include <sstream>

namespace platform {

template <class T, class Check, class Get>
void Fields::visit(std::string_view name, T& v, Check isType, Get get, const char* typeName) {
    switch (mode_) {
        case Mode::Names:
            names_.emplace(name);
            break;
        case Mode::Read:
            out_[std::string(name)] = v;
            break;
        case Mode::Write: {
            if (!in_) return;
            auto it = in_->find(std::string(name));
            if (it == in_->end()) return;
            if (!isType(*it))
                throw ConfigError(className_ + "." + std::string(name) + ": expected " + typeName + ", got " +
                                  it->dump());
            v = get(*it);
            break;
        }
    }
}

void Fields::field(std::string_view name, int& v) {
    visit(name, v, [](const Json& j) { return j.is_number_integer(); },
          [](const Json& j) { return j.get<int>(); }, "a whole number");
}
void Fields::field(std::string_view name, long long& v) {
    visit(name, v, [](const Json& j) { return j.is_number_integer(); },
          [](const Json& j) { return j.get<long long>(); }, "a whole number");
}
void Fields::field(std::string_view name, float& v) {
    visit(name, v, [](const Json& j) { return j.is_number(); },
          [](const Json& j) { return j.get<float>(); }, "a number");
}
void Fields::field(std::string_view name, double& v) {
    visit(name, v, [](const Json& j) { return j.is_number(); },
          [](const Json& j) { return j.get<double>(); }, "a number");
}
void Fields::field(std::string_view name, bool& v) {
    visit(name, v, [](const Json& j) { return j.is_boolean(); },
          [](const Json& j) { return j.get<bool>(); }, "true or false");
}
void Fields::field(std::string_view name, std::string& v) {
    visit(name, v, [](const Json& j) { return j.is_string(); },
          [](const Json& j) { return j.get<std::string>(); }, "a string");
}
void Fields::field(std::string_view name, std::vector<std::string>& v) {
    visit(name, v,
          [](const Json& j) {
              if (!j.is_array()) return false;
              for (auto& e : j)
                  if (!e.is_string()) return false;
              return true;
          },
          [](const Json& j) { return j.get<std::vector<std::string>>(); }, "an array of strings");
}
void Fields::field(std::string_view name, std::vector<int>& v) {
    visit(name, v,
          [](const Json& j) {
              if (!j.is_array()) return false;
              for (auto& e : j)
                  if (!e.is_number_integer()) return false;
              return true;
          },
          [](const Json& j) { return j.get<std::vector<int>>(); }, "an array of whole numbers");
}
void Fields::field(std::string_view name, std::vector<float>& v) {
    visit(name, v,
          [](const Json& j) {
              if (!j.is_array()) return false;
              for (auto& e : j)
                  if (!e.is_number()) return false;
              return true;
          },
          [](const Json& j) { return j.get<std::vector<float>>(); }, "an array of numbers");
}

void Fields::readOnly(std::string_view name, const Json& value) {
    if (mode_ == Mode::Read) out_[std::string(name)] = value;
    // Read-only entries cannot be configured, so they are not listed as names.
}

void Config::registerClass(std::string className, FieldVisitor describe) {
    classes_[std::move(className)] = std::move(describe);
}

bool Config::knowsClass(std::string_view className) const { return classes_.find(className) != classes_.end(); }

void Config::load(const Json& document) {
    if (!document.is_object()) throw ConfigError("config: expected a JSON object of classes");
    for (auto& [cls, members] : document.items()) {
        auto it = classes_.find(cls);
        if (it == classes_.end()) throw ConfigError("config: unknown class " + cls);
        if (!members.is_object()) throw ConfigError("config: " + cls + ": expected an object of fields");
        Fields names(Fields::Mode::Names, cls);
        it->second(names);
        for (auto& [field, value] : members.items())
            if (!names.names().count(field)) throw ConfigError("config: unknown field " + cls + "." + field);
        // Type check against a default instance, so a bad value stops the program now
        // rather than when the class is first created.
        Fields check(Fields::Mode::Write, cls, &members);
        it->second(check);
    }
    document_ = document;
}

void Config::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ConfigError("config: cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    Json doc;
    try {
        doc = Json::parse(text.str());
    } catch (const std::exception& e) {
        throw ConfigError("config: " + path + " is not valid JSON: " + e.what());
    }
    load(doc);
}

void Config::apply(std::string_view className, const FieldVisitor& describe) const {
    auto it = document_.find(std::string(className));
    if (it == document_.end()) return;
    Fields write(Fields::Mode::Write, std::string(className), &*it);
    describe(write);
}

Json Config::read(std::string_view className, const FieldVisitor& describe) {
    Fields r(Fields::Mode::Read, std::string(className));
    describe(r);
    return r.out();
}

void Config::clear() {
    classes_.clear();
    document_ = Json::object();
}

}  // namespace platform
