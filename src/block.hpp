// A rigid group of squares with its movement rule and collision group.
#pragma once

#include "carre.hpp"

#include <SFML/Graphics.hpp>
#include <list>

class block {
public:
    block();

    void setMovable(bool m);
    void setDirection(int d);
    void setSolidity(int s);
    void addCarre(carre& c);
    bool mouseOn(int mx, int my);
    void chargerImg(const sf::Image& source);
    void move(int dx, int dy);
    void savePosition();
    void comeBack();
    void align(int cellWidth, int cellHeight);
    void draw(sf::RenderWindow& window);
    bool isGood();

    bool movable;
    int direction; // 0 any, 1 horizontal only, 2 vertical only; other values: any
    int solidity;  // 0 collides with all; equal non-zero values pass through each other
    std::list<carre> carres;
};

bool isCollision(block& a, block& b);
