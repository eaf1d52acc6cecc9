// The log's latency summary: percentiles read from its buckets, per kind of request, and a
// fresh start after each summary.

#include "latency_summary.hpp"

#include <cstdio>
#include <gtest/gtest.h>

namespace leaderboard {
namespace {

// The number after label in text ("p99 6.00 ms" -> 6.0), or -1.
double figure(const std::string& text, const std::string& label) {
    const auto at = text.find(label + " ");
    if (at == std::string::npos) return -1;
    return std::stod(text.substr(at + label.size() + 1));
}

TEST(LatencySummary, PercentilesComeFromTheRightRequestsAndNeverPassTheLargest) {
    LatencySummary summary;
    EXPECT_EQ(summary.take(), "");
    // 990 writes of 1 ms and 10 of 150 ms: the p50 is near 1 ms, the p99 still 1 ms, the
    // p99.9's stall shows only in the max.
    for (int i = 0; i < 990; ++i) summary.add(RequestKind::write, 1000);
    for (int i = 0; i < 10; ++i) summary.add(RequestKind::write, 150000);
    // 100 board reads, one of them slow: the p99 is the 99th, not the slow one.
    for (int i = 0; i < 99; ++i) summary.add(RequestKind::board, 3000 + i);
    summary.add(RequestKind::board, 80000);
    const auto text = summary.take();
    SCOPED_TRACE(text);
    const auto writes = text.substr(0, text.find(", boards"));
    const auto boards = text.substr(text.find("boards"));
    EXPECT_EQ(writes.rfind("writes 1000 ", 0), 0u);
    EXPECT_NE(boards.find("boards 100 "), std::string::npos);
    EXPECT_EQ(text.find("other"), std::string::npos);  // none came
    // A bucket reads at most a quarter high.
    for (const auto& [part, label, low, high] :
         {std::tuple{writes, "p50", 1.0, 1.25}, std::tuple{writes, "p99", 1.0, 1.25},
          std::tuple{writes, "max", 150.0, 150.0}, std::tuple{boards, "p50", 3.0, 3.75},
          std::tuple{boards, "p99", 3.0, 3.75}, std::tuple{boards, "max", 80.0, 80.0}}) {
        SCOPED_TRACE(part + " " + label);
        EXPECT_GE(figure(part, label), low);
        EXPECT_LE(figure(part, label), high);
    }
    // Each summary covers the requests since the last one.
    EXPECT_EQ(summary.take(), "");
    summary.add(RequestKind::other, 2);
    const auto next = summary.take();
    EXPECT_EQ(next.rfind("other 1 ", 0), 0u) << next;
    EXPECT_LE(figure(next, "p99"), 0.002 + 1e-9);
}

}  // namespace
}  // namespace leaderboard
