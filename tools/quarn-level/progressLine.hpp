// A long run's progress as one line on a terminal, rewritten at most twice a second.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

class progressLine {
public:
    using clock = std::chrono::steady_clock;

    // Shows nothing unless `shown`; `now` tells the time (the tests give their own).
    progressLine(std::ostream& err, bool shown,
                 std::function<clock::time_point()> now = &clock::now);
    progressLine(const progressLine&) = delete;
    progressLine& operator=(const progressLine&) = delete;
    ~progressLine();

    // Rewrites the line with `text` and the seconds elapsed, unless it was written less than
    // half a second ago (or the run began less than half a second ago: a short run shows none).
    void update(const std::function<std::string()>& text);
    // Erases the line, before the results are printed.
    void clear();

private:
    std::ostream& err;
    const bool shown;
    const std::function<clock::time_point()> now;
    const clock::time_point started;
    clock::time_point last;
    bool showing = false;
};

// Whether a command's progress goes to `err`: the process's standard error, a terminal, and no
// --quiet.
bool showsProgress(const std::ostream& err, bool quiet);
