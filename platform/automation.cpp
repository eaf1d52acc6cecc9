#include "platform/automation.hpp"

#include "engine/decimal.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

namespace platform {

const std::string& CommandArgs::at(std::size_t i, const char* what) const {
    if (i >= words.size()) throw CommandError(std::string("missing argument: ") + what);
    return words[i];
}

double CommandArgs::number(std::size_t i, const char* what) const {
    const std::string& w = at(i, what);
    double v = 0;
    if (!engine::parseWholeDecimal(w, v) || !std::isfinite(v)) throw CommandError(std::string("not a number for ") + what + ": " + w);
    return v;
}

long long CommandArgs::integer(std::size_t i, const char* what) const {
    const std::string& w = at(i, what);
    long long v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
        throw CommandError(std::string("not a whole number for ") + what + ": " + w);
    return v;
}

Automation& Automation::instance() {
    static Automation a;
    return a;
}

void Automation::addCommand(std::string name, CommandHandler handler, std::string usage) {
    usage_[name] = std::move(usage);
    commands_[std::move(name)] = std::move(handler);
}

void Automation::removeCommand(const std::string& name) {
    commands_.erase(name);
    usage_.erase(name);
}

void Automation::removeStateSection(const std::string& key) {
    std::erase_if(state_, [&](auto& section) { return section.first == key; });
}

void Automation::addStateSection(std::string key, std::function<Json()> fn) {
    for (auto& [k, f] : state_)
        if (k == key) {
            f = std::move(fn);
            return;
        }
    state_.emplace_back(std::move(key), std::move(fn));
}

Json Automation::state() const {
    Json out = Json::object();
    for (auto& [key, fn] : state_) {
        Json v = fn();
        // A section answering an object with a leading "*" key merges its members.
        if (v.is_object() && v.contains("*")) {
            for (auto& [k, x] : v["*"].items()) out[k] = x;
        } else {
            out[key] = std::move(v);
        }
    }
    return out;
}

void Automation::clear() {
    commands_.clear();
    usage_.clear();
    state_.clear();
}

std::string Automation::execute(const std::string& line) {
    Json answer = Json::object();
    try {
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) throw CommandError("empty command");
        std::size_t end = line.find_first_of(" \t\r", start);
        std::string name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        CommandArgs args;
        if (end != std::string::npos) {
            std::size_t r = line.find_first_not_of(" \t", end);
            if (r != std::string::npos) {
                args.rest = line.substr(r);
                while (!args.rest.empty() && (args.rest.back() == '\r' || args.rest.back() == ' '))
                    args.rest.pop_back();
            }
        }
        std::istringstream words(args.rest);
        for (std::string w; words >> w;) args.words.push_back(w);
        auto it = commands_.find(name);
        if (it == commands_.end()) throw CommandError("unknown command: " + name);
        Json body = it->second(args);
        answer["ok"] = true;
        if (body.is_object())
            for (auto& [k, v] : body.items()) answer[k] = v;
    } catch (const CommandError& e) {
        answer = Json::object();
        answer["ok"] = false;
        answer["error"] = e.what();
    } catch (const std::exception& e) {
        answer = Json::object();
        answer["ok"] = false;
        answer["error"] = std::string("command failed: ") + e.what();
    }
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
