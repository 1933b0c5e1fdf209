// The loop shared by the commands that take directories.
#include "toolCommands.hpp"

#include <iostream>
#include <stdexcept>

int forEachDirectory(const arguments& args, const char* usage,
                     const std::function<void(const std::string&)>& work) {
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
