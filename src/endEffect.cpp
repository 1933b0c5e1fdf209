// End-of-level effects: the post-effect file format, its shader layer, and the three effects.
#include "endEffect.hpp"

#include "globalDef.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace endEffect {

namespace {

// The cast is needed because std::isalpha is undefined for negative values, and a char above 127
// may be negative.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// An empty word is refused, which is how translatePostFx catches a declaration with only one word:
// the missing name stays empty.
bool isName(const std::string& word) {
    if (word.empty() || !isNameStart(word[0]))
        return false;
    for (char c : word)
        if (!isNameChar(c))
            return false;
    return true;
}

bool isBlank(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isTexture(const std::vector<postFxParameter>& parameters, const std::string& name) {
    for (const postFxParameter& p : parameters)
        if (p.type == "texture" && p.name == name)
            return true;
    return false;
}

// Rewrites the body's own words into GLSL. Names are matched whole, so `_index` or
// `framebuffer2(` are left alone.
std::string translateBody(const std::string& body, const std::vector<postFxParameter>& parameters) {
    // One pass from left to right, so text already rewritten is not looked at again. With a
    // texture named `framebuffer`, `framebuffer(_in)` becomes `texture2D(framebuffer,
    // gl_TexCoord[0].xy)`; the closing parenthesis is the body's own, copied as it comes.
    std::string out;
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        // A letter right after a name character does not start a name: in `2_in`, the underscore
        // follows a digit, so the text goes through one character at a time and `_in` is not
        // replaced.
        if (isNameStart(c) && (i == 0 || !isNameChar(body[i - 1]))) {
            std::size_t end = i;
            while (end < body.size() && isNameChar(body[end]))
                ++end;
            std::string name = body.substr(i, end - i);
            if (name == "_in") {
                out += "gl_TexCoord[0].xy";
            } else if (name == "_out") {
                out += "gl_FragColor";
            } else if (end < body.size() && body[end] == '(' && isTexture(parameters, name)) {
                // The parenthesis must touch the name; with a space between them the name is
                // copied unchanged. The body's parenthesis is skipped below because `texture2D(`
                // already brings one.
                out += "texture2D(" + name + ", ";
                ++end;
            } else {
                out += name;
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

effectScreen windowScreen(gameWindow& window) {
    // The clock is shared by startClock and pace, and by copies of the screen, so it lives as long
    // as one of these functions does. The window is only referenced and must outlive them.
    auto clock = std::make_shared<sf::Clock>();
    effectScreen screen;
    screen.frameTime = [&window] { return window.getFrameTime(); };
    screen.clear = [&window] { window.clear(sf::Color(0, 0, 0, 0)); };
    screen.display = [&window] { window.display(); };
    screen.startClock = [clock] { clock->restart(); };
    screen.pace = [clock] { paceFrame(*clock); };
    return screen;
}

// The window's content in a texture. A window larger than the graphics card's largest
// texture (a board stretched by the player) cannot be captured: its effect then plays nothing,
// as when its file is missing.
bool captured(sf::Texture& picture, const sf::RenderWindow& window) {
    // capture reports failure as an empty image, so the size is checked before the picture is
    // loaded from it.
    const sf::Image shot = capture(window);
    return shot.getSize().x > 0 && shot.getSize().y > 0 && picture.loadFromImage(shot);
}

// Loads an effect when the machine can run it; nothing otherwise.
std::unique_ptr<postFx> loadEffect(const std::string& path) {
    if (!sf::Shader::isAvailable())
        return nullptr;
    return postFx::loadFromFile(path);
}

} // namespace

std::optional<postFxProgram> translatePostFx(const std::string& text) {
    // Lines are declarations up to the `effect` line and body after it. For example `texture tex`,
    // `effect`, `{ _out = tex(_in); }` gives `uniform sampler2D tex;`, then `void main()` and `{
    // gl_FragColor = texture2D(tex, gl_TexCoord[0].xy); }`.
    postFxProgram program;
    std::istringstream in(text);
    std::string line;
    bool declaring = true;
    std::string body;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line. Kept, it would count as the first
        // character of a body that begins with an empty line, and the search for the opening brace
        // would fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!declaring) {
            body += line + "\n";
        } else if (line.compare(0, 6, "effect") == 0) {
            // Only the first six characters are compared, with no indentation allowed, and the
            // rest of this line is dropped: a brace written on it is not part of the body.
            declaring = false;
        } else if (!isBlank(line)) {
            std::istringstream words(line);
            postFxParameter parameter;
            // Words after the second are ignored, but a semicolon stuck to the name makes it no
            // name, so `float time;` refuses the whole file.
            words >> parameter.type >> parameter.name;
            if (!isName(parameter.type) || !isName(parameter.name))
                return std::nullopt;
            program.parameters.push_back(parameter);
        }
    }
    // The body is put straight after `void main()`, so it must open with a brace. If `declaring`
    // is still true, there was no `effect` line.
    std::size_t start = body.find_first_not_of(" \t\n");
    if (declaring || start == std::string::npos || body[start] != '{')
        return std::nullopt;

    // Types other than `texture` are passed on as written, so a misspelt one is found only when
    // loadFromFile compiles the shader.
    for (const postFxParameter& p : program.parameters)
        program.shader += "uniform " + (p.type == "texture" ? std::string("sampler2D") : p.type) +
                          " " + p.name + ";\n";
    program.shader += "void main()\n" + translateBody(body, program.parameters);
    return program;
}

std::unique_ptr<postFx> postFx::loadFromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file ends here too: it has no `effect` line, so there is no program.
    std::optional<postFxProgram> program = translatePostFx(text.str());
    if (!program)
        return nullptr;
    auto effect = std::make_unique<postFx>(key(), *program);
    if (!effect->shader.loadFromMemory(program->shader, sf::Shader::Fragment))
        return nullptr;
    return effect;
}

postFx::postFx(key, const postFxProgram& program) : parameters(program.parameters) {}

// The flag separates textures from plain values only. A number set on a texture, or a texture on a
// number, is ignored like an unknown name, but a float and a two-part value are not told apart.
bool postFx::declares(const std::string& name, bool texture) const {
    for (const postFxParameter& p : parameters)
        if (p.name == name && (p.type == "texture") == texture)
            return true;
    return false;
}

// SFML complains about values for uniforms the compiler optimised away; a declared parameter
// the program does not use is no error of the file, so the setters keep it quiet.
void postFx::setParameter(const std::string& name, float x) {
    if (!declares(name, false))
        return;
    quietSfmlErrors quiet;
    shader.setUniform(name, x);
}

void postFx::setParameter(const std::string& name, float x, float y) {
    if (!declares(name, false))
        return;
    quietSfmlErrors quiet;
    shader.setUniform(name, sf::Glsl::Vec2(x, y));
}

void postFx::setTexture(const std::string& name, const sf::Texture* picture) {
    if (!declares(name, true))
        return;
    // A null picture stands for the window's content. The names bound that way are kept once each,
    // and draw copies the window only while there is at least one.
    auto bound = std::find(screenTextures.begin(), screenTextures.end(), name);
    if (picture == nullptr && bound == screenTextures.end())
        screenTextures.push_back(name);
    if (picture != nullptr && bound != screenTextures.end())
        screenTextures.erase(bound);
    quietSfmlErrors quiet;
    // SFML keeps the texture's address, not its pixels: the caller's picture must live until the
    // last draw that uses it, and `screen` may be bound here before draw has created it.
    shader.setUniform(name, picture ? *picture : screen);
}

void postFx::draw(sf::RenderWindow& window) {
    if (!screenTextures.empty()) {
        // The texture is made again only when the window's size has changed, then refilled at
        // every draw, so the shader sees what has been drawn so far.
        sf::Vector2u size = window.getSize();
        if (screen.getSize() != size && !screen.create(size.x, size.y))
            return; // larger than the largest texture: the window cannot be read
        screen.update(window);
    }
    // Coordinates run from (0, 0) at the bottom left to (1, 1) at the top right, as a texture
    // copied from the window is laid out, so `framebuffer(_in)` gives the window back unchanged.
    const sf::View& view = window.getView();
    // The quad covers the current view, whatever its units: a view of 800 by 600 centred on (400,
    // 300) gives corners from (0, 0) to (800, 600).
    sf::Vector2f half = view.getSize() / 2.f;
    sf::Vector2f centre = view.getCenter();
    float left = centre.x - half.x, right = centre.x + half.x;
    float top = centre.y - half.y, bottom = centre.y + half.y;
    sf::Vertex quad[] = {
        sf::Vertex(sf::Vector2f(left, top), sf::Vector2f(0, 1)),
        sf::Vertex(sf::Vector2f(left, bottom), sf::Vector2f(0, 0)),
        sf::Vertex(sf::Vector2f(right, top), sf::Vector2f(1, 1)),
        sf::Vertex(sf::Vector2f(right, bottom), sf::Vector2f(1, 0)),
    };
    // Without blending, the shader's output replaces the pixels, alpha included. No texture is set
    // in the states, so the 0 to 1 coordinates reach the shader unscaled.
    sf::RenderStates states(sf::BlendNone);
    states.shader = &shader;
    window.draw(quad, 4, sf::TriangleStrip, states);
}

sf::Image capture(const sf::RenderWindow& window) {
    sf::Vector2u size = window.getSize();
    sf::Texture copy;
    // Past the largest texture, creation fails (SFML says so on its error stream) and copying
    // the window into the texture would abort.
    const quietSfmlErrors quiet;
    if (!copy.create(size.x, size.y))
        return sf::Image();
    copy.update(window);
    return copy.copyToImage();
}

sf::Vector2f waveCenter(sf::Vector2i cursor, sf::Vector2u windowSize) {
    // Mouse coordinates run down from the top and the shader's run up from the bottom, hence the
    // flip: (200, 150) in a window of 800 by 600 gives (0.25, 0.75). Neither side of the window
    // may be zero.
    float width = static_cast<float>(windowSize.x);
    float height = static_cast<float>(windowSize.y);
    return sf::Vector2f(static_cast<float>(cursor.x) / width,
                        1.f - static_cast<float>(cursor.y) / height);
}

void cursorWaveLoop(const effectScreen& screen, const std::function<void(float time)>& draw) {
    // Time counts down and is reduced before the draw, so the last frame gets zero or less: frames
    // of 0.5 s draw 1.1, 0.6, 0.1 and -0.4. The loop ends only if frameTime returns positive
    // times.
    float remaining = 1.6f;
    while (remaining > 0) {
        remaining -= screen.frameTime();
        draw(remaining);
        screen.display();
    }
}

void progressiveBlurLoop(const effectScreen& screen, const std::function<void(int pass)>& draw) {
    // Pass 0 is drawn but not displayed, and the clock starts after it. Passes 1 to 120 are each
    // shown, which makes 121 draws for 120 displays.
    draw(0);
    screen.startClock();
    for (int frame = 0; frame < 120; ++frame) {
        draw(frame + 1);
        screen.display();
        screen.pace();
    }
}

void flip3dLoop(const effectScreen& screen, const std::function<void(float t)>& draw) {
    screen.startClock();
    float elapsed = 0.f;
    // The limit is tested before the frame's time is added, so the last frame may pass it: with
    // frames of 0.1 s, elapsed ends at 0.8 and the last draw gets 1.6.
    while (static_cast<double>(elapsed) < 0.785375) {
        screen.clear();
        elapsed += screen.frameTime();
        draw(elapsed + elapsed);
        screen.display();
        screen.pace();
    }
}

void cursorWaveEffect(gameWindow& window) {
    sf::Vector2i cursor = sf::Mouse::getPosition(window);
    sf::Texture picture;
    if (!captured(picture, window))
        return;
    sf::Sprite sprite(picture);
    sf::Vector2f view = window.getView().getSize();
    sf::Vector2u size = window.getSize();
    // The picture is measured in window pixels but drawn in view units: a window 1600 wide showing
    // a view 800 wide needs a scale of 0.5.
    sprite.setScale(view.x / static_cast<float>(size.x), view.y / static_cast<float>(size.y));
    std::unique_ptr<postFx> effect = loadEffect("postEffect/cursorWave.sfx");
    if (!effect)
        return;
    effect->setParameter("wavesize", 10.f);
    effect->setParameter("intensity", 1.f);
    sf::Vector2f center = waveCenter(cursor, size);
    effect->setParameter("center", center.x, center.y);
    // The untouched picture is drawn first in every frame, and the effect then reads it back from
    // the window as `tex`. Without that redraw each wave would distort the one before.
    cursorWaveLoop(windowScreen(window), [&](float time) {
        effect->setTexture("tex", nullptr);
        effect->setParameter("time", time);
        window.draw(sprite);
        effect->draw(window);
    });
}

void progressiveBlur(gameWindow& window) {
    progressiveBlur(window, windowScreen(window));
}

void progressiveBlur(sf::RenderWindow& window, const effectScreen& screen) {
    sf::Texture picture;
    if (!captured(picture, window))
        return;
    std::unique_ptr<postFx> effect = loadEffect("postEffect/progressiveBlur.sfx");
    if (!effect)
        return;
    sf::Vector2u size = window.getSize();
    // Each pass blurs the one before, copied here before it is shown: after a display most
    // drivers leave nothing defined in the window to read back.
    sf::Texture previous;
    if (!previous.create(size.x, size.y))
        return;
    effect->setParameter("dimension", static_cast<float>(size.x), static_cast<float>(size.y));
    effect->setTexture("framebuffer", &picture);
    effect->setParameter("invert", 1.f);
    // Pass 0 reads the captured picture, whose first row is the top one, while later passes read a
    // copy of the window, whose first row is the bottom one; `invert` is 1 for pass 0 only. After
    // the switch no new binding is needed, since `previous` is updated in place.
    progressiveBlurLoop(screen, [&](int pass) {
        effect->draw(window);
        previous.update(window);
        if (pass == 0) {
            effect->setTexture("framebuffer", &previous);
            effect->setParameter("invert", 0.f);
        }
    });
}

void flip3d(gameWindow& window) {
    sf::Texture picture;
    if (!captured(picture, window))
        return;
    picture.setSmooth(true); // the turned picture is sampled between its pixels
    std::unique_ptr<postFx> effect = loadEffect("postEffect/flip3d.sfx");
    if (!effect)
        return;
    // The same still picture serves all frames and no texture is bound to the window, so draw
    // never copies the window here; only `t` changes.
    effect->setTexture("framebuffer", &picture);
    flip3dLoop(windowScreen(window), [&](float t) {
        effect->setParameter("t", t);
        effect->draw(window);
    });
}

} // namespace endEffect
