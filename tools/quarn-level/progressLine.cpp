// The progress line of solve and generate.
#include "progressLine.hpp"

#include <iostream>
#include <unistd.h>

namespace {

const auto interval = std::chrono::milliseconds(500);

} // namespace

progressLine::progressLine(std::ostream& err, bool shown, std::function<clock::time_point()> now)
    : err(err), shown(shown), now(std::move(now)), started(this->now()), last(started) {}

progressLine::~progressLine() {
    clear();
}

void progressLine::update(const std::function<std::string()>& text) {
    if (!shown)
        return;
    const clock::time_point t = now();
    if (t - last < interval)
        return;
    last = t;
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(t - started).count();
    // Erased to the end of the line: the new text may be shorter than the last.
    err << "\r" << text() << ", " << seconds << " s\033[K" << std::flush;
    showing = true;
}

void progressLine::clear() {
    if (!showing)
        return;
    err << "\r\033[K" << std::flush;
    showing = false;
}

bool showsProgress(const std::ostream& err, bool quiet) {
    return !quiet && &err == &std::cerr && isatty(STDERR_FILENO);
}
