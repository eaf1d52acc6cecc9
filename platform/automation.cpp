/*
 * Runs text commands through a table of named handlers and gathers a state answer from registered
 * sections. A line goes through execute, which splits off the command name, hands the remaining
 * words to the handler as CommandArgs, and turns either its result or a thrown exception into one
 * JSON object. Registrations and their tokens meet in the shared Table: Automation owns it, while
 * a PortEntry holds a weak reference and an id to remove its entry by. No lock guards the table,
 * so calls on it must not overlap between threads.
 */
#include "platform/automation.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/decimal.hpp"

namespace platform {

const std::string& CommandArgs::at(std::size_t i, const char* what) const {
    if (i >= words.size()) throw CommandError(std::string("missing argument: ") + what);
    return words[i];
}

double CommandArgs::number(std::size_t i, const char* what) const {
    const std::string& w = at(i, what);
    double v = 0;
    if (!engine::parseWholeDecimal(w, v) || !std::isfinite(v))
        throw CommandError(std::string("not a number for ") + what + ": " + w);
    return v;
}

long long CommandArgs::integer(std::size_t i, const char* what) const {
    const std::string& w = at(i, what);
    long long v = 0;
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with p at the x;
    // comparing p with the end refuses it. A value too large for long long is reported through ec.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
        throw CommandError(std::string("not a whole number for ") + what + ": " + w);
    return v;
}

struct PortEntry::Table {
    struct Command {
        std::uint64_t id;
        std::shared_ptr<CommandHandler> handler;
        std::string usage;
    };
    struct Section {
        std::uint64_t id;
        std::string key;
        std::function<Json()> fn;
    };
    std::map<std::string, Command> commands;
    std::vector<Section> state;  // in registration order
    // Raised before use, so the first id is 1 and 0 stays free to mean an empty token.
    std::uint64_t lastId = 0;

    // Matches by id, not name: if id 3 registered a command and id 7 replaced it, removing 3 finds
    // nothing and the newer entry stays.
    void remove(std::uint64_t id) {
        std::erase_if(commands, [id](auto& c) { return c.second.id == id; });
        std::erase_if(state, [id](auto& s) { return s.id == id; });
    }
};

PortEntry::PortEntry(PortEntry&& other) noexcept : table_(std::move(other.table_)), id_(std::exchange(other.id_, 0)) {}

PortEntry& PortEntry::operator=(PortEntry&& other) noexcept {
    if (this != &other) {
        // The entry held so far leaves the table first; overwriting the id without this would
        // leave that entry with no token to remove it.
        reset();
        table_ = std::move(other.table_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void PortEntry::reset() {
    if (id_ == 0) return;
    // The lock fails once the Automation is gone, and its entries with it, so only the token
    // itself is cleared.
    if (auto table = table_.lock()) table->remove(id_);
    table_.reset();
    id_ = 0;
}

Automation::Automation() : table_(std::make_shared<PortEntry::Table>()) {}
Automation::~Automation() = default;

PortEntry Automation::addCommand(std::string name, CommandHandler handler, std::string usage) {
    std::uint64_t id = ++table_->lastId;
    table_->commands[std::move(name)] = {id, std::make_shared<CommandHandler>(std::move(handler)), std::move(usage)};
    return PortEntry(table_, id);
}

bool Automation::hasCommand(const std::string& name) const { return table_->commands.count(name) > 0; }

PortEntry Automation::addStateSection(std::string key, std::function<Json()> fn) {
    std::uint64_t id = ++table_->lastId;
    auto& state = table_->state;
    auto it = std::find_if(state.begin(), state.end(), [&](auto& s) { return s.key == key; });
    if (it != state.end()) {
        // Replaced in its place: the answer keeps its order.
        it->id = id;
        it->fn = std::move(fn);
    } else {
        state.push_back({id, std::move(key), std::move(fn)});
    }
    return PortEntry(table_, id);
}

bool Automation::hasStateSection(const std::string& key) const {
    return std::any_of(table_->state.begin(), table_->state.end(), [&](auto& s) { return s.key == key; });
}

std::map<std::string, std::string> Automation::usages() const {
    std::map<std::string, std::string> out;
    for (auto& [name, c] : table_->commands) out[name] = c.usage;
    return out;
}

Json Automation::state() const {
    Json out = Json::object();
    // A copy: a section may register or drop entries while it runs.
    auto sections = table_->state;
    for (auto& section : sections) {
        Json v = section.fn();
        // A section answering an object with a leading "*" key merges its members.
        if (v.is_object() && v.contains("*")) {
            // Only the members under "*" are taken, not the section's own key. A name already in
            // the answer keeps its position and gets the later value.
            for (auto& [k, x] : v["*"].items()) out[k] = x;
        } else {
            out[section.key] = std::move(v);
        }
    }
    return out;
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
            // '\r' is not skipped here, so "quit\r" gives a rest of "\r", which the trimming below
            // empties. For " net  on \r" the name is "net" and the rest "on".
            std::size_t r = line.find_first_not_of(" \t", end);
            if (r != std::string::npos) {
                args.rest = line.substr(r);
                while (!args.rest.empty() && (args.rest.back() == '\r' || args.rest.back() == ' '))
                    args.rest.pop_back();
            }
        }
        std::istringstream words(args.rest);
        for (std::string w; words >> w;) args.words.push_back(w);
        auto it = table_->commands.find(name);
        if (it == table_->commands.end()) throw CommandError("unknown command: " + name);
        // A copy: the handler may remove its own entry (a command that loads a scene).
        std::shared_ptr<CommandHandler> handler = it->second.handler;
        Json body = (*handler)(args);
        // Set before the handler's members so that it leads the answer; a body that is not an
        // object adds nothing.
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
    // Indent -1 keeps the answer on one line. Invalid UTF-8, perhaps echoed from the command, is
    // replaced; the strict mode would throw here, outside the try block.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
