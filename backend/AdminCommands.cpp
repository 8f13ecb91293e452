/*
 * Runs one admin subcommand: checks its name, the data folder and its arguments, carries it out
 * and prints the result to `out`. Backup, restore and migrate work on the folder directly; the
 * others open an AdminSession and become HTTP requests to the folder's server. Bad usage and
 * failures leave as exceptions, so a return value of 0 means that the command went through.
 */
#include "backend/AdminCommands.h"

#include <algorithm>
#include <istream>
#include <stdexcept>

#include "backend/AdminSession.h"
#include "backend/Migration.h"
#include "backend/SampleContent.h"
#include "backend/StoreBackup.h"

namespace snortlock::backend {

namespace {

// A flag given more than once counts with its last value; a missing one throws.
std::string One(const AdminCommands::Flags& flags, const std::string& name) {
    auto values = flags(name);
    if (values.empty()) throw std::invalid_argument("--" + name + " is required");
    return values.back();
}

void Expect(const std::vector<std::string>& positional, size_t count, const char* what) {
    if (positional.size() != count) throw std::invalid_argument(std::string("expected ") + what);
}

Json ParseValue(const std::string& text) {
    // Parsed without exceptions so that the message can show the text. A bare hello is refused,
    // while "hello" in its quotes is a JSON string.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) throw std::invalid_argument("not a JSON value: " + text + " (a string needs its quotes)");
    return value;
}

// The password of a studio account: the first line of stdin, so that it is in no argv or
// shell history.
std::string ReadPassword(std::istream& in) {
    std::string password;
    // No input gives an empty password, which is passed on as it is.
    std::getline(in, password);
    // getline drops only the newline, so a line ending in CRLF would leave its carriage return in
    // the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int AdminCommands::Run(const std::string& command, const std::filesystem::path& dataDir,
                       const std::vector<std::string>& positional, const Flags& flags, std::ostream& out,
                       std::istream& in) {
    // Checked before the folder is touched. The final else below relies on this list: a name added
    // here without a branch of its own would run as events.
    static const std::vector<std::string> known = {"seed", "add-clip", "set-config", "set", "list", "push", "get",
                                                   "events", "close", "open", "ads-outcome", "studio-user",
                                                   "backup", "restore", "migrate"};
    if (std::find(known.begin(), known.end(), command) == known.end())
        throw std::invalid_argument("unknown command: " + command);
    // A mistyped folder must not become a new, empty one that the command then changes.
    bool creates = command == "seed" || command == "restore";
    if (!creates && !DataFolder::IsDataFolder(dataDir))
        throw std::runtime_error(dataDir.string() + " is not a data folder (seed or serve one first)");
    // This command and the next two come before the AdminSession, which would take the folder's
    // lock and start a server on it.
    if (command == "backup") {
        Expect(positional, 0, "no arguments");
        StoreBackup::Save(dataDir, One(flags, "to"));
        out << "saved " << dataDir.string() << " to " << One(flags, "to") << "\n";
        return 0;
    }
    if (command == "restore") {
        Expect(positional, 0, "no arguments");
        StoreBackup::Restore(One(flags, "from"), dataDir);
        out << "restored " << dataDir.string() << " from " << One(flags, "from") << "\n";
        return 0;
    }
    auto stores = flags("store");
    // Empty when the flag is absent; Migration and AdminSession are handed the empty name as it
    // is.
    const std::string store = stores.empty() ? std::string() : stores.back();
    if (command == "migrate") {
        Expect(positional, 0, "no arguments");
        Migration::Run(dataDir, store, out);
        return 0;
    }
    // Opened once for all remaining commands. Their argument checks come after it, so even a wrong
    // count of arguments is reported only once a server has been reached or started.
    AdminSession session(dataDir, store);
    if (command == "seed") {
        Expect(positional, 0, "no arguments");
        SampleContent::Seed(session, One(flags, "media"));
        out << "seeded " << dataDir.string() << "\n";
    } else if (command == "add-clip") {
        Expect(positional, 1, "one clip file");
        std::filesystem::path file = positional[0];
        auto key = flags("key");
        // Without --key the file's name less its extension is the key: clips/goal.mp4 is added as
        // "goal".
        Json record = SampleContent::AddClip(session, One(flags, "category"),
                                             key.empty() ? file.stem().string() : key.back(), file);
        out << record.dump() << "\n";
    } else if (command == "set-config") {
        Expect(positional, 2, "KEY VALUE");
        // The value is sent as a string, whatever it looks like: KEY limit and VALUE 5 give
        // {"entries": {"limit": "5"}}.
        session.Send("PUT", "/admin/config", Json{{"entries", {{positional[0], positional[1]}}}}.dump());
    } else if (command == "set") {
        Expect(positional, 2, "PATH JSON");
        // Text that is not JSON throws here, before anything is sent.
        session.Put(positional[0], ParseValue(positional[1]));
    } else if (command == "list") {
        // The keys under PATH, one a line.
        Expect(positional, 1, "a database path");
        Json keys = Json::parse(session.Send("GET", AdminSession::DatabaseAddress(positional[0]) + "?shallow=true"));
        // A path that holds a plain value or nothing has no keys, so nothing is printed.
        if (keys.is_object())
            for (const auto& [key, present] : keys.items()) out << key << "\n";
    } else if (command == "push") {
        Expect(positional, 0, "no positional arguments");
        Json message = Json::object();
        // Only the fields given are put into the message; an absent one is left out, not sent
        // empty.
        for (const char* field : {"title", "body", "device"})
            if (!flags(field).empty()) message[field] = flags(field).back();
        Json data = Json::object();
        for (const auto& entry : flags("data-entry")) {
            // Splits at the first '=', so "link=a=b" gives the key link and the value a=b. "link="
            // has an empty value, and "=a" is refused for its empty key.
            size_t equals = entry.find('=');
            if (equals == std::string::npos || equals == 0) throw std::invalid_argument("--data needs key=value");
            data[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        if (!data.empty()) message["data"] = data;
        out << session.Send("POST", "/admin/push", message.dump()) << "\n";
    } else if (command == "close" || command == "open") {
        // Prints the locations closed afterwards, one a line.
        Expect(positional, 1, "a database path");
        // One entry, with the path as its key: true to close it, null to open it.
        Json change = {{positional[0], command == "close" ? Json(true) : Json()}};
        for (const auto& location : Json::parse(session.Send("PATCH", "/.settings/closed.json", change.dump())))
            out << location.get<std::string>() << "\n";
    } else if (command == "ads-outcome") {
        Expect(positional, 1, "an outcome: fill, no-fill, error, broken or default");
        auto unit = flags("unit");
        // Without --unit the request carries a null unit instead of leaving the field out.
        Json change = {{"unit", unit.empty() ? Json() : Json(unit.back())}, {"outcome", positional[0]}};
        session.Send("PUT", "/admin/ads/outcome", change.dump());
    } else if (command == "studio-user") {
        Expect(positional, 2, "add|remove NAME");
        // Encoded so that a name with a slash stays one segment of the address: a/b becomes a%2Fb.
        std::string address = "/admin/studio/users/" + AdminSession::PercentEncode(positional[1]);
        if (positional[0] == "add") {
            // stdin is read only for add, so remove does not wait for input.
            session.Send("PUT", address, Json{{"password", ReadPassword(in)}}.dump());
            out << "studio account " << positional[1] << " set\n";
        } else if (positional[0] == "remove") {
            session.Send("DELETE", address);
            out << "studio account " << positional[1] << " removed\n";
        } else {
            throw std::invalid_argument("studio-user takes add or remove");
        }
    } else if (command == "get") {
        Expect(positional, 1, "a database path");
        out << session.Get(positional[0]).dump() << "\n";
    } else {
        // Only events gets this far. Each event is printed as JSON on a line of its own.
        Expect(positional, 0, "no arguments");
        for (const auto& event : Json::parse(session.Send("GET", "/admin/events"))) out << event.dump() << "\n";
    }
    return 0;
}

}  // namespace snortlock::backend
