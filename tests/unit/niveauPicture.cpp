// Text pictures of boards and scripted input for the board's tests.
#include "niveauPicture.hpp"

#include "levelSource.hpp"

// Builds a playable board from a text map, draws a board back as text, and feeds scripted input to
// it frame by frame. The constructor adds one letter to `names` for each block it appends to
// `level.blocks`; lookup by letter and drawing both rely on the two staying in the same order.
board::board(const std::vector<std::string>& rows, const std::string& header) {
    const levelSource source = parseLevelSource(header + "\nboard:" + joined(rows) + "\n", "board");
    const int cell = source.cell;
    level.sizex = cell;
    level.sizey = cell;
    level.casex = source.board.width;
    level.casey = source.board.height;
    for (std::size_t i = 0; i < source.board.pieces.size(); i++) {
        const piece& p = source.board.pieces[i];
        block b;
        b.setMovable(p.movable);
        b.setDirection(p.direction);
        b.setSolidity(p.solidity);
        for (std::size_t s = 0; s < p.squares.size(); s++) {
            carre square(p.squares[s].x * cell, p.squares[s].y * cell, cell, cell);
            // Targets stay in cell units, while the square itself is scaled to pixels. The `::` is
            // needed because the local `cell` hides the type.
            for (const ::cell& t : p.targets[s])
                square.addPossibleEndPosition(position(t.x, t.y));
            b.addCarre(square);
        }
        level.blocks.push_back(b);
        names += source.letters[i];
    }
}

block& board::operator[](char name) {
    auto b = level.blocks.begin();
    // The letter's index in `names` is the block's distance down the list, so the letter must be
    // present.
    std::advance(b, names.find(name));
    return *b;
}

std::string board::picture() {
    return ::picture(level, names);
}

std::string picture(niveau& level, std::string names) {
    // Only movable blocks use up a letter: fixed, movable, movable gives "#AB".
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
            // The pixel signs are tested because division truncates toward zero: x = -5 with
            // 32-pixel cells would otherwise land in column 0.
            if (c.x < 0 || c.y < 0 || column >= level.casex || row >= level.casey)
                continue;
            char& spot = rows[row][column];
            // With 32-pixel cells, x = 40 leaves 8 and marks column 1 with '?', replacing what was
            // drawn there.
            if (c.x % level.sizex != 0 || c.y % level.sizey != 0)
                spot = '?';
            else
                spot = spot == '.' ? names.at(index) : '*';
        }
        index++;
    }
    return joined(rows);
}

// Each row gets a leading line feed, so the map starts on the line after "board:".
std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows)
        all += "\n" + row;
    return all;
}

// Drag state lives in the level, so a hold in one call can be released in the next.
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
