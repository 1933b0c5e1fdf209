// The default memory ceiling of a search and the size texts of --max-memory.
#include "memoryBudget.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

// Settles how many bytes a search may take, and converts such sizes from and to text. A request is
// cut to the room left under the address-space limit. A request of 0 goes to defaultMemoryCeiling,
// which comes back here with a nonzero amount, so the two calls end.
std::size_t memoryCeiling(std::size_t asked) {
    if (asked == 0)
        return defaultMemoryCeiling();
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return asked;
    // What the process maps already is not there to take: an allocation past the rest would
    // fail, and some allocators end the process then rather than throw.
    std::size_t mapped = 0;
    // If this cannot be read, mapped stays 0 and the whole limit counts as room.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0;
        if (std::fscanf(statm, "%lu", &pages) == 1)
            mapped =
                static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    // The subtraction is unsigned and would wrap to a huge room if more were mapped than the
    // limit.
    const std::size_t room = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
    return std::min(asked, room);
}

std::size_t defaultMemoryCeiling() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return memoryCeiling(std::numeric_limits<std::size_t>::max());
    // Under 4 pages the quarter is 0, which memoryCeiling would send back here endlessly; hence at
    // least 1.
    return memoryCeiling(std::max<std::size_t>(1, static_cast<std::size_t>(pages) / 4 *
                                                      static_cast<std::size_t>(pageSize)));
}

bool parseMemorySize(const std::string& text, std::size_t& bytes) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Eighteen digits always fit stoull, so it cannot throw; "64MB" fails for its second letter.
    if (digits == 0 || digits > 18 || text.size() > digits + 1)
        return false;
    int shift = 0;
    if (text.size() > digits) {
        const char unit = text[digits];
        shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : -1;
        if (shift < 0)
            return false;
    }
    const unsigned long long value = std::stoull(text.substr(0, digits));
    // Shifting the maximum down tests for overflow without overflowing; bytes is untouched on
    // failure.
    if (value == 0 || value > (std::numeric_limits<std::size_t>::max() >> shift))
        return false;
    bytes = static_cast<std::size_t>(value) << shift;
    return true;
}

std::string memoryText(std::size_t bytes) {
    // 1572864 gives "1 MB", 1023 gives "0 KB".
    return bytes >= std::size_t(1) << 20 ? std::to_string(bytes >> 20) + " MB"
                                         : std::to_string(bytes >> 10) + " KB";
}
