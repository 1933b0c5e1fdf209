// The full-screen effects played over the board's last frame when a level ends.
#pragma once

#include "gameWindow.hpp"

#include <SFML/Graphics.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace endEffect {

void cursorWaveEffect(gameWindow& window);
void progressiveBlur(gameWindow& window);
void flip3d(gameWindow& window);

// Post-effect files: declarations (`type name`, one a line), an `effect` line, then the body of a
// fragment program in which `_in` is the pixel's coordinate (0 to 1, y up), `_out` the colour, and
// a texture is read as if it were a function of a coordinate: `framebuffer(_in)`.
struct postFxParameter {
    std::string type; // "texture", or a GLSL type such as "float" or "vec2"
    std::string name;
};

struct postFxProgram {
    std::vector<postFxParameter> parameters; // in the file's order
    std::string shader;                      // GLSL fragment program
};

// Turns a post-effect file's text into a fragment program; nothing for a malformed file (no
// effect line, no body, a declaration that is not two names).
std::optional<postFxProgram> translatePostFx(const std::string& text);

// A post-effect loaded from a file and drawn as one quad over the whole view. Parameters are set
// by name; names the file does not declare are ignored, as are values for parameters that the
// compiled program turned out not to use.
class postFx {
    struct key {
        explicit key() = default;
    };

public:
    // The whole effect, or nothing when the file cannot be read, translated or compiled (SFML
    // reports a compile failure on its error stream).
    static std::unique_ptr<postFx> loadFromFile(const std::string& path);
    postFx(key, const postFxProgram& program);
    postFx(const postFx&) = delete; // the shader keeps the address of `screen`
    postFx& operator=(const postFx&) = delete;

    void setParameter(const std::string& name, float x);
    void setParameter(const std::string& name, float x, float y);
    // A null picture stands for the window's content, copied anew at each draw.
    void setTexture(const std::string& name, const sf::Texture* picture);
    void draw(sf::RenderWindow& window);

private:
    bool declares(const std::string& name, bool texture) const;

    std::vector<postFxParameter> parameters;
    std::vector<std::string> screenTextures; // texture parameters bound to the window's content
    sf::Shader shader;
    sf::Texture screen;
};

// The window's current content as a picture, top row first; an empty picture when the window
// is larger than the graphics card's largest texture.
sf::Image capture(const sf::RenderWindow& window);

// The cursor wave's centre in effect coordinates: 0 to 1 across the window, y up, unclamped.
sf::Vector2f waveCenter(sf::Vector2i cursor, sf::Vector2u windowSize);

// What an effect's frame loop asks of the window. The effects bind it to the game's window and a
// clock; tests bind it to made-up frame times.
struct effectScreen {
    std::function<float()> frameTime; // seconds between the last two displays
    std::function<void()> clear;
    std::function<void()> display;
    std::function<void()> startClock;
    std::function<void()> pace; // sleeps away what is left of 1/30 s, then restarts the clock
};

// The frame loops of the three effects. Each calls `draw` for a frame (drawn, not yet
// displayed) with the value of that frame.
// Cursor wave: "time" runs down from 1.6 by the frame times; unpaced.
void cursorWaveLoop(const effectScreen& screen, const std::function<void(float time)>& draw);
// Progressive blur: pass 0 is drawn but never displayed, passes 1 to 120 are displayed and paced.
void progressiveBlurLoop(const effectScreen& screen, const std::function<void(int pass)>& draw);
// The blur played on any window, its frames shown through `screen`.
void progressiveBlur(sf::RenderWindow& window, const effectScreen& screen);
// Flip 3D: "t" is twice the summed frame times, until they reach 3.1415 / 4; paced.
void flip3dLoop(const effectScreen& screen, const std::function<void(float t)>& draw);

} // namespace endEffect
