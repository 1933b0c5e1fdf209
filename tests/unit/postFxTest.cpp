// Translation of post-effect files into fragment programs, with no display.
#include "endEffect.hpp"

#include <gtest/gtest.h>

using endEffect::postFxParameter;
using endEffect::postFxProgram;
using endEffect::translatePostFx;

TEST(TranslatePostFx, WritesTheProgram) {
    struct row {
        int line;
        const char* file;
        const char* shader;
    } rows[] = {
        {__LINE__,
         "texture framebuffer\nfloat time\nvec2 center\nvec4 tint\neffect\n{\n"
         "    _out = framebuffer(_in) * tint;\n}\n",
         "uniform sampler2D framebuffer;\nuniform float time;\nuniform vec2 center;\n"
         "uniform vec4 tint;\nvoid main()\n{\n"
         "    gl_FragColor = texture2D(framebuffer, gl_TexCoord[0].xy) * tint;\n}\n"},
        // Carriage returns, empty and blank lines, words past the second, text on the effect line.
        {__LINE__,
         "texture tex\r\n\r\n  \t\r\nfloat  time  in seconds\r\neffect {ignored}\r\n"
         "{ _out = tex(_in); }\r\n",
         "uniform sampler2D tex;\nuniform float time;\nvoid main()\n"
         "{ gl_FragColor = texture2D(tex, gl_TexCoord[0].xy); }\n"},
        // Only the first six characters name the effect line.
        {__LINE__, "effects follow\n{ _out = vec4(1.0); }",
         "void main()\n{ gl_FragColor = vec4(1.0); }\n"},
        // Whole names only; a texture read needs its parenthesis right after the name.
        {__LINE__,
         "texture tex\nfloat f\neffect\n"
         "{ vec2 _inner = _in; tex2(_in); tex (_in); f(_in); my_out = 1e5; _out = "
         "tex(tex(_in).xy); }\n",
         "uniform sampler2D tex;\nuniform float f;\nvoid main()\n"
         "{ vec2 _inner = gl_TexCoord[0].xy; tex2(gl_TexCoord[0].xy); tex (gl_TexCoord[0].xy); "
         "f(gl_TexCoord[0].xy); my_out = 1e5; "
         "gl_FragColor = texture2D(tex, texture2D(tex, gl_TexCoord[0].xy).xy); }\n"},
        // The body may start after empty lines; a later declaration-like line is body text.
        {__LINE__, "float a\neffect\n\n  {\nfloat b = a;\n}",
         "uniform float a;\nvoid main()\n\n"
         "  {\nfloat b = a;\n}\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::optional<postFxProgram> program = translatePostFx(r.file);
        ASSERT_TRUE(program.has_value());
        EXPECT_EQ(program->shader, r.shader);
    }
}

TEST(TranslatePostFx, ListsTheDeclarationsInOrder) {
    std::optional<postFxProgram> program =
        translatePostFx("texture framebuffer\r\n\nvec2 dimension extra\nfloat invert\neffect\n{}");
    ASSERT_TRUE(program.has_value());
    std::vector<std::pair<std::string, std::string>> seen;
    for (const postFxParameter& p : program->parameters)
        seen.emplace_back(p.type, p.name);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"texture", "framebuffer"}, {"vec2", "dimension"}, {"float", "invert"}};
    EXPECT_EQ(seen, expected);
}

TEST(TranslatePostFx, RejectsMalformedFiles) {
    struct row {
        int line;
        const char* file;
    } rows[] = {
        {__LINE__, ""},
        {__LINE__, "texture tex\nfloat time\n"},               // no effect line
        {__LINE__, "texture tex\n{ _out = tex(_in); }\n"},     // no effect line
        {__LINE__, "texture tex\neffect"},                     // no body
        {__LINE__, "texture tex\neffect\n \r\n\t\n"},          // blank body
        {__LINE__, "texture tex\neffect\n_out = tex(_in);\n"}, // body without its brace
        {__LINE__, "texture\neffect\n{}"},                     // type without a name
        {__LINE__, "float 2x\neffect\n{}"},                    // name is not a name
        {__LINE__, "float time;\neffect\n{}"},                 // nor is this
        {__LINE__, "vec2[2] pair\neffect\n{}"},                // nor this type
        {__LINE__, " effect\n{}"},                             // not an effect line: one word
        {__LINE__, "texture tex\nfloat\x01 x\neffect\n{}"},    // control character
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_FALSE(translatePostFx(r.file).has_value());
    }
}
