/*
 * Gives each test a server process of its own, an HTTP client for it, and helpers that read, write
 * and listen with admin rights unless told otherwise. SetUp calls Start, so a derived fixture that
 * overrides SetUp must call this one before using server or client.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "BackendProcess.h"
#include "EventStreamReader.h"
#include "TestStore.h"

namespace snortlock::backend::testing {

// A real server on a fresh data folder, with short keep-alive and token lifetimes.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--keep-alive", "0.2"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<BackendProcess>(data.Path(), args);
        client = server->Client();
    }

    // Admin writes and reads of the database (the path without ".json").
    void AdminPut(const std::string& path, const Json& value) {
        auto result = client->Put(Address(path).c_str(), server->AdminHeaders(), value.dump(), "application/json");
        // An ASSERT in a helper leaves only the helper. The calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    Json AdminGet(const std::string& path) {
        auto result = client->Get(Address(path).c_str(), server->AdminHeaders());
        EXPECT_TRUE(result);
        return result ? Json::parse(result->body) : Json();
    }
    std::unique_ptr<EventStreamReader> Listen(const std::string& path, const std::string& auth = {}) {
        // An empty `auth` means the admin, so this helper cannot open an anonymous stream.
        std::string target = Address(path) + "?auth=" + (auth.empty() ? server->AdminCredential() : auth);
        return std::make_unique<EventStreamReader>(server->Url(), target);
    }

    // The root may be given as "" or "/"; both become "/.json".
    static std::string Address(const std::string& path) { return (path.empty() ? "/" : path) + ".json"; }

    // Declared first so that it is destroyed last: the client and the server object go before the
    // folder the server works in.
    TempDir data;
    std::unique_ptr<BackendProcess> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace snortlock::backend::testing
