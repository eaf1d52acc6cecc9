#pragma once

// The automation port's command table. The app reads one command a line and answers
// each with one JSON object; every layer registers the commands it serves (the
// platform its ad networks, dialogs and network switch; the game its match commands).

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::ordered_json;

// Thrown by a handler to answer {"ok":false,"error":message}; the game goes on.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandArgs {
    std::vector<std::string> words;  // the words after the command name
    std::string rest;                // everything after the command name, as typed

    std::size_t size() const { return words.size(); }
    // The i-th word; a CommandError naming `what` when it is missing.
    const std::string& at(std::size_t i, const char* what) const;
    // The i-th word as a number; a CommandError naming `what` when missing or not numeric.
    double number(std::size_t i, const char* what) const;
    long long integer(std::size_t i, const char* what) const;
};

// A handler returns the members of its answer beside "ok":true (an empty object for a plain ok).
using CommandHandler = std::function<Json(const CommandArgs&)>;

class Automation {
public:
    static Automation& instance();

    void addCommand(std::string name, CommandHandler handler, std::string usage = {});
    bool hasCommand(const std::string& name) const { return commands_.count(name) > 0; }
    void removeCommand(const std::string& name);
    // Members of the `state` answer, in registration order (a section may add several members).
    void addStateSection(std::string key, std::function<Json()> fn);
    void removeStateSection(const std::string& key);
    Json state() const;

    // Runs one command line and returns its answer line (without the newline).
    std::string execute(const std::string& line);
    const std::map<std::string, std::string>& usages() const { return usage_; }
    void clear();

private:
    std::map<std::string, CommandHandler> commands_;
    std::map<std::string, std::string> usage_;
    std::vector<std::pair<std::string, std::function<Json()>>> state_;
};

}  // namespace platform
