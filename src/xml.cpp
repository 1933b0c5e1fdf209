// Documents in the game's small XML dialect: the tree, its number view, the reader and the writer.
#include "xml.hpp"

#include "checkedFile.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace xml {

namespace {

const char* const lessExpected = "error \"<\" expected";
const char* const endOfFile = "error end of file";
const char* const lackText = "error we lack a text";
const char* const equalExpected = "error \"=\" expected";
const char* const greaterExpected = "error \">\" expected";
const char* const incorrectClose = "incorrect close tags";
const char* const endOfTags = "error: end of tags ";
const char* const tooDeep = "error nesting too deep";

enum tokenType { tokenOpen, tokenClose, tokenEqual, tokenSlash, tokenText, tokenEnd };

// A text token views the document text, which outlives the parse; other tokens have no text.
struct token {
    tokenType type;
    std::string_view text;
};

// Only space and tab separate tokens; line feeds are gone before tokenizing, and carriage
// returns, control bytes and bytes above 127 belong to text runs.
constexpr std::array<bool, 256> makeOrdinary() {
    std::array<bool, 256> ordinary{};
    for (int byte = 0; byte < 256; ++byte)
        ordinary[byte] = true;
    for (unsigned char special : {' ', '\t', '<', '>', '=', '/', '"'})
        ordinary[special] = false;
    return ordinary;
}
constexpr std::array<bool, 256> ordinaryByte = makeOrdinary();

// Drops the line feeds from the bytes; gives where the kept bytes end.
char* dropLineFeeds(char* first, char* last) {
    char* kept = first;
    for (;;) {
        char* feed =
            static_cast<char*>(std::memchr(first, '\n', static_cast<std::size_t>(last - first)));
        const std::size_t run = static_cast<std::size_t>((feed ? feed : last) - first);
        if (kept != first)
            std::memmove(kept, first, run);
        kept += run;
        if (feed == nullptr)
            return kept;
        first = feed + 1;
    }
}

// Cuts the text into tokens on demand; the parser never needs more than two ahead.
class tokenizer {
public:
    explicit tokenizer(std::string_view text) : pos(text.data()), end(text.data() + text.size()) {}

    token next() {
        while (pos != end && (*pos == ' ' || *pos == '\t'))
            ++pos;
        if (pos == end)
            return {tokenEnd, {}};
        switch (*pos) {
        case '<':
            ++pos;
            return {tokenOpen, {}};
        case '>':
            ++pos;
            return {tokenClose, {}};
        case '=':
            ++pos;
            return {tokenEqual, {}};
        case '/':
            ++pos;
            return {tokenSlash, {}};
        case '"': {
            // No escapes: the next quote ends the run, and an unclosed one runs to the end.
            const char* first = ++pos;
            const void* close = std::memchr(first, '"', static_cast<std::size_t>(end - first));
            const char* last = close ? static_cast<const char*>(close) : end;
            pos = close ? last + 1 : end;
            return {tokenText, {first, static_cast<std::size_t>(last - first)}};
        }
        default: {
            const char* first = pos;
            while (pos != end && ordinaryByte[static_cast<unsigned char>(*pos)])
                ++pos;
            return {tokenText, {first, static_cast<std::size_t>(pos - first)}};
        }
        }
    }

private:
    const char* pos;
    const char* end;
};

class parser {
public:
    explicit parser(std::string_view text)
        : tokens(text), current(tokens.next()), following(tokens.next()) {}

    bool atEnd() const { return current.type == tokenEnd; }

    // Reads one element with its whole subtree into the empty item. Elements still open wait on
    // an explicit stack, so nesting costs no call depth.
    void getSubItem(item& top) {
        std::vector<item*> open;
        item* element = &top;
        for (;;) {
            if (startTag(*element, open.size() + 1))
                open.push_back(element);
            while (!open.empty() && current.type == tokenOpen && following.type == tokenSlash) {
                endTag(*open.back());
                open.pop_back();
            }
            if (open.empty())
                return;
            element = &open.back()->subItemList.emplace_back();
        }
    }

private:
    void advance() {
        current = following;
        following = tokens.next();
    }

    // Consumes the current token, which must be of the type; gives its text.
    std::string_view expect(tokenType type, const char* message) {
        if (current.type == tokenEnd)
            throw endOfFile;
        if (current.type != type)
            throw message;
        const std::string_view text = current.text;
        advance();
        return text;
    }

