// Records solved levels one after another as the game does after each win, and prints each
// level's path once its record has returned: the progress tests kill it at random moments and
// full disks, then read the file it leaves.
#include "checkedFile.hpp"
#include "sauvegarde.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// progressRecorder PREFIX FIRST COUNT records PREFIX + n for n from FIRST, COUNT times.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: progressRecorder PREFIX FIRST COUNT\n", stderr);
        return 2;
    }
    // As the game: a write past a file-size limit fails instead of killing it.
    ignoreFileSizeSignal();
    const std::string prefix = argv[1];
    const long first = std::atol(argv[2]), count = std::atol(argv[3]);
    for (long n = first; n < first + count; n++) {
        // As the game's outer loop: the list is read again before each level is played.
        try {
            sauvegarde::init();
        } catch (const char*) {
            // No file yet: nothing recorded.
        }
        const std::string path = prefix + std::to_string(n);
        try {
            sauvegarde::terminate(path);
        } catch (const char* message) {
            std::fprintf(stderr, "%s\n", message);
            return 1;
        }
        // Unbuffered, so that what the test reads was recorded before the kill.
        const std::string line = path + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 3;
    }
    return 0;
}
