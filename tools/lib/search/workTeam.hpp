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

// A breadth-first search on `jobs` threads: the entries [begin, end) of a level are expanded by
// expand(t, i), entry i on thread t; then next() on the calling thread gathers what they found
// and returns the end of the next level, which begins where this one ended. A level of fewer
// than `shared` entries is expanded on the calling thread alone: waking the others costs more.
// Ends with a level that found nothing, or as soon as `stop` is set. The first exception thrown
// by either is thrown again once every thread has finished its level.
template <class E, class N>
void levelByLevel(std::size_t jobs, std::size_t begin, std::size_t end,
                  const std::atomic<bool>& stop, E expand, N next) {
    const std::size_t shared = 1024;
    std::mutex lock;
    std::condition_variable levelBegun, levelDone;
    std::size_t levels = 0; // levels shared out so far
    std::size_t busy = 0;   // threads still on the level shared out
    bool over = false;
    std::atomic<std::size_t> taken{0};
    std::size_t levelEnd = 0;
    std::exception_ptr failure;
    // Entries are taken in runs: one at a time would have the threads wait on the counter.
    auto share = [&](std::size_t t) {
        try {
            const std::size_t run = 64;
            for (std::size_t i; !stop && (i = taken.fetch_add(run)) < levelEnd;)
                for (std::size_t k = i; k < std::min(levelEnd, i + run); ++k)
                    expand(t, k);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    onThreads(jobs, [&](std::size_t t) {
        if (t != 0) {
            for (std::size_t seen = 0;;) {
                {
                    std::unique_lock<std::mutex> hold(lock);
                    levelBegun.wait(hold, [&] { return over || levels != seen; });
                    if (over)
                        return;
                    seen = levels;
                }
                share(t);
                const std::lock_guard<std::mutex> hold(lock);
                if (--busy == 0)
                    levelDone.notify_one();
            }
        }
        for (;;) {
            if (end - begin < shared || jobs == 1) {
                taken = begin;
                levelEnd = end;
                share(0);
            } else {
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    taken = begin;
                    levelEnd = end;
                    busy = jobs - 1;
                    ++levels;
                }
                levelBegun.notify_all();
                share(0);
                std::unique_lock<std::mutex> hold(lock);
                levelDone.wait(hold, [&] { return busy == 0; });
            }
            std::size_t nextEnd = end;
            if (!failure && !stop) {
                try {
                    nextEnd = next();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (nextEnd == end)
                break;
            begin = end;
            end = nextEnd;
        }
        {
            const std::lock_guard<std::mutex> hold(lock);
            over = true;
        }
        levelBegun.notify_all();
    });
    if (failure)
        std::rethrow_exception(failure);
}