    // Reads a start tag into the empty item; true when content and a closing tag follow it.
    bool startTag(item& element, std::size_t depth) {
        expect(tokenOpen, lessExpected);
        if (depth > maxDepth)
            throw tooDeep;
        // Strings made at the text's size: assigned into an empty string, a name of more than
        // 15 bytes got room for 30, through the library's general replace.
        element.name = std::string(expect(tokenText, lackText));
        while (current.type == tokenText) {
            property& attribute = element.propertyList.emplace_back();
            attribute.name = std::string(current.text);
            advance();
            expect(tokenEqual, equalExpected);
            attribute.value = std::string(expect(tokenText, lackText));
        }
        switch (current.type) {
        case tokenSlash:
            advance();
            expect(tokenClose, greaterExpected);
            return false;
        case tokenClose:
            advance();
            return true;
        case tokenEnd:
            throw endOfFile;
        default:
            throw endOfTags;
        }
    }

    // Reads the closing tag at "<" "/", which must name the element.
    void endTag(const item& element) {
        advance();
        advance();
        if (expect(tokenText, lackText) != element.name)
            throw incorrectClose;
        expect(tokenClose, greaterExpected);
    }

    tokenizer tokens;
    token current;
    token following;
};

item read(std::string_view text) {
    item root;
    root.name = "_";
    parser tokens(text);
    while (!tokens.atEnd())
        tokens.getSubItem(root.subItemList.emplace_back());
    return root;
}

void saveAux(const item& element, std::ofstream& file, int depth) {
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    file << indent << '<' << element.name;
    for (const property& attribute : element.propertyList)
        file << ' ' << attribute.name << "=\"" << attribute.value << '"';
    if (element.subItemList.empty()) {
        file << "/>";
        return;
    }
    file << '>';
    for (const item& child : element.subItemList) {
        file << std::endl;
        saveAux(child, file, depth + 1);
    }
    file << std::endl << indent << "</" << element.name << '>';
}

} // namespace

property::property() {}
property::property(const std::string& name, const std::string& value) : name(name), value(value) {}
property::property(const std::string& name, const double& number)
    : name(name), value(stringOfDouble(number)) {}

std::string property::getName() const {
    return name;
}
std::string property::getString() const {
    return value;
}
double property::getNumber() const {
    return doubleOfString(value);
}
void property::setName(const std::string& n) {
    name = n;
}
void property::setString(const std::string& s) {
    value = s;
}
void property::setNumber(const double& number) {
    value = stringOfDouble(number);
}

item::item() {}

void item::load(const std::string& path) {
    // Levels name their own descriptions: a FIFO, a device or a huge file is a file that cannot
    // be opened as one.
    std::string text;
    if (readRegularFile(path, maxFileBytes, text) != fileStatus::read)
        throw std::string("error with the filename:") + path;
    // The bytes on both sides of a line break meet, so a break is not white space.
    text.resize(
        static_cast<std::size_t>(dropLineFeeds(&text[0], &text[0] + text.size()) - text.data()));
    // Built aside, so a failed read leaves this item as it was.
    *this = read(text);
}

void item::save(const std::string& path) {
    std::ofstream file(path);
    if (!file.is_open())
        throw "erreur, impossible d'ouvrir le fichier";
    if (name != "_") {
        saveAux(*this, file, 0);
        return;
    }
    // A root stands for no element: only its sub-items are written.
    bool first = true;
    for (const item& child : subItemList) {
        if (!first)
            file << std::endl;
        first = false;
        saveAux(child, file, 0);
    }
}

std::string stringOfDouble(const double& number) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << number;
    return text.str();
}

double doubleOfString(const std::string& text) {
    // The stream's extraction, without a stream: it skips white space, takes the longest run of
    // sign, digits, one decimal point and an exponent (whose "e" needs a digit before it and
    // may carry a sign), and reads 0 unless that whole run is a number. A stream per number
    // made loading a level of many squares several times slower.
    const char* const first = text.data();
    const char* const last = first + text.size();
    const char* p = first;
    while (p != last && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const char* const start = p;
    if (p != last && (*p == '+' || *p == '-'))
        ++p;
    const char* const unsignedStart = p;
    bool digits = false, point = false, exponent = false;
    for (; p != last; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
        } else if (*p == '.' && !point && !exponent) {
            point = true;
        } else if ((*p == 'e' || *p == 'E') && digits && !exponent) {
            exponent = true;
            if (p + 1 != last && (p[1] == '+' || p[1] == '-'))
                ++p;
        } else {
            break;
        }
    }
    // from_chars takes no plus sign, and the run ends at `p` either way.
    const char* const parseFrom = start != unsignedStart && *start == '+' ? unsignedStart : start;
    double number = 0;
    const std::from_chars_result result = std::from_chars(parseFrom, p, number);
    if (result.ec == std::errc() && result.ptr == p)
        return number;
    if (result.ec != std::errc::result_out_of_range)
        return 0;
    // Beyond the range of a double, as the stream has it: the largest double, or what the C
    // library gives below the smallest.
    std::istringstream stream(std::string(start, p));
    stream.imbue(std::locale::classic());
    // A failed extraction stores 0 (the largest double on overflow).
    number = 0;
    stream >> number;
    return number;
}

} // namespace xml
