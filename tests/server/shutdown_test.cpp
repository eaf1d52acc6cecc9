// SIGTERM stops the service cleanly, whatever threads its store runs.

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using Shutdown = StoreTest;

TEST_P(Shutdown, SigtermStopsTheServiceWithExitStatusZero) {
    const auto log = (dir_.path() / "service.log").string();
    auto service = start({}, log);
    const Client client(*service);
    const auto player = client.register_player("device-1", "ppp");
    // A write goes through before the signal, so the store has already done work when it is told
    // to stop.
    ASSERT_TRUE(accepted(client.team_score(false, player, "5", "Delhi")));
    EXPECT_EQ(service->terminate(), 0);
    // Read only once terminate() has returned the exit status; a missing or empty log leaves the
    // text empty, which fails the search below.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("stopping on signal"), std::string::npos) << text.str();
}

RUN_ON_BOTH_STORES(Shutdown);

}  // namespace
}  // namespace server_test
