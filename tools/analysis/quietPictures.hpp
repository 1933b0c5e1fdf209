// Keeps SFML's own complaints about pictures it cannot load off the tool's output.
#pragma once

#include <SFML/System/Err.hpp>
#include <streambuf>

// SFML reports every picture it cannot load on its error stream; the tools say so themselves.
class quietPictures {
public:
    quietPictures() : saved(sf::err().rdbuf(nullptr)) {}
    ~quietPictures() { sf::err().rdbuf(saved); }
    quietPictures(const quietPictures&) = delete;
    quietPictures& operator=(const quietPictures&) = delete;

private:
    std::streambuf* saved;
};
