// Tests of the ordered pool on its own: the order of its records, its bound on jobs in flight,
// and threads the system refuses.
#include "ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace orvanta::scan {
namespace {

using namespace std::chrono_literals;
using Pool = OrderedPool<int, std::string>;

// Job i yields i % 4 records (none for some), "i.0", "i.1", ...; job i is submitted as a known
// record instead when i % 37 == 5.
std::vector<std::string> ExpectedRecords(int jobs) {
  std::vector<std::string> expected;
  for (int i = 0; i < jobs; ++i) {
    if (i % 37 == 5) {
      expected.push_back("known " + std::to_string(i));
      continue;
    }
    for (int r = 0; r < i % 4; ++r) expected.push_back(std::to_string(i) + "." + std::to_string(r));
  }
  return expected;
}

void SubmitAll(Pool& pool, int jobs) {
  for (int i = 0; i < jobs; ++i) {
    if (i % 37 == 5) {
      pool.Add("known " + std::to_string(i));
    } else {
      pool.Submit(i);
    }
  }
}

void RunRandomlyLong(int& job, std::vector<std::string>& records) {
  // Later jobs often finish first: each takes a random short time.
  thread_local std::minstd_rand random(static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
  for (int r = 0; r < job % 4; ++r) records.push_back(std::to_string(job) + "." + std::to_string(r));
}

TEST(OrderedPool, WritesInTheOrderSubmittedWhateverOrderTheJobsFinishIn) {
  constexpr int kJobs = 600;
  const std::thread::id submitter = std::this_thread::get_id();
  for (const unsigned threads : {1u, 2u, 3u, 8u, 15u, 64u}) {
    std::vector<std::string> written;
    bool elsewhere = false;
    Pool pool(threads, RunRandomlyLong, [&](std::string& record) {
      elsewhere = elsewhere || std::this_thread::get_id() != submitter;
      written.push_back(std::move(record));
    });
    SubmitAll(pool, kJobs);
    EXPECT_GE(pool.Workers(), 1u);
    pool.Finish();
    EXPECT_EQ(written, ExpectedRecords(kJobs)) << threads << " threads";
    EXPECT_FALSE(elsewhere) << "a record was written off the submitting thread, " << threads << " threads";
  }
}

TEST(OrderedPool, HoldsAtMostEightJobsPerThreadAndRunsThemOnItsThreadsOnly) {
  // Every job waits for the gate: the submitting thread must stop once the pool is full.
  constexpr unsigned kThreads = 3;
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int running = 0, most_running = 0;
  std::atomic<std::size_t> submitted{0}, written{0};
  std::size_t most_in_flight = 0;
  const std::thread::id submitter = std::this_thread::get_id();
  std::atomic<bool> ran_on_submitter{false};
  std::thread::id submitting;
  Pool pool(
      kThreads,
      [&](int& job, std::vector<std::string>& records) {
        std::unique_lock lock(mutex);
        ran_on_submitter = ran_on_submitter || std::this_thread::get_id() == submitting;
        most_running = std::max(most_running, ++running);
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --running;
        records.push_back(std::to_string(job));
      },
      [&](std::string&) { written.fetch_add(1); });
  std::thread producer([&] {
    {
      std::lock_guard lock(mutex);
      submitting = std::this_thread::get_id();
    }
    for (int i = 0; i < 500; ++i) {
      pool.Submit(i);
      // What was submitted and not yet written.
      most_in_flight = std::max(most_in_flight, submitted.fetch_add(1) + 1 - written.load());
    }
    pool.Finish();
  });
  const std::size_t room = kThreads * Pool::kJobsPerThread;
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return running == static_cast<int>(kThreads); }));
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (submitted.load() < room && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);  // time for a submission past the room to show
  EXPECT_EQ(submitted.load(), room);
  EXPECT_EQ(written.load(), 0u);
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  producer.join();
  EXPECT_EQ(written.load(), 500u);
  EXPECT_LE(most_in_flight, room);
  EXPECT_EQ(most_running, static_cast<int>(kThreads));
  EXPECT_FALSE(ran_on_submitter);
  EXPECT_NE(submitting, submitter);
}

TEST(OrderedPool, GoesOnWithTheThreadsTheSystemGrantsAndLosesNothing) {
  constexpr unsigned kThreads = 6;
  constexpr int kJobs = 400;
  // The system refuses the first, a middle and the last worker, and every one after it.
  for (const unsigned refused : {0u, kThreads / 2, kThreads - 1}) {
    unsigned asked = 0;
    // The jobs hold their workers busy until the refusal, so that the pool asks for each one.
    std::atomic<bool> refusal_seen{false};
    std::atomic<bool> ran_on_submitter{false};
    const std::thread::id submitter = std::this_thread::get_id();
    std::vector<std::string> written;
    {
      Pool pool(
          kThreads,
          [&](int& job, std::vector<std::string>& records) {
            if (std::this_thread::get_id() == submitter) ran_on_submitter = true;
            while (!refusal_seen) std::this_thread::sleep_for(100us);
            RunRandomlyLong(job, records);
          },
          [&](std::string& record) { written.push_back(std::move(record)); },
          [&](std::function<void()> body) {
            if (asked++ >= refused) {
              refusal_seen = true;
              throw std::system_error(EAGAIN, std::generic_category());
            }
            return std::thread(std::move(body));
          });
      SubmitAll(pool, kJobs);
      // Each refusal is taken as final: the pool asks no more after it.
      EXPECT_EQ(asked, std::min(refused + 1, kThreads)) << refused;
      EXPECT_LE(pool.Workers(), refused);
      pool.Finish();
    }
    EXPECT_EQ(written, ExpectedRecords(kJobs)) << "refused from worker " << refused;
    EXPECT_EQ(ran_on_submitter.load(), refused == 0) << "refused from worker " << refused;
  }
}

}  // namespace
}  // namespace orvanta::scan
