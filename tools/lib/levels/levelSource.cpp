// Level sources: the header and the maps of a level read into a plain value, and its level.xml.
#include "levelSource.hpp"

#include "niveau.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// A line of the source with the number it has in the file. Comment lines are dropped on reading,
// so a place in the list no longer gives that number, and the error messages need it.
struct line {
    int number;
    std::string text;
};

bool isBlock(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isTarget(char c) {
    return c >= 'a' && c <= 'z';
}
// Both cases of a letter stand for one block: 'c' gives 'C'. The argument must have passed
// isTarget(), since another character would give something outside 'A' to 'Z'.
char blockOf(char target) {
    return static_cast<char>(target - 'a' + 'A');
}

// Cuts spaces and tabs at both ends and leaves the inner ones. In "  ab " the first kept character
// is at 2 and the last at 3, so the length is 3 - 2 + 1 = 2. Text made of blanks alone becomes
// empty, which is how the parser recognises a blank line.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Cells in reading order: row by row, left to right.
bool readingOrder(cell a, cell b) {
    // Squares and targets are both taken in this order, so that targetsOf() can match the k-th of
    // one with the k-th of the other.
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// A number of the header: digits only, small enough for any board.
bool smallNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Nine digits keep the value at 999999999 or below, which a 32-bit int holds, so stoi cannot
    // throw here. A sign or a blank has been refused above, and `value` is left alone on failure.
    value = std::stoi(text);
    return true;
}

// Holds the state of one parse: header() fills the rules and the looks, readMaps() the walls and
// the blocks, and build() joins them into the result. Nothing is reset between texts, so an object
// serves for one text.
class parser {
public:
    explicit parser(std::string file) : file(std::move(file)) {}

    levelSource parse(const std::string& text) {
        std::vector<line> lines = split(text);
        std::size_t at = 0;
        // The header runs up to the first line that reads "board:" and nothing else. Blank lines
        // are skipped here, while in a map they end it.
        for (; at < lines.size() && trimmed(lines[at].text) != "board:"; ++at) {
            if (!trimmed(lines[at].text).empty())
                header(lines[at]);
        }
        if (at == lines.size())
            fail(lines.empty() ? 1 : lines.back().number, "no \"board:\" line");
        // `at` steps over the heading, and map() moves it on to the line that stopped the map,
        // where the loop below takes over.
        const std::vector<line> start = map(lines, ++at, "board");
        std::vector<line> goal;
        for (; at < lines.size(); ++at) {
            if (trimmed(lines[at].text) == "goal:" && goal.empty()) {
                goal = map(lines, ++at, "goal");
                // map() has left `at` on the first line after the goal rows and the loop is about
                // to add one; without this step back that line would go unchecked. A second
                // "goal:" finds `goal` filled and ends in the error below.
                --at;
            } else if (!trimmed(lines[at].text).empty()) {
                fail(lines[at].number, "text after the maps");
            }
        }
        readMaps(start, goal);
        return build();
    }

    [[noreturn]] void fail(int number, const std::string& message) const {
        throw std::runtime_error(file + ":" + std::to_string(number) + ": " + message);
    }

private:
    // What the two maps say of one letter. The squares come in reading order because the board is
    // scanned that way; the set puts the targets in the same order and keeps one copy of a target
    // drawn on both the board and the goal map.
    struct blockFound {
        std::vector<cell> squares;
        std::set<cell, bool (*)(cell, cell)> targets{readingOrder};
        int line = 0; // of its first square
    };

    // The lines of the text without comments, numbered from 1.
    static std::vector<line> split(const std::string& text) {
        std::vector<line> lines;
        std::istringstream in(text);
        int number = 0;
        for (std::string l; std::getline(in, l);) {
            // Counted before the comment test, so that the lines after a comment keep their number
            // in the file. A ';' marks a comment in the first column alone; such a line is dropped
            // inside a map too, where it does not end the rows.
            ++number;
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (!l.empty() && l.front() == ';')
                continue;
            lines.push_back({number, l});
        }
        return lines;
    }

    void header(const line& l) {
        // The first colon splits the line, so a value may hold others: "caption: now: push" has
        // the key "caption" and the value "now: push".
        const std::size_t colon = l.text.find(':');
        if (colon == std::string::npos)
            fail(l.number, "not a \"key: value\" line");
        const std::string key = trimmed(l.text.substr(0, colon));
        const std::string value = trimmed(l.text.substr(colon + 1));
        static const std::set<std::string> keys{
            "win",     "escape", "cell", "horizontal", "vertical", "fixed",  "solidity",
            "choices", "theme",  "key",  "caption",    "emblem",   "hardest"};
        if (!keys.count(key))
            fail(l.number, "unknown key \"" + key + "\"");
        if (!seen.insert(key).second)
            fail(l.number, "\"" + key + "\" given twice");
        if (key == "win" || key == "escape") {
            // The count limits "win" to winEffectWords words of the table, while "escape" is given
            // the full table.
            const std::size_t count = key == "win" ? winEffectWords : std::size(effectWords);
            if (!wordValue(effectWords, value, count))
                fail(l.number, "\"" + value + "\" is no " + key + " effect");
            (key == "win" ? result.win : result.escape) = value;
        } else if (key == "cell") {
            if (!smallNumber(value, result.cell) || result.cell < 1 || result.cell > maxBoardSide)
                fail(l.number,
                     "a cell is 1 to " + std::to_string(maxBoardSide) + " pixels, not " + value);
        } else if (key == "theme" || key == "emblem") {
            if (value.empty() || !std::all_of(value.begin(), value.end(),
                                              [](char c) { return c >= 'a' && c <= 'z'; }))
                fail(l.number, "\"" + value + "\" is no " + key + " name (a-z)");
            (key == "theme" ? result.looks.theme : result.looks.emblem) = value;
        } else if (key == "key") {
            result.looks.key = letter(l, value);
            keyLine = l.number;
        } else if (key == "caption") {
            if (value.empty())
                fail(l.number, "an empty caption");
            result.looks.caption = value;
        } else if (key == "hardest") {
            const std::vector<std::string> w = words(value);
            int moves = 0;
            if (w.size() != 2 || !smallNumber(w[0], moves) || (w[1] != "steps" && w[1] != "drags"))
                fail(l.number, "\"" + value + "\" is not \"N steps\" or \"N drags\"");
            // Rebuilt from its two words, so that "12   steps" is kept as "12 steps".
            result.hardest = w[0] + " " + w[1];
        } else if (key == "solidity") {
            for (const std::string& pair : words(value)) {
                int group = 0;
                // "B=12" has 4 characters, '=' as its second and the number 12. The size is tested
                // first because pair[1] has to exist. A letter given twice on the line keeps its
                // last number.
                if (pair.size() < 3 || pair[1] != '=' || !smallNumber(pair.substr(2), group))
                    fail(l.number, "\"" + pair + "\" is no LETTER=NUMBER pair");
                solidity[letter(l, pair.substr(0, 1))] = group;
            }
        } else {
            // Left for this branch are the four keys that list block letters. A key added to
            // `keys` without a branch of its own above would end up here and fill `choices`. A
            // letter repeated in a list changes nothing, as the lists are sets.
            std::set<char>& list = key == "horizontal" ? horizontal
                                   : key == "vertical" ? vertical
                                   : key == "fixed"    ? fixed
                                                       : choices;
            for (const std::string& w : words(value))
                list.insert(letter(l, w));
        }
    }

    // A block letter named in the header, checked against the board once it is read.
    char letter(const line& l, const std::string& text) {
        if (text.size() != 1 || !isBlock(text[0]))
            fail(l.number, "\"" + text + "\" is no block letter");
        // The board has not been read yet, so readMaps() decides later whether the block exists.
        // emplace keeps the first line that named the letter, and that is the line it reports.
        named.emplace(text[0], l.number);
        return text[0];
    }

    // The rows from `at` up to a blank line, a "goal:" line or the end.
    std::vector<line> map(const std::vector<line>& lines, std::size_t& at, const char* name) {
        // Rows are kept as written. A blank at either end counts as a cell, which readMaps()
        // refuses on the board; trimming it here would shift the columns without a word.
        std::vector<line> rows;
        for (; at < lines.size() && !trimmed(lines[at].text).empty() &&
               trimmed(lines[at].text) != "goal:";
             ++at)
            rows.push_back(lines[at]);
        if (rows.empty())
            fail(at < lines.size() ? lines[at].number : lines.back().number,
                 std::string("the ") + name + " map has no row");
        // readMaps() reads each row over the width of the first one, so a shorter row would be
        // read past its end.
        for (const line& r : rows) {
            if (r.text.size() != rows[0].text.size())
                fail(r.number, "a row of " + std::to_string(r.text.size()) + " cells, after " +
                                   std::to_string(rows[0].text.size()));
        }
        return rows;
    }

    void readMaps(const std::vector<line>& start, const std::vector<line>& goal) {
        width = static_cast<int>(start[0].text.size());
        height = static_cast<int>(start.size());
        // The goal map is read below with the x and y of the board, so the two must have the same
        // size.
        if (!goal.empty() &&
            (goal.size() != start.size() || goal[0].text.size() != start[0].text.size()))
            fail(goal[0].number, "the goal map is " + std::to_string(goal[0].text.size()) + "x" +
                                     std::to_string(goal.size()) + " cells, the board " +
                                     std::to_string(width) + "x" + std::to_string(height));
        // By block letter, the line where a target of that block was first met. A target may be
        // drawn above its block, so the test for a missing block has to wait until the scan is
        // over.
        std::map<char, int> targetLines;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const char c = start[y].text[x];
                if (c == '#') {
                    walls.push_back({x, y});
                } else if (isBlock(c)) {
                    blockFound& b = blocks[c];
                    if (b.squares.empty())
                        b.line = start[y].number;
                    b.squares.push_back({x, y});
                } else if (isTarget(c)) {
                    blocks[blockOf(c)].targets.insert({x, y});
                    targetLines.emplace(blockOf(c), start[y].number);
                } else if (c != '.') {
                    fail(start[y].number, std::string("'") + c +
                                              "' is no cell: '#' wall, '.' floor, 'A' to 'Z' "
                                              "a block, 'a' to 'z' a target");
                }
                // Without a goal map the cell reads as floor. Only small letters count on the goal
                // map; walls, blocks or other characters there are passed over without a check.
                const char g = goal.empty() ? '.' : goal[y].text[x];
                if (isTarget(g)) {
                    blocks[blockOf(g)].targets.insert({x, y});
                    targetLines.emplace(blockOf(g), goal[y].number);
                }
            }
        }
        // A target makes an entry in `blocks` even when its block is not drawn. Such entries are
        // refused here, so build() and addBlock() meet blocks with at least one square.
        for (const auto& [letter, number] : targetLines) {
            if (blocks[letter].squares.empty())
                fail(number, std::string("target '") + static_cast<char>(std::tolower(letter)) +
                                 "' of no block " + letter);
        }
        for (const auto& [letter, number] : named) {
            if (!blocks.count(letter) || blocks[letter].squares.empty())
                fail(number, std::string("no block ") + letter + " on the board");
        }
        // The loop above has shown that the key block is on the board, so blocks[key] finds an
        // entry and does not add an empty one.
        const char key = result.looks.key;
        if (key != 0 && fixed.count(key))
            fail(keyLine, std::string("the key block ") + key + " is fixed");
        if (key != 0 && blocks[key].targets.empty())
            fail(keyLine, std::string("the key block ") + key + " has no target");
        for (char letter : horizontal) {
            if (vertical.count(letter))
                fail(named[letter],
                     std::string("block ") + letter + " is both horizontal and vertical");
        }
    }

    levelSource build() {
        result.board.width = width;
        result.board.height = height;
        if (!walls.empty()) {
            piece p;
            p.movable = false;
            p.squares = walls;
            // One empty list a wall cell: `targets` runs parallel to `squares`, and levelXml()
            // reads targets[s] for each square s.
            p.targets.resize(walls.size());
            result.board.pieces.push_back(p);
            result.letters += '#';
        }
        for (const auto& [letter, found] : blocks)
            if (letter != result.looks.key)
                addBlock(letter, found);
        if (result.looks.key != 0)
            addBlock(result.looks.key, blocks.at(result.looks.key));
        return result;
    }

    // Adds the piece and its letter together, so that letters[i] names pieces[i], which
    // levelSourceText() relies on. Testing horizontal before vertical decides nothing, since
    // readMaps() refuses a letter given in both.
    void addBlock(char letter, const blockFound& found) {
        piece p;
        p.movable = !fixed.count(letter);
        p.direction = horizontal.count(letter) ? horizontalOnly
                      : vertical.count(letter) ? verticalOnly
                                               : anyDirection;
        p.solidity = solidity.count(letter) ? solidity[letter] : 0;
        p.squares = found.squares;
        p.targets = targetsOf(letter, found);
        result.board.pieces.push_back(p);
        result.letters += letter;
    }

    // One list a square: every target of a block in "choices"; otherwise the k-th target in
    // reading order for the k-th square, which must give the block's shape.
    std::vector<std::vector<cell>> targetsOf(char letter, const blockFound& b) const {
        const std::vector<cell> targets(b.targets.begin(), b.targets.end());
        // A block without targets takes this way too and gets an empty list for each square, which
        // leaves it free to end anywhere.
        if (choices.count(letter) || targets.empty())
            return std::vector<std::vector<cell>>(b.squares.size(), targets);
        const std::string block = std::string("block ") + letter;
        if (targets.size() != b.squares.size())
            fail(b.line, block + " has " + std::to_string(b.squares.size()) + " squares and " +
                             std::to_string(targets.size()) + " targets");
        std::vector<std::vector<cell>> out;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            // The way from square to target must be the same for the whole block. Squares (1,1)
            // and (2,1) with targets (4,3) and (5,3) both go by (3,2) and pass; with targets (4,3)
            // and (4,4) the second goes by (2,3) and the block is refused.
            if (targets[k].x - b.squares[k].x != targets[0].x - b.squares[0].x ||
                targets[k].y - b.squares[k].y != targets[0].y - b.squares[0].y)
                fail(b.line, "the targets of " + block + " are not its shape");
            out.push_back({targets[k]});
        }
        return out;
    }

    std::string file;
    levelSource result;
    std::set<std::string> seen;
    std::set<char> horizontal, vertical, fixed, choices;
    std::map<char, int> solidity;
    std::map<char, int> named; // letters named in the header, with the line naming them first
    int keyLine = 0;
    int width = 0, height = 0;
    std::vector<cell> walls;
    std::map<char, blockFound> blocks;
};

