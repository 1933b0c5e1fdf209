// The level browser. Placeholder until the browser lands: the player leaves at once.
#include "explorer.hpp"

bool explore(std::string&, gameWindow&, int&) {
    return false;
}
int lowerInt(float x) {
    return x >= 0 ? static_cast<int>(x) : static_cast<int>(x) - 1;
}
float Fabs(float x) {
    return x >= 0 ? x : -x;
}
