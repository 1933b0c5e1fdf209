// Fuzz target: the XML reader on the raw bytes of a file, and the writer on what it read.
#include "scratchDir.hpp"
#include "xml.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A name the writer can put down unquoted and the reader gives back: a run of bytes that
// separate nothing.
bool plainName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '<' || c == '>' || c == '=' || c == '/' || c == '"')
            return false;
    }
    return true;
}

// Values need no test: the reader never puts a quote or a line feed in one, and the writer
// quotes them all.
bool writable(const xml::item& element) {
    if (!plainName(element.name))
        return false;
    for (const xml::property& p : element.propertyList) {
        if (!plainName(p.name))
            return false;
    }
    for (const xml::item& child : element.subItemList) {
        if (!writable(child))
            return false;
    }
    return true;
}

bool same(const xml::item& a, const xml::item& b) {
    if (a.name != b.name || a.propertyList.size() != b.propertyList.size() ||
        a.subItemList.size() != b.subItemList.size())
        return false;
    auto pb = b.propertyList.begin();
    for (const xml::property& pa : a.propertyList) {
        if (pa.name != pb->name || pa.value != pb->value)
            return false;
        ++pb;
    }
    auto cb = b.subItemList.begin();
    for (const xml::item& ca : a.subItemList) {
        if (!same(ca, *cb++))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made at the first input, removed at a normal exit: the input is read from a file, as the
    // game reads it.
    static const scratchDir scratch;
    const std::string read = scratch / "read.xml", written = scratch / "written.xml";
    scratch.write("read.xml", {reinterpret_cast<const char*>(data), size});
    xml::item document;
    try {
        document.load(read);
    } catch (const char*) {
        return 0; // a rejected document; the file itself always opens
    }
    // Whatever the writer can express must come back unchanged.
    for (const xml::item& element : document.subItemList) {
        if (!writable(element))
            return 0;
    }
    document.save(written);
    xml::item back;
    back.load(written);
    if (!same(document, back)) {
        std::fputs("the written document reads back differently\n", stderr);
        std::abort();
    }
    return 0;
}
