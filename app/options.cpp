/*
 * Turns the command line into Options. CLI11 writes most values straight into the struct; what it
 * cannot express, such as whether a flag was given at all, is filled in after a successful parse.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

namespace app {

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
    CLI::App cli{"cricket: a batting game"};
    cli.add_flag("--headless", out.headless, "no window and no audio; time moves only when told");
    cli.add_flag("--driver", out.driver, "read automation commands on stdin, answer JSON lines on stdout");
    cli.add_option("--data-dir", out.dataDir, "where preferences, the device id and analytics are kept");
    cli.add_option("--config", out.configFile, "JSON file overriding settings by class and field")
        ->check(CLI::ExistingFile);
    auto* seed = cli.add_option("--seed", out.seed, "seed of the random source (a whole number)");
    std::string network;
    cli.add_option("--network", network, "force reachability: online or offline")
        ->check(CLI::IsMember({"online", "offline"}));
    cli.add_option("--log-file", out.logFile, "also write the log to this file");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives here as a ParseError; exit prints the text and gives 0 for
        // it, and a nonzero code for real errors.
        return cli.exit(e);
    }
    // Lets an explicit --seed 0 be told apart from no seed.
    out.seedGiven = seed->count() > 0;
    // Without the flag the optional stays empty, which is distinct from forced offline.
    if (!network.empty()) out.network = network == "online";
    if (out.dataDir.empty()) {
        const char* home = std::getenv("HOME");
        out.dataDir = std::string(home ? home : ".") + "/.local/share/cricket";
    }
    return std::nullopt;
}

}  // namespace app