// Leaves the tag open: levelXml() ends it with "/>" for a square without targets, or with ">" when
// possibleEndPosition elements follow.
std::string carreXml(cell c) {
    return "<carre x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) + "\"";
}

} // namespace

levelSource parseLevelSource(const std::string& text, const std::string& file) {
    return parser(file).parse(text);
}

levelSource readLevelSource(const std::string& path) {
    // Binary mode passes the bytes on as they are, and split() takes off a '\r' at the end of a
    // line. An empty file opens normally and goes to the parser, which reports the absent "board:"
    // line.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad())
        throw std::runtime_error(path + ": cannot be read");
    return parseLevelSource(text.str(), path);
}

std::string levelXml(const levelSource& level) {
    const cellBoard& b = level.board;
    const std::string side = std::to_string(level.cell);
    std::string xml = "<plateau sizex=\"" + side + "\" sizey=\"" + side + "\" casex=\"" +
                      std::to_string(b.width) + "\" casey=\"" + std::to_string(b.height) +
                      "\"/>\n"
                      "<background src=\"background.png\"/>\n"
                      "<foreground src=\"foreground.png\"/>\n"
                      "<winEffect predefined=\"" +
                      level.win + "\"/>\n<escapeEffect predefined=\"" + level.escape + "\"/>\n";
    // Written even without walls, so that the first block of the file is the wall block and the
    // lettered blocks start at the second place in either case.
    if (level.letters.empty() || level.letters[0] != '#')
        xml += "<block type=\"fixed\">\n</block>\n";
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        const piece& p = b.pieces[i];
        xml += "<block type=\"" + std::string(wordOf(typeWords, p.movable ? 1 : 0)) + "\"";
        // Direction and solidity appear where they differ from the default, so a free block of
        // solidity 0 carries its type alone.
        if (p.direction != anyDirection)
            xml += " direction=\"" + std::string(wordOf(directionWords, p.direction)) + "\"";
        if (p.solidity != 0)
            xml += " solidity=\"" + std::to_string(p.solidity) + "\"";
        xml += ">\n";
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            if (p.targets[s].empty()) {
                xml += "    " + carreXml(p.squares[s]) + "/>\n";
                continue;
            }
            xml += "    " + carreXml(p.squares[s]) + ">\n";
            for (cell t : p.targets[s])
                xml += "        <possibleEndPosition x=\"" + std::to_string(t.x) + "\" y=\"" +
                       std::to_string(t.y) + "\"/>\n";
            xml += "    </carre>\n";
        }
        xml += "</block>\n";
    }
    return xml;
}

