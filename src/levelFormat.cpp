// The choice of an end-of-level effect, as a level's file makes it.
#include "levelFormat.hpp"

#include <utility>

effectContainer::effectContainer() : isPredefined(true), predefinedKind(0) {}
effectContainer::effectContainer(int kind) : isPredefined(true), predefinedKind(kind) {}
effectContainer::effectContainer(std::string text)
    : isPredefined(false), customEffect(std::move(text)), predefinedKind(0) {}
