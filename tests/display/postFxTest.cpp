// The post-effect layer on a real window: loading, orientation, parameters and coverage.
#include "endEffectScreen.hpp"

using endEffect::postFx;
using namespace endEffectTest;

namespace {

// Effects are written as small text files into a scratch directory, loaded through postFx, drawn
// over the board window and read back as pixels. Parameters and textures are set by name between
// loading and drawing. This effect copies its input untouched, so a difference in the result comes
// from how the layer feeds or places the picture.
const char* const identity = "texture picture\neffect\n{ _out = picture(_in); }\n";

using postFxLayer = boardWindow;

} // namespace

TEST_F(postFxLayer, LoadsOnlyWholeEffects) {
    struct row {
        int line;
        const char* text; // nothing: no file at all
        bool loads;
    } rows[] = {
        {__LINE__, nullptr, false},
        {__LINE__, "texture picture\n", false},                               // no effect line
        {__LINE__, "float x\neffect\n{ _out = vec4(undeclared); }\n", false}, // does not compile
        {__LINE__, "float x\neffect\n{ _out = vec4(x) }\n", false},           // nor this
        {__LINE__, identity, true},
    };
    // A fresh directory for each row keeps the previous row's effect.sfx from being found, which
    // matters for the row without text.
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir scratch;
        if (r.text)
            scratch.write("effect.sfx", r.text);
        std::unique_ptr<postFx> effect = postFx::loadFromFile(scratch / "effect.sfx");
        EXPECT_EQ(effect != nullptr, r.loads);
    }
}

TEST_F(postFxLayer, WindowContentComesBackUnchanged) {
    const scratchDir scratch;
    scratch.write("identity.sfx", identity);
    std::unique_ptr<postFx> effect = postFx::loadFromFile(scratch / "identity.sfx");
    ASSERT_TRUE(effect);
    // A null texture stands for what the window holds at the draw, so the board must come back
    // exactly.
    effect->setTexture("picture", nullptr);
    effect->draw(window);
    EXPECT_EQ(meanDifference(shown(), board), 0.0);
}

// A picture given by the program is read top row first: the identity shows it upside down, which
// is what the blur's "invert" and the flip's sampling undo.
TEST_F(postFxLayer, GivenPictureIsReadTopRowFirst) {
    const scratchDir scratch;
    scratch.write("identity.sfx", identity);
    std::unique_ptr<postFx> effect = postFx::loadFromFile(scratch / "identity.sfx");
    ASSERT_TRUE(effect);
    sf::Texture picture;
    // The capture comes before the draw, so the picture holds the untouched board.
    picture.loadFromImage(endEffect::capture(window));
    effect->setTexture("picture", &picture);
    effect->draw(window);
    sf::Image upsideDown = board;
    upsideDown.flipVertically();
    EXPECT_EQ(meanDifference(shown(), upsideDown), 0.0);
}

TEST_F(postFxLayer, ParametersReachTheProgram) {
    const scratchDir scratch;
    scratch.write("colour.sfx", "float red\nvec2 greenBlue\nfloat unused\neffect\n"
                                "{ _out = vec4(red, greenBlue, 1.0); }\n");
    std::unique_ptr<postFx> effect = postFx::loadFromFile(scratch / "colour.sfx");
    ASSERT_TRUE(effect);
    effect->setParameter("red", 0.25f);
    effect->setParameter("greenBlue", 0.5f, 1.f);
    // Neither this name nor the next two has anything to receive its value. Setting them must
    // leave red and greenBlue as they were, which the pixel checks below confirm.
    effect->setParameter("unused", 3.f);     // compiled away
    effect->setParameter("undeclared", 1.f); // not in the file
    effect->setTexture("red", nullptr);      // not a texture
    effect->draw(window);
    sf::Color c = shown().getPixel(width / 2, height / 2);
    // Channels are the parameters times 255: 0.25 gives 63.75 and 0.5 gives 127.5. The tolerance
    // of 1 allows for either rounding, while 1.0 is exactly 255.
    EXPECT_NEAR(c.r, 64, 1);
    EXPECT_NEAR(c.g, 128, 1);
    EXPECT_EQ(c.b, 255);
}

TEST_F(postFxLayer, CoversTheWholeWindowWhateverTheView) {
    const scratchDir scratch;
    scratch.write("white.sfx", "effect\n{ _out = vec4(1.0); }\n");
    std::unique_ptr<postFx> effect = postFx::loadFromFile(scratch / "white.sfx");
    ASSERT_TRUE(effect);
    sf::Image white;
    white.create(width, height, sf::Color::White);
    // The views are the window's own area, a small part of it, and a larger area starting outside
    // it. An effect placed in view coordinates would shrink under the last one and leave a border.
    for (sf::FloatRect rect : {sf::FloatRect(0, 0, width, height), sf::FloatRect(50, 20, 100, 60),
                               sf::FloatRect(-200, -100, 1000, 700)}) {
        SCOPED_TRACE(rect.left);
        // Clearing first removes the white of the previous pass, so a pixel the effect misses
        // counts as a difference.
        window.clear();
        window.setView(sf::View(rect));
        effect->draw(window);
        EXPECT_EQ(meanDifference(shown(), white), 0.0);
    }
}
