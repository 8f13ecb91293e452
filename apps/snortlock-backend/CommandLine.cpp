/*
 * Turns the program's arguments into a command name with its settings, or into an exit status. The
 * constructor does all the work: it declares serve, help and one subcommand per row of the admin
 * table, parses, and then copies out what belongs to the chosen command. CLI11 writes through
 * references taken while declaring, so the bound variables must stay in place until the parse is
 * over. The checks made after parsing throw CLI11's own error types, so they end in the same
 * handler as its errors.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace {

constexpr const char* kFooter = R"(
SNORTLOCK_BACKEND_TOKEN_SECRET, when set, replaces the data folder's token secret.
Run "snortlock-backend COMMAND --help" for the options of a command.)";

// One admin command, from which the constructor builds a subcommand. --data and --store are added
// to each of them there, so a row does not list them; that is why migrate has no flags here.
struct Admin {
    const char* name;
    const char* about;
    std::vector<const char*> flags;      // flags taking a value; "!" first when required
    std::vector<const char*> arguments;  // the positional arguments, all required
};

// The table is static because the constructor uses the addresses of its rows as map keys; a fresh
// vector per call would give other addresses.
const std::vector<Admin>& AdminCommands() {
    static const std::vector<Admin> commands = {
        {"seed", "Publish the sample content made by scripts/assets/sample-content.sh", {"!media"}, {}},
        {"add-clip", "Copy FILE into the served clips and publish its record", {"!category", "key"}, {"FILE"}},
        {"set-config", "Publish one remote configuration entry (known keys are checked for type and range)", {},
         {"KEY", "VALUE"}},
        {"set", "Write the JSON value at a database PATH (a string needs its quotes: '\"1.0.0.2\"')", {},
         {"PATH", "JSON"}},
        {"list", "Print the keys under a database PATH, one a line", {}, {"PATH"}},
        {"push", "Send a push message (--data key=value adds a data entry; --device: to one device)",
         {"title", "body", "device"}, {}},
        {"get", "Print the value at a database PATH", {}, {"PATH"}},
        {"events", "Print the analytics events received, one a line", {}, {}},
        {"close", "Let nobody but the admin read PATH; open streams of it are cancelled", {}, {"PATH"}},
        {"open", "Let reads of PATH follow the usual rules again", {}, {"PATH"}},
        {"ads-outcome",
         "What house ads answer for --unit (or every unit): fill, no-fill, error (a 503), broken (a creative that "
         "cannot play) or default (sample units and test devices fill, other units do not)",
         {"unit"}, {"OUTCOME"}},
        {"studio-user", "add NAME: make or change a studio page account, its password read from stdin; remove NAME",
         {}, {"ACTION", "NAME"}},
        {"backup", "Save a consistent copy of the store to --to FILE, also while the server runs", {"!to"}, {}},
        {"restore", "Replace the store by the copy in --from FILE (the server stopped)", {"!from"}, {}},
        {"migrate",
         "Copy the data folder's SQLite store and secrets into the empty PostgreSQL database --store names (stop the "
         "server first)",
         {}, {}},
    };
    return commands;
}

// Upper bounds for the options of serve. A day is 86,400 s, ten years are counted without leap
// days as 315,360,000 s, and the largest body is 1 GiB.
constexpr double kDay = 24 * 60 * 60;
constexpr int64_t kTenYears = int64_t{10} * 365 * 24 * 60 * 60;
constexpr size_t kMaxBody = size_t{1} << 30;
constexpr size_t kMaxConnections = 1000000;

// A number above zero (durations and counts that zero would break).
const CLI::Validator kPositive(
    [](std::string& text) {
        // CLI11 takes an empty string as "valid" and any other as the error message. strtod leaves
        // end at the first character it did not read, so "" and "5x" fail, as do "0", "-1" and
        // "nan".
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && value > 0 ? std::string() : std::string("must be more than 0");
    },
    "POSITIVE");

// `push --data k=v` shares its flag with `--data DIR`: a key=value form is a data entry.
void SplitDataFlags(const std::vector<std::string>& values, std::string& folder, std::vector<std::string>& entries) {
    // A value is an entry when all characters before its first '=' are letters, digits, '_', '-'
    // or '.', and there is at least one. "title=Hi" is an entry; "/srv/a=b" is a folder because of
    // its slashes. A folder named "a=b" has to be written "./a=b".
    for (const auto& value : values) {
        size_t equals = value.find('=');
        bool entry = equals != std::string::npos && equals > 0 &&
                     value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") == equals;
        if (entry) entries.push_back(value);
        else if (folder.empty()) folder = value;
        else throw CLI::ValidationError("--data", "DIR given twice");
    }
    // CLI11's required() is already content with one --data of either kind, so "push --data a=b"
    // alone is caught only here.
    if (folder.empty()) throw CLI::RequiredError("--data DIR");
}

}  // namespace

CommandLine::CommandLine(int argc, char** argv) {
    CLI::App app("The local backend server of Snortlock and its admin commands.", "snortlock-backend");
    app.footer(kFooter);
    app.set_version_flag("--version", SNORTLOCK_BACKEND_VERSION);
    // Exactly one subcommand must be given, which is what makes front() valid after the parse.
    // help is declared as a subcommand too, so it meets this rule.
    app.require_subcommand(1);

    CLI::App* serve = app.add_subcommand("serve", "Serve the data folder over HTTP until SIGINT or SIGTERM");
    // A local, copied into serve_ only when serve is the parsed command.
    std::string serveData;
    serve->add_option("--data", serveData, "The data folder")->required();
    // This goes to serve_.store, whereas the admin commands put their --store into flags_, so
    // FlagValues("store") is empty for serve.
    serve->add_option("--store", serve_.store,
                      "A PostgreSQL database that several processes share: a postgresql:// address or a libpq "
                      "service name, without a password (put that in PGPASSFILE or the service file); none: the "
                      "data folder's SQLite file");
    serve->add_option("--port", serve_.port, "The port; 0 picks a free one")->check(CLI::Range(0, 65535));
    serve->add_option("--listen", serve_.listenAddress, "The address to listen on");
    serve->add_option("--public-url", serve_.publicUrl, "The base of the addresses handed out");
    // Bounded, so that no value overflows the clocks and counts it becomes.
    serve->add_option("--keep-alive", serve_.keepAliveSeconds, "Seconds between keep-alives on idle streams")
        ->check(CLI::Range(0.01, kDay));
    // Range takes a single type from both bounds, hence int64_t{1} beside kTenYears and size_t{1}
    // further down.
    serve->add_option("--token-lifetime", serve_.tokenLifetimeSeconds, "Seconds an id token is valid")
        ->check(CLI::Range(int64_t{1}, kTenYears));
    serve->add_option("--max-body", serve_.maxBodyBytes, "The largest request body, in bytes")
        ->check(CLI::Range(size_t{1}, kMaxBody));
    serve->add_option("--max-connections", serve_.maxConnections,
                      "The most connections open at once, streams included (default: the open-file limit, "
                      "raised to its hard limit, less a reserve for the server's own files)")
        ->check(CLI::Range(size_t{1}, kMaxConnections));
    serve->add_option("--head-timeout", serve_.headTimeoutSeconds,
                      "Seconds a connection has to send a whole request head, idle wait included")
        ->check(CLI::Range(0.001, kDay));
    serve->add_option("--api-key", serve_.apiKey, "The key sign-ups must give; none: any key");
    serve->add_option("--sign-ups-per-minute", serve_.signUpsPerMinute,
                      "The most sign-ups one peer address makes a minute (default 60); more are answered 429")
        ->check(kPositive);
    serve->add_flag("--log-requests", serve_.logRequests,
                    "Log one line per request: method, path without its query, status and milliseconds");
    serve->add_option("--compact-after", serve_.compactAfter,
                      "Fold the log into the snapshot after this many written locations (default 20000)")
        ->check(kPositive);
    serve->add_flag("--no-write-ids", serve_.ignoreWriteIds,
                    "Ignore X-Write-Id as the hosted service does: no write is named, none echoed (for tests)");

    CLI::App* help = app.add_subcommand("help", "Show this help");
    // push collects folder and entries together here; SplitDataFlags separates them after the
    // parse.
    std::vector<std::string> pushData;
    // One value per argument name of every command; the parsed command's become Positional().
    std::map<const Admin*, std::vector<std::string>> arguments;
    // Must be a reference: the address of the row itself, not of a copy, is the key into
    // arguments.
    for (const auto& command : AdminCommands()) {
        CLI::App* sub = app.add_subcommand(command.name, command.about);
        if (std::string(command.name) == "push") {
            // Without allow_extra_args(false), a vector option would go on taking the words after
            // its first value. This way each --data takes one, and repeating the flag adds
            // another.
            sub->add_option("--data", pushData, "The data folder, and key=value data entries")
                ->required()
                ->allow_extra_args(false);
        } else {
            sub->add_option("--data", dataDir_, "The data folder")->required();
        }
        // The subcommands share this one vector, and likewise the vector of any flag name they
        // have in common. They cannot mix, as only one subcommand is parsed.
        sub->add_option("--store", flags_["store"], "The PostgreSQL store, when no server runs (see serve --help)")
            ->allow_extra_args(false);
        // A copy, since the marker is cut off: "!media" becomes the required option --media.
        for (std::string flag : command.flags) {
            bool required = flag.starts_with('!');
            if (required) flag.erase(0, 1);
            // Given twice, the last value counts.
            sub->add_option("--" + flag, flags_[flag])->allow_extra_args(false)->required(required);
        }
        auto& values = arguments[&command];
        // Sized before the loop below binds its elements; a later resize could move the strings
        // and leave CLI11 with dangling references.
        values.resize(command.arguments.size());
        // Names without dashes are positional and fill in the order declared, so "set --data d
        // config/x 5" gives "config/x", then "5".
        for (size_t i = 0; i < values.size(); ++i) sub->add_option(command.arguments[i], values[i])->required();
    }

    try {
        // Throws for bad input, but also for --help and --version, which CLI11 reports as errors
        // with exit code 0.
        app.parse(argc, argv);
        if (help->parsed()) {
            // app.help() would describe the help command itself once it was parsed.
            std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
            exitStatus_ = 0;
            return;
        }
        command_ = app.get_subcommands().front()->get_name();
        if (command_ == "serve") serve_.dataDir = serveData;
        // Listening everywhere, the server cannot know which address players reach it by.
        const std::string& listen = serve_.listenAddress;
        if (command_ == "serve" && (listen == "0.0.0.0" || listen == "::" || listen.empty()) && serve_.publicUrl.empty())
            throw CLI::ValidationError("--listen " + listen, "needs --public-url, the address players reach");
        // serve has no row in the table, so nothing matches and positional_ is left alone.
        for (const auto& [command, values] : arguments)
            if (command->name == command_) positional_ = values;
        // Has to stay inside the try, as it throws on a missing or repeated folder. The entries go
        // under "data-entry", a name no row of the table uses, and are read back with
        // FlagValues("data-entry").
        if (command_ == "push") SplitDataFlags(pushData, dataDir_, flags_["data-entry"]);
    } catch (const CLI::ParseError& error) {
        // exit prints the message or the help text and returns CLI11's code; its various nonzero
        // codes all become 2.
        exitStatus_ = app.exit(error) == 0 ? 0 : 2;
    }
}

// Returns a copy of the values in the order given, so for a flag that counts once the caller takes
// the last. A flag that was not given and a name that does not exist both yield an empty list.
std::vector<std::string> CommandLine::FlagValues(const std::string& name) const {
    auto it = flags_.find(name);
    return it == flags_.end() ? std::vector<std::string>() : it->second;
}
