// XML documents. Placeholder until the reader and writer land: no file can be read or written.
#include "xml.hpp"

namespace xml {

property::property() {}
property::property(const std::string& name, const std::string& value) : name(name), value(value) {}
property::property(const std::string& name, const double&) : name(name) {}
std::string property::getName() const {
    return name;
}
std::string property::getString() const {
    return value;
}
double property::getNumber() const {
    return 0;
}
void property::setName(const std::string& n) {
    name = n;
}
void property::setString(const std::string& s) {
    value = s;
}
void property::setNumber(const double&) {}
item::item() {}
void item::load(const std::string& path) {
    throw std::string("error with the filename:") + path;
}
void item::save(const std::string&) {
    throw "erreur, impossible d'ouvrir le fichier";
}
std::string stringOfDouble(const double&) {
    return std::string();
}
double doubleOfString(const std::string&) {
    return 0;
}

} // namespace xml
