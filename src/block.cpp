// Blocks: rigid groups of squares that move, snap, draw and test their targets as one.
#include "block.hpp"

block::block() : movable(true), direction(0), solidity(0) {}

void block::setMovable(bool m) {
    movable = m;
}

void block::setDirection(int d) {
    direction = d;
}

void block::setSolidity(int s) {
    solidity = s;
}

void block::addCarre(carre& c) {
    carres.push_back(c);
}

bool block::mouseOn(int mx, int my) {
    for (carre& c : carres) {
        if (c.mouseOn(mx, my))
            return true;
    }
    return false;
}

void block::chargerImg(const sf::Image& source) {
    for (carre& c : carres)
        c.chargerImg(source);
}

void block::move(int dx, int dy) {
    for (carre& c : carres)
        c.move(dx, dy);
}

void block::savePosition() {
    for (carre& c : carres)
        c.savePosition();
}

void block::comeBack() {
    for (carre& c : carres)
        c.comeBack();
}

void block::align(int cellWidth, int cellHeight) {
    for (carre& c : carres)
        c.align(cellWidth, cellHeight);
}

void block::draw(sf::RenderWindow& window) {
    if (!movable)
        return;
    for (carre& c : carres)
        c.draw(window);
}

bool block::isGood() {
    for (carre& c : carres) {
        if (!c.isGood())
            return false;
    }
    return true;
}

bool isCollision(block& a, block& b) {
    if (a.solidity != 0 && a.solidity == b.solidity)
        return false;
    for (carre& ca : a.carres) {
        for (carre& cb : b.carres) {
            if (&ca != &cb && isCollision(ca, cb))
                return true;
        }
    }
    return false;
}
