// Tests of the ordered pool on its own: the order of its reports and its bound on files in flight.
#include "ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::scan {
namespace {

using namespace std::chrono_literals;

Outcome Named(const std::string& path) {
  FileResult result;
  result.path = path;
  return {result, std::nullopt};
}

TEST(OrderedPool, ReportsInTheOrderQueuedWhateverOrderTheFilesFinishIn) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    std::vector<std::string> reported;
    std::atomic<int> reporting{0};
    bool overlapped = false;
    {
      OrderedPool pool(
          threads,
          [](const FileToInspect& file) {
            // Later files often finish first: each takes a random short time.
            thread_local std::minstd_rand random(std::hash<std::string>{}(file.path));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
            return Named(file.path);
          },
          [&](const Outcome& outcome) {
            overlapped = overlapped || reporting.fetch_add(1) != 0;
            reported.push_back(outcome.result->path);
            reporting.fetch_sub(1);
          });
      for (int i = 0; i < 200; ++i) {
        if (i % 37 == 5) {
          pool.Add(Named("known " + std::to_string(i)));  // an outcome known without a thread
        } else {
          pool.Inspect(std::to_string(i));
        }
      }
      pool.Finish();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) expected.push_back((i % 37 == 5 ? "known " : "") + std::to_string(i));
    EXPECT_EQ(reported, expected) << threads << " threads";
    EXPECT_FALSE(overlapped) << "two reports ran at once, " << threads << " threads";
  }
}

TEST(OrderedPool, HoldsAtMostEightFilesPerThreadAndInspectsOnItsThreadsOnly) {
  // Every inspection waits for the gate: the queueing thread must stop once the window is full.
  constexpr unsigned kThreads = 3;
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int inspecting = 0, most_inspecting = 0;
  std::atomic<std::size_t> queued{0}, reported{0};
  std::size_t most_in_flight = 0;
  OrderedPool pool(
      kThreads,
      [&](const FileToInspect& file) {
        std::unique_lock lock(mutex);
        most_inspecting = std::max(most_inspecting, ++inspecting);
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --inspecting;
        return Named(file.path);
      },
      [&](const Outcome&) { reported.fetch_add(1); });
  std::thread producer([&] {
    for (int i = 0; i < 500; ++i) {
      pool.Inspect(std::to_string(i));
      // What was queued and not yet handed to the report; one report may be on its way out.
      most_in_flight = std::max(most_in_flight, queued.fetch_add(1) + 1 - reported.load());
    }
  });
  const std::size_t window = kThreads * OrderedPool::kFilesPerThread;
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return inspecting == static_cast<int>(kThreads); }));
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (queued.load() < window && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);  // room for a queueing past the window to show
  EXPECT_EQ(queued.load(), window);
  EXPECT_EQ(reported.load(), 0u);
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  producer.join();
  pool.Finish();
  EXPECT_EQ(reported.load(), 500u);
  EXPECT_LE(most_in_flight, window + 1);
  EXPECT_EQ(most_inspecting, static_cast<int>(kThreads));
}

}  // namespace
}  // namespace orvanta::scan
