// Threads that share out work: each on its own share, or all of them through a breadth-first
// search, level by level.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs f(t) on `jobs` threads, t from 0, the calling thread's 0.
template <class F> void onThreads(std::size_t jobs, F f) {
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < jobs; ++t)
        threads.emplace_back([&f, t] { f(t); });
    f(0);
    for (std::thread& t : threads)
        t.join();
}

// Holds each of a fixed number of threads until all of them have come.
class barrier {
public:
    explicit barrier(std::size_t threads) : threads(threads) {}

    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        const std::size_t round = rounds;
        if (++waiting == threads) {
            waiting = 0;
            ++rounds;
            allCame.notify_all();
            return;
        }
        allCame.wait(hold, [&] { return rounds != round; });
    }

private:
    const std::size_t threads;
    std::size_t waiting = 0;
    std::size_t rounds = 0;
    std::mutex lock;
    std::condition_variable allCame;
};

// A breadth-first search on `jobs` threads: the threads share out the entries [begin, end) of a
// level, expand(t, i) expanding entry i on thread t; then next() on the calling thread gathers
// what they found and returns the end of the next level, which begins where this one ended.
// Ends with a level that found nothing, or as soon as `stop` is set. The first exception thrown
// by either is thrown again once every thread has finished its level.
template <class E, class N>
void levelByLevel(std::size_t jobs, std::size_t begin, std::size_t end,
                  const std::atomic<bool>& stop, E expand, N next) {
    barrier levelDone(jobs);
    std::atomic<std::size_t> taken{begin};
    std::exception_ptr failure;
    std::mutex failing;
    bool last = false;
    auto fail = [&] {
        const std::lock_guard<std::mutex> hold(failing);
        if (!failure)
            failure = std::current_exception();
    };
    onThreads(jobs, [&](std::size_t t) {
        // Entries are taken in runs: one at a time would have the threads wait on the counter.
        const std::size_t run = 64;
        for (;;) {
            try {
                for (std::size_t i; !stop && (i = taken.fetch_add(run)) < end;)
                    for (std::size_t k = i; k < std::min(end, i + run); ++k)
                        expand(t, k);
            } catch (...) {
                fail();
            }
            levelDone.wait();
            if (t == 0) {
                try {
                    const std::size_t nextEnd = failure || stop ? end : next();
                    last = nextEnd == end;
                    begin = end;
                    end = nextEnd;
                    taken = begin;
                } catch (...) {
                    fail();
                    last = true;
                }
            }
            levelDone.wait();
            if (last)
                break;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}
