/*
 * Checks how a deep link is read from the command line and how it travels from a second start of
 * the game to the instance that listens. The hand-over test works in one process, with two
 * DeepLinks objects on the same temporary folder and PumpUntil delivering what arrived.
 */
#include "engine/net/DeepLinks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"

using engine::net::DeepLinkEventArgs;
using engine::net::DeepLinks;
using nettest::PumpUntil;

TEST(DeepLinks, CommandLineLinksAreFoundInBothSpellings) {
    const char* spaced[] = {"game", "--headless", "--deep-link", "snortlock://open?clip=1"};
    const char* joined[] = {"game", "--deep-link=snortlock://x"};
    const char* none[] = {"game", "--deep-link"};
    EXPECT_EQ(DeepLinks::FromCommandLine(4, spaced), "snortlock://open?clip=1");
    EXPECT_EQ(DeepLinks::FromCommandLine(2, joined), "snortlock://x");
    EXPECT_EQ(DeepLinks::FromCommandLine(2, none), std::nullopt);
    for (const char* bad : {"", "no-scheme", "://x", "a://b\nc"}) EXPECT_FALSE(DeepLinks::IsAcceptable(bad)) << bad;
}

TEST(DeepLinks, ALaterStartHandsItsLinkToTheRunningInstance) {
    nettest::TempFolder folder;
    // A socket left behind by a crash is taken over.
    std::ofstream(folder.File("deeplink.sock")) << "stale";
    DeepLinks::Raise("snortlock://at-start");  // before anyone listens: kept for the first subscriber
    // The condition is never true, so this just pumps for 5 ms with nobody subscribed.
    PumpUntil([] { return false; }, std::chrono::milliseconds(5));
    std::vector<std::string> links;
    auto id = DeepLinks::Subscribe([&](const DeepLinkEventArgs& e) { links.push_back(e.Url); });
    {
        DeepLinks running(folder.Path());
        ASSERT_EQ(running.Listen(), "");
        DeepLinks second(folder.Path());
        EXPECT_NE(second.Listen(), "");  // one listener per data folder
        EXPECT_TRUE(DeepLinks::SendToRunningInstance(folder.Path(), "snortlock://from-second"));
        ASSERT_TRUE(PumpUntil([&] { return links.size() == 2; }));
    }
    EXPECT_EQ(links, (std::vector<std::string>{"snortlock://at-start", "snortlock://from-second"}));
    // The listener went with the scope above, so nobody takes the link.
    EXPECT_FALSE(DeepLinks::SendToRunningInstance(folder.Path(), "snortlock://nobody"));
    // The event is static and would outlive links, which the handler captures by reference.
    DeepLinks::DeepLinkReceived.Unsubscribe(id);
}
