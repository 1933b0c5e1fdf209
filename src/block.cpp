// Blocks of squares. Placeholder until the pieces land.
#include "block.hpp"

block::block() : movable(true), direction(0), solidity(0) {}