namespace {

// A block whose squares may each end on any of its targets: every square lists them all.
bool onAnyTarget(const piece& p) {
    // A block of one square and one target reads the same with or without "choices", so it is kept
    // off that list. Two squares that both list (1,1) and (2,1) belong on it; with (1,1) for one
    // and (2,1) for the other the lists differ and the block stays off.
    if (p.targets.empty() || p.targets[0].empty() ||
        (p.squares.size() == 1 && p.targets[0].size() == 1))
        return false;
    for (const std::vector<cell>& t : p.targets)
        if (t != p.targets[0])
            return false;
    return true;
}

} // namespace

std::string levelSourceText(const levelSource& level) {
    const cellBoard& b = level.board;
    std::string text;
    if (level.win != "NONE")
        text += "win: " + level.win + "\n";
    if (level.escape != "NONE")
        text += "escape: " + level.escape + "\n";
    if (level.cell != defaultCellSide)
        text += "cell: " + std::to_string(level.cell) + "\n";
    const levelLooks& looks = level.looks;
    // A key of 0 becomes an empty string, and an empty value writes no line: the parser would
    // refuse these keys without a value.
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"theme", looks.theme},
                                     {"key", looks.key != 0 ? std::string(1, looks.key) : ""},
                                     {"caption", looks.caption},
                                     {"emblem", looks.emblem},
                                     {"hardest", level.hardest}})
        if (!value.empty())
            text += std::string(key) + ": " + value + "\n";
    std::string horizontal, vertical, fixed, solidity, choices;
    auto add = [](std::string& list, const std::string& word) {
        list += (list.empty() ? "" : " ") + word;
    };
    std::vector<std::string> board(b.height, std::string(b.width, '.'));
    std::vector<std::string> goal = board;
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        const piece& p = b.pieces[i];
        const char letter = level.letters[i];
        for (cell c : p.squares) {
            // A map cell holds one letter: blocks that pass through each other may share a
            // cell in a position, but no source can say so.
            if (board[c.y][c.x] != '.')
                throw std::runtime_error("two blocks on column " + std::to_string(c.x) + ", row " +
                                         std::to_string(c.y));
            // The goal grid takes the letter too, but a pass further down turns everything except
            // the walls back into floor, so a goal map shows the outline of the board.
            board[c.y][c.x] = goal[c.y][c.x] = letter == '#' ? '#' : letter;
        }
        if (letter == '#')
            continue;
        const std::string name(1, letter);
        if (p.direction == horizontalOnly)
            add(horizontal, name);
        if (p.direction == verticalOnly)
            add(vertical, name);
        if (!p.movable)
            add(fixed, name);
        if (p.solidity != 0)
            add(solidity, name + "=" + std::to_string(p.solidity));
        if (onAnyTarget(p))
            add(choices, name);
    }
    for (const auto& [key, list] : {std::pair<const char*, std::string>{"horizontal", horizontal},
                                    {"vertical", vertical},
                                    {"fixed", fixed},
                                    {"solidity", solidity},
                                    {"choices", choices}})
        if (!list.empty())
            text += std::string(key) + ": " + list + "\n";
    // A target goes on the board where the floor shows, else on the goal map.
    for (auto& row : goal)
        for (char& c : row)
            if (c != '#')
                c = '.';
    bool goalUsed = false;
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        const char target = static_cast<char>(std::tolower(level.letters[i]));
        for (const std::vector<cell>& list : b.pieces[i].targets)
            for (cell c : list) {
                // A "choices" block lists its targets again for each square: 2 squares and 2
                // targets make 4 visits for 2 letters. The repeats must be caught before the tests
                // below, which would write the letter a second time on the goal map.
                if (board[c.y][c.x] == target || goal[c.y][c.x] == target)
                    continue;
                // A floor cell has room for two targets, the first on the board and the second on
                // the goal map; a third throws. A cell under a block or a wall has room for one,
                // on the goal map, where it replaces a '#'.
                if (board[c.y][c.x] == '.') {
                    board[c.y][c.x] = target;
                } else if (goal[c.y][c.x] == '.' || goal[c.y][c.x] == '#') {
                    goal[c.y][c.x] = target;
                    goalUsed = true;
                } else {
                    throw std::runtime_error("two targets on column " + std::to_string(c.x) +
                                             ", row " + std::to_string(c.y));
                }
            }
    }
    text += "\nboard:\n";
    for (const std::string& row : board)
        text += row + "\n";
    // A goal map that holds no target would add nothing on reading back, so it is left out.
    if (goalUsed) {
        text += "\ngoal:\n";
        for (const std::string& row : goal)
            text += row + "\n";
    }
    return text;
}
