// Documents in the game's small XML dialect: elements with attributes and nested elements.
#pragma once

#include <cstddef>
#include <list>
#include <string>

namespace xml {

class property {
public:
    property();
    property(const std::string& name, const std::string& value);
    property(const std::string& name, const double& number);

    std::string getName() const;
    std::string getString() const;
    double getNumber() const;
    void setName(const std::string& n);
    void setString(const std::string& s);
    void setNumber(const double& number);

    std::string name;
    std::string value;
};

// A document read from a file is a root item named "_" holding the file's top-level elements.
class item {
public:
    item();

    // Replaces this item by the document read from the file; on failure throws and leaves the
    // item as it was: a std::string when the file cannot be opened, a C string otherwise.
    void load(const std::string& path);
    // Throws a C string when the file cannot be opened for writing.
    void save(const std::string& path);

    std::string name;
    std::list<property> propertyList;
    std::list<item> subItemList;
};

// Deepest nesting the reader accepts, top-level elements being at depth 1. Real levels nest three
// deep; the bound keeps the recursive copy, destruction and writing of a read tree off the end of
// the stack.
constexpr std::size_t maxDepth = 4096;
// The largest file the reader takes, in bytes: far more than any level, little enough to hold.
constexpr std::size_t maxFileBytes = std::size_t(256) << 20;

std::string stringOfDouble(const double& number);
double doubleOfString(const std::string& text);

} // namespace xml
