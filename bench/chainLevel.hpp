// A board where one drag pushes a thousand blocks: 990 upright dominoes staggered into a cone whose
// tip, pulled right, pushes every one of them, and 10 single squares out of its way.
#pragma once

#include "boardPictures.hpp"
#include "niveau.hpp"

#include <SFML/Graphics.hpp>

// 80 x 92 cells walled all round. Column c of the cone (c = 0 to 43, at board column 1 + c) holds
// c + 1 dominoes one cell wide and two high, each half a domino above or below those of the
// columns beside it, so that every domino touches two of the next column; the tip is column 0's
// one domino. The cone reaches board column 44; 34 cells of room lie to its right. The singles
// stand in the bottom row, below the cone's sweep.
struct chainBoard {
    static constexpr int columns = 80, rows = 92, coneColumns = 44, singles = 10;

    explicit chainBoard(int cell) : cell(cell) {
        level.sizex = level.sizey = cell;
        level.casex = columns;
        level.casey = rows;
        paintPictures(level, columns * cell, rows * cell);
        block& walls = level.blocks.emplace_back();
        walls.setMovable(false);
        for (int column = 0; column < columns; column++) {
            for (int row = 0; row < rows; row++) {
                if (column == 0 || row == 0 || column == columns - 1 || row == rows - 1) {
                    carre c(column * cell, row * cell, cell, cell);
                    walls.addCarre(c);
                }
            }
        }
        for (int c = 0; c < coneColumns; c++) {
            for (int k = 0; k <= c; k++) {
                block& domino = level.blocks.emplace_back();
                for (int half = 0; half < 2; half++) {
                    carre square((1 + c) * cell, (tipRow - c + 2 * k + half) * cell, cell, cell);
                    domino.addCarre(square);
                }
            }
        }
        for (int i = 0; i < singles; i++) {
            block& single = level.blocks.emplace_back();
            carre square((50 + 2 * i) * cell, (rows - 2) * cell, cell, cell);
            single.addCarre(square);
        }
        for (block& b : level.blocks)
            b.chargerImg(level.foreground);
    }

    // The middle of the tip's upper square, in board pixels (the line between its two squares
    // lies on neither).
    int tipX() const { return cell + cell / 2; }
    int tipY() const { return tipRow * cell + cell / 2; }

    static constexpr int tipRow = 45;
    int cell;
    niveau level;
};
