#pragma once

// The automation port's command table. The app reads one command a line and answers
// each with one JSON object; every layer registers the commands it serves (the
// platform its ad networks, dialogs and network switch; the game its match commands).
//
// The table belongs to the platform services of one game (Services::port()). Every
// registration returns a PortEntry; the entry stays in the table as long as that token
// lives, so whoever captures itself in a handler keeps the token beside it and the
// handler can never outlive what it captured.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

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

class Automation;

// Keeps one command or state section in the table; destroying (or resetting) it removes
// the entry. A later registration under the same name replaces the entry, and then the
// older token removes nothing. Safe to outlive the table.
class [[nodiscard]] PortEntry {
public:
    PortEntry() = default;
    PortEntry(PortEntry&& other) noexcept;
    PortEntry& operator=(PortEntry&& other) noexcept;
    PortEntry(const PortEntry&) = delete;
    PortEntry& operator=(const PortEntry&) = delete;
    ~PortEntry() { reset(); }

    void reset();
    explicit operator bool() const { return id_ != 0; }

private:
    friend class Automation;
    struct Table;
    PortEntry(std::weak_ptr<Table> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}

    std::weak_ptr<Table> table_;
    std::uint64_t id_ = 0;
};

// Tokens held together, for an owner that registers several entries.
using PortEntries = std::vector<PortEntry>;

class Automation {
public:
    Automation();
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    PortEntry addCommand(std::string name, CommandHandler handler, std::string usage = {});
    bool hasCommand(const std::string& name) const;
    // Members of the `state` answer, in registration order (a section may add several members).
    PortEntry addStateSection(std::string key, std::function<Json()> fn);
    bool hasStateSection(const std::string& key) const;
    Json state() const;

    // Runs one command line and returns its answer line (without the newline).
    std::string execute(const std::string& line);
    std::map<std::string, std::string> usages() const;

private:
    std::shared_ptr<PortEntry::Table> table_;
};

}  // namespace platform
