// Unit squares. Placeholder until the pieces land.
#include "carre.hpp"

carre::carre(int x, int y, int width, int height)
    : x(x), y(y), width(width), height(height), savedX(x), savedY(y), nbPossibleEndPositions(0) {}
