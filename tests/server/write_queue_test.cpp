// The write queue answers each job after its batch is closed, in order, a job that fails fails
// alone, and a slow answer does not hold up the writing of the next batch.

#include "write_queue.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace leaderboard {
namespace {

using namespace std::chrono_literals;

// What happened, in order, from any of the queue's threads.
class Events {
public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(WriteQueue, EachJobIsAnsweredInOrderOnlyAfterItsBatchIsClosed) {
    Events events;
    std::promise<void> open_gate;
    auto gate = open_gate.get_future().share();
    {
        WriteQueue queue(BatchHooks{[&] { events.add("open"); }, [&] { events.add("close"); }, {}});
        // The first job holds the writer, so the next three arrive together as one batch.
        std::promise<void> running;
        queue.post(
            [&] {
                running.set_value();
                gate.wait();
            },
            [&](std::exception_ptr) { events.add("done 0"); });
        running.get_future().wait();
        for (int i = 1; i <= 3; ++i) {
            queue.post(
                [&events, i] { events.add("job " + std::to_string(i)); },
                [&events, i](std::exception_ptr e) { events.add("done " + std::to_string(i) + (e ? "!" : "")); });
        }
        open_gate.set_value();
    }  // the queue runs what it holds before it goes
    // Answers run beside the next batch, so only their own order and their batch's close are fixed.
    const auto log = events.all();
    const auto at = [&](const std::string& event) { return std::find(log.begin(), log.end(), event) - log.begin(); };
    const auto writing = [&] {
        std::vector<std::string> rest;
        std::copy_if(log.begin(), log.end(), std::back_inserter(rest),
                     [](const std::string& e) { return e.rfind("done", 0) != 0; });
        return rest;
    }();
    EXPECT_EQ(writing, (std::vector<std::string>{"open", "close", "open", "job 1", "job 2", "job 3", "close"}));
    const auto second_close = std::find(log.begin() + at("job 1"), log.end(), "close") - log.begin();
    EXPECT_GT(at("done 0"), at("close"));
    EXPECT_GT(at("done 1"), second_close);
    EXPECT_LT(at("done 0"), at("done 1"));
    EXPECT_LT(at("done 1"), at("done 2"));
    EXPECT_LT(at("done 2"), at("done 3"));
    EXPECT_EQ(log.size(), 11u);
}

TEST(WriteQueue, AFailedCloseFailsEveryJobOfItsBatchAndAJobsOwnErrorIsItsOwn) {
    std::vector<std::string> outcomes;
    std::mutex mutex;
    const auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        outcomes.push_back(std::move(what));
    };
    const auto message = [](std::exception_ptr e) {
        try {
            if (e) std::rethrow_exception(e);
            return std::string("written");
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    bool abandoned = false;
    {
        WriteQueue queue(BatchHooks{{}, [] { throw std::runtime_error("disk full"); }, [&] { abandoned = true; }});
        queue.post([] {}, [&](std::exception_ptr e) { record(message(e)); });
        queue.post([] { throw std::runtime_error("bad job"); }, [&](std::exception_ptr e) { record(message(e)); });
        EXPECT_THROW(queue.run([] {}), std::runtime_error);
    }
    EXPECT_TRUE(abandoned);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], "disk full");
    EXPECT_EQ(outcomes[1], "bad job");
}

TEST(WriteQueue, AJobThatThrowsUndoesItsBatchAndTheOthersAreWrittenAgainAlone) {
    Events events;
    std::vector<std::string> outcomes(4);
    std::promise<void> open_gate;
    auto gate = open_gate.get_future().share();
    {
        WriteQueue queue(
            BatchHooks{[&] { events.add("open"); }, [&] { events.add("close"); }, [&] { events.add("abandon"); }});
        std::promise<void> running;
        queue.post(
            [&] {
                running.set_value();
                gate.wait();
            },
            [](std::exception_ptr) {});
        running.get_future().wait();
        int tries = 0;  // the second job fails on its first run only: alone it is written
        for (int i = 1; i <= 3; ++i) {
            queue.post(
                [&events, &tries, i] {
                    events.add("job " + std::to_string(i));
                    if (i == 2 && tries++ == 0) throw std::runtime_error("busy");
                    if (i == 3) throw std::runtime_error("bad job");
                },
                [&outcomes, i](std::exception_ptr e) {
                    try {
                        if (e) std::rethrow_exception(e);
                        outcomes[i] = "written";
                    } catch (const std::exception& error) {
                        outcomes[i] = error.what();
                    }
                });
        }
        open_gate.set_value();
    }
    const auto log = events.all();
    EXPECT_EQ(log, (std::vector<std::string>{"open", "close", "open", "job 1", "job 2", "abandon", "open", "job 1",
                                             "close", "open", "job 2", "close", "open", "job 3", "abandon"}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"", "written", "written", "bad job"}));
}

TEST(WriteQueue, ASlowAnswerDoesNotHoldUpTheNextBatch) {
    WriteQueue queue;
    std::promise<void> second_written;
    auto written = second_written.get_future();
    std::future_status seen = std::future_status::timeout;
    // The first job's answer waits until the second job has been written: with answers given on
    // the writer's thread, that would never happen.
    queue.post([] {}, [&](std::exception_ptr) { seen = written.wait_for(10s); });
    queue.run([&] { second_written.set_value(); });
    EXPECT_EQ(seen, std::future_status::ready);
}

}  // namespace
}  // namespace leaderboard
