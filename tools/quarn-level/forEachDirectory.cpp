// What the commands share: the loop over directories, the texts of counts and usage lines.
#include "toolCommands.hpp"

#include <iostream>
#include <stdexcept>

// Runs one command's work on each directory in turn; an exception is reported under the
// directory's name and sets status 1, but the remaining directories are still handled.
int forEachDirectory(const arguments& args, const char* usage,
                     const std::function<void(const std::string&)>& work) {
    // No directory at all is a usage mistake, told apart by status 2.
    if (args.empty()) {
        std::cerr << "usage: quarn-level " << usage << "\n";
        return 2;
    }
    int status = 0;
    for (const std::string& dir : args) {
        try {
            work(dir);
        } catch (const std::exception& e) {
            std::cerr << dir << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

std::string counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string usage(const std::string& help) {
    return help.substr(0, help.find('\n') + 1);
}
