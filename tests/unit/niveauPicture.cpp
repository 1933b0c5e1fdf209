// Text pictures of boards and scripted input for the board's tests.
#include "niveauPicture.hpp"

#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

board::board(const std::vector<std::string>& rows, const std::string& legend, int cell) {
    level.sizex = cell;
    level.sizey = cell;
    level.casey = static_cast<int>(rows.size());
    level.casex = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    std::map<char, block> found;
    std::map<char, std::vector<position>> targets;
    for (int row = 0; row < level.casey; row++) {
        for (int column = 0; column < level.casex; column++) {
            char c = rows[row].at(column);
            if (c == '.')
                continue;
            if (std::islower(static_cast<unsigned char>(c))) {
                targets[static_cast<char>(std::toupper(c))].push_back(position(column, row));
                continue;
            }
            if (c != '#' && !std::isupper(static_cast<unsigned char>(c)))
                throw std::invalid_argument(std::string("unknown cell ") + c);
            carre square(column * cell, row * cell, cell, cell);
            found[c].addCarre(square);
        }
    }
    std::istringstream rules(legend);
    std::string rule;
    while (rules >> rule) {
        block& b = found.at(rule.at(0));
        for (size_t i = 2; i < rule.size(); i++) {
            if (rule[i] == 'h')
                b.setDirection(1);
            else if (rule[i] == 'v')
                b.setDirection(2);
            else if (rule[i] == 'f')
                b.setMovable(false);
            else if (rule[i] == 's')
                b.setSolidity(rule.at(++i) - '0');
            else
                throw std::invalid_argument("unknown rule " + rule);
        }
    }
    for (auto& [name, ends] : targets) {
        auto square = found.at(name).carres.begin();
        for (const position& p : ends)
            (square++)->addPossibleEndPosition(p);
    }
    found['#'].setMovable(false);
    // '#' sorts before the letters.
    for (auto& [name, b] : found) {
        if (b.carres.empty())
            continue;
        level.blocks.push_back(b);
        names += name;
    }
}

block& board::operator[](char name) {
    auto b = level.blocks.begin();
    std::advance(b, names.find(name));
    return *b;
}

std::string board::picture() {
    return ::picture(level, names);
}

std::string picture(niveau& level, std::string names) {
    if (names.empty()) {
        char next = 'A';
        for (block& b : level.blocks)
            names += b.movable ? next++ : '#';
    }
    std::vector<std::string> rows(level.casey, std::string(level.casex, '.'));
    size_t index = 0;
    for (block& b : level.blocks) {
        for (carre& c : b.carres) {
            int column = c.x / level.sizex, row = c.y / level.sizey;
            if (c.x < 0 || c.y < 0 || column >= level.casex || row >= level.casey)
                continue;
            char& spot = rows[row][column];
            if (c.x % level.sizex != 0 || c.y % level.sizey != 0)
                spot = '?';
            else
                spot = spot == '.' ? names.at(index) : '*';
        }
        index++;
    }
    return joined(rows);
}

std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows)
        all += "\n" + row;
    return all;
}

int playFrames(niveau& level, const std::vector<frame>& frames, std::ostream& cellReport) {
    int solved = 0;
    for (const frame& f : frames) {
        frameInput input;
        input.leave = f.leave;
        input.mouseDown = f.down;
        input.pointerX = f.x;
        input.pointerY = f.y;
        input.windowWidth = level.casex * level.sizex;
        input.windowHeight = level.casey * level.sizey;
        if (level.play(input, cellReport))
            solved++;
    }
    return solved;
}
