/*
 * Runs the backend's binary as a child process, once for each row of a table of command lines, and
 * checks how it exits and which output stream it writes to. RunBackend turns a row's arguments
 * into an Outcome, which the test's loop compares with the row. The rows share one scratch folder,
 * holding a data folder made beforehand, a plain file, and a path that must stay absent to the
 * end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BackendProcess.h"

namespace snortlock::backend::testing {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunBackend(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    std::vector<std::string> argv = {BackendProcess::Binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto errFile = scratch / "stderr.txt";
    // Stderr goes to a file, so a child that writes a lot there cannot block while this side is
    // still reading stdout to its end. Waiting comes last for the same reason: a child stuck on
    // unread output would never exit.
    testsupport::ChildProcess process(argv, {.captureStdout = true, .stderrFile = errFile});
    std::string out = process.ReadAll();
    int status = process.Wait();
    std::stringstream err;
    // An empty file inserts nothing and sets failbit on the string stream, but str() still returns
    // "", as the rows with status 0 require.
    err << std::ifstream(errFile).rdbuf();
    return {status, out, err.str()};
}

TEST(CommandLineTest, HelpAndVersionGoToStdoutAndBadLinesAreRefusedOnStderr) {
    TempDir scratch;
    const std::string data = (scratch.Path() / "data").string();
    // Where a refused line would be served if it were taken: not a folder, so it cannot be.
    const std::string file = (scratch.Path() / "file").string();
    std::ofstream(file) << "x";
    { BackendProcess made(data); }  // a data folder, no longer served
    const std::string typo = data + "-typo";
    struct Case {
        std::vector<std::string> args;
        int status;
        // A row may leave this out: an empty text is found at position 0 of any output, so the
        // "list" row checks just its status and a silent stderr.
        std::string outHas = {};  // for exit 0: a text stdout holds
    };
    // Status 2 marks a line refused for its options or arguments, 1 a well-formed command that
    // fails when carried out, such as "set" with a value that is not JSON.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "serve"},
        {{"-h"}, 0, "serve"},
        {{"help"}, 0, "add-clip"},
        {{"serve", "--help"}, 0, "--max-body"},
        {{"push", "-h"}, 0, "--device"},
        {{"--version"}, 0, "1.0.0\n"},
        {{"get", "--data=" + data, "/x"}, 0, "null\n"},
        {{}, 2},
        {{"no-such-command", "--data", data}, 2},
        {{"serve", "--data", file, "--bogus", "1"}, 2},
        {{"serve", "--data", file, "--port", "99999"}, 2},
        {{"serve", "--data", file, "--port", "-1"}, 2},
        {{"serve", "--data", file, "--port", "1.5"}, 2},
        {{"serve", "--data", file, "--keep-alive", "0"}, 2},
        {{"serve", "--data", file, "--max-body", "lots"}, 2},
        {{"serve", "--help"}, 0, "open-file limit"},
        // Values that would overflow or mean no limit at all.
        {{"serve", "--data", file, "--max-body", "-1"}, 2},
        {{"serve", "--data", file, "--head-timeout", "1e300"}, 2},
        {{"serve", "--data", file, "--keep-alive", "1e-9"}, 2},
        {{"serve", "--data", file, "--token-lifetime", "9223372036854775807"}, 2},
        {{"serve", "--data", file, "--max-connections", "0"}, 2},
        {{"serve", "--data", file, "--compact-after", "0"}, 2},
        {{"serve", "--data", file, "--compact-after", "1.5"}, 2},
        {{"serve", "--port", "0"}, 2},
        {{"get", "--data", data}, 2},
        {{"get", "--data", data, "/x", "/y"}, 2},
        {{"set-config", "--data", data, "only-a-key"}, 2},
        {{"set", "--data", data, "a/b", "not json"}, 1},
        {{"list", "--data", data, "/"}, 0},
        // A folder that is not a data folder is refused, and not made.
        {{"get", "--data", typo, "/x"}, 1},
        {{"events", "--data", typo}, 1},
        {{"set-config", "--data", typo, "loading_period", "12"}, 1},
        {{"ads-outcome", "--data", typo, "no-fill"}, 1},
        // Listening everywhere, the addresses handed out must be the public one.
        {{"serve", "--data", data, "--listen", "0.0.0.0"}, 2},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        Outcome outcome = RunBackend(c.args, scratch.Path());
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.status == 0) {
            EXPECT_NE(outcome.out.find(c.outHas), std::string::npos) << outcome.out;
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_EQ(outcome.out, "");
            EXPECT_NE(outcome.err, "");
        }
    }
    // Checked after the loop, so it covers all four commands that were given the mistyped folder.
    EXPECT_FALSE(std::filesystem::exists(typo));
}

}  // namespace
}  // namespace snortlock::backend::testing
