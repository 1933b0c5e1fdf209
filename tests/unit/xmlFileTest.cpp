// Reading documents from files and writing them back.
#include "fileBytes.hpp"
#include "scratchDir.hpp"
#include "xml.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tree as one line of text: name[attribute="value"]...(child,child).
std::string describe(const xml::item& element) {
    // Recurses once per level, so the cost in stack grows with the depth of the tree. Attributes
    // are printed in list order and duplicates are kept, which lets a row tell x="1" x="2" from
    // either one alone.
    std::string text = element.name;
    for (const xml::property& attribute : element.propertyList)
        text += "[" + attribute.name + "=\"" + attribute.value + "\"]";
    if (!element.subItemList.empty()) {
        text += "(";
        // The loop variable must stay a reference: the comma test compares its address with that
        // of the first list element, and a copy would never match, giving "(,b,c)" instead of
        // "(b,c)".
        for (const xml::item& child : element.subItemList)
            text += (&child == &element.subItemList.front() ? "" : ",") + describe(child);
        text += ")";
    }
    return text;
}

// Records which C++ type was thrown as well as its text, because the loader throws string literals
// for malformed content and std::string for a file it cannot open.
struct outcome {
    std::string thrown; // "nothing", "C string" or "std::string"
    std::string message;
};

// Turns a throw into a value, so that a test can go on to look at the element after a failed load.
// The element is the caller's own, not a copy. An exception of a third type is not caught here and
// ends the calling test as a failure.
outcome loadInto(xml::item& element, const std::string& path) {
    try {
        element.load(path);
        return {"nothing", ""};
    } catch (const char* message) {
        // Handlers match on type without converting const char* to std::string, so the two catch
        // blocks cannot stand in for each other.
        return {"C string", message};
    } catch (const std::string& message) {
        return {"std::string", message};
    }
}

// A count of 0 gives an empty string; repeat("<a>", 2) gives "<a><a>".
std::string repeat(const std::string& text, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// The test framework builds a new fixture object for each test, so files written by one test go
// through that test's own dir member.
class XmlFile : public ::testing::Test {
protected:
    // Calls that keep the default name overwrite the same file, so a path returned earlier then
    // leads to the newer bytes. Load a document before writing the next one.
    std::string write(const std::string& bytes, const std::string& name = "level.xml") {
        const std::string path = dir.path + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file before the path is handed to a reader. Binary mode keeps line endings
        // exactly as the rows spell them.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string contents(const std::string& path) { return fileBytes(path); }

    const scratchDir dir;
};

TEST_F(XmlFile, AcceptedForms) {
    struct row {
        // The expectations below are shared by all rows, so the row's own source line is put in
        // the trace to show which input failed.
        int line;
        // The expected tree starts with "_", the name a loaded document's root carries; the
        // top-level tags of the file become its children. That is why an empty file gives "_" and
        // two tags side by side are accepted.
        std::string input, tree;
    } rows[] = {
        {__LINE__, "", "_"},
        {__LINE__, " \t\n  \n\t", "_"},
        {__LINE__, "<a/>", "_(a)"},
        {__LINE__, "<a></a>", "_(a)"},
        {__LINE__, "< a x = \"1\" / >", "_(a[x=\"1\"])"},
        {__LINE__, "\t<\ta\tx\t=\t\"1\"\t>\t<\t/\ta\t>\t", "_(a[x=\"1\"])"},
        {__LINE__, "<a/><b/>", "_(a,b)"},
        {__LINE__, "<a x=3/>", "_(a[x=\"3\"])"},
        {__LINE__, "<a x=-2.5 y = 4 ></a>", "_(a[x=\"-2.5\"][y=\"4\"])"},
        {__LINE__, "<a v=\" <b> = / \t\"/>", "_(a[v=\" <b> = / \t\"])"},
        {__LINE__, "<a v=\"\"/>", "_(a[v=\"\"])"},
        {__LINE__, "<\"a b\" \"c d\"=\"e\"></\"a b\">", "_(a b[c d=\"e\"])"},
        {__LINE__, "<a x=\"1\" x=\"2\"/>", "_(a[x=\"1\"][x=\"2\"])"},
        {__LINE__, "<a x=1\"y\"=2/>", "_(a[x=\"1\"][y=\"2\"])"}, // a quote ends a plain run
        {__LINE__, "<a><b/><c><d/></c></a><e/>", "_(a(b,c(d)),e)"},
        {__LINE__, "<caf\xc3\xa9 n='3'/>", "_(caf\xc3\xa9[n=\"'3'\"])"},
        // Line feeds vanish: a break after a closing quote is harmless, one inside a word joins.
        {__LINE__, "<a x=\"1\"\ny=\"2\"/>", "_(a[x=\"1\"][y=\"2\"])"},
        {__LINE__, "<a x=\"1\n2\"/>", "_(a[x=\"12\"])"},
        {__LINE__, "<lo\nng/>", "_(long)"},
        {__LINE__,
         "<level>\n\t<plateau sizex=\"32\"/>\n\t<block type=\"movable\">\n"
         "\t\t<carre x=\"1\" y=\"2\"/>\n\t</block>\n</level>\n",
         "_(level(plateau[sizex=\"32\"],block[type=\"movable\"](carre[x=\"1\"][y=\"2\"])))"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        xml::item document;
        const outcome result = loadInto(document, write(r.input));
        EXPECT_EQ(result.thrown, "nothing") << result.message;
        EXPECT_EQ(describe(document), r.tree);
    }
}

// Loading is all or nothing: however far the reader got before the error, the item must still
// describe as it did before the call.
TEST_F(XmlFile, RejectedFormsLeaveTheItemAsItWas) {
    const char* const less = "error \"<\" expected";
    const char* const endOfFile = "error end of file";
    const char* const lackText = "error we lack a text";
    const char* const equal = "error \"=\" expected";
    const char* const greater = "error \">\" expected";
    const char* const closeTags = "incorrect close tags";
    // The trailing space is part of the message, and the comparison below is exact.
    const char* const endOfTags = "error: end of tags ";
    struct row {
        int line;
        std::string input;
        const char* message;
    } rows[] = {
        {__LINE__, "text", less},
        {__LINE__, "<a/>text", less},
        {__LINE__, "<a>text</a>", less},
        {__LINE__, "<a>=</a>", less},
        {__LINE__, "<a>></a>", less},
        {__LINE__, "<a>/</a>", less},
        {__LINE__, "<a/>>", less},
        {__LINE__, "<a/>\r\n<b/>\r\n", less}, // the carriage return is left as text
        {__LINE__, "<a>\r\n</a>\r\n", less},
        {__LINE__, "<", endOfFile},
        {__LINE__, "<a", endOfFile},
        {__LINE__, "<a>", endOfFile},
        {__LINE__, "<a><b/>", endOfFile},
        {__LINE__, "<a><", endOfFile},
        {__LINE__, "<a></", endOfFile},
        {__LINE__, "<a></a", endOfFile},
        {__LINE__, "<a x", endOfFile},
        {__LINE__, "<a x=", endOfFile},
        {__LINE__, "<a x=1", endOfFile},
        {__LINE__, "<a/", endOfFile},
        {__LINE__, "<a x=\"1/>", endOfFile}, // an unclosed quote runs to the end
        {__LINE__, "<a/><b", endOfFile},
        {__LINE__, "<>", lackText},
        {__LINE__, "</a>", lackText},
        {__LINE__, "<=", lackText},
        {__LINE__, "<a x=>", lackText},
        {__LINE__, "<a x==1/>", lackText},
        {__LINE__, "<a></>", lackText},
        {__LINE__, "<a y>", equal},
        {__LINE__, "<a b c=\"1\"/>", equal},
        {__LINE__, "<a x=ab\"cd\"/>", equal},
        {__LINE__, "<a x=\"1\"\r\n y=\"2\"/>", equal},
        {__LINE__, "<!-- note -->", equal},
        {__LINE__, "<?xml version=\"1.0\"?>", equal},
        {__LINE__, "<a/x>", greater},
        {__LINE__, "<img src=img/a.png/>", greater},
        {__LINE__, "<a></a/>", greater},
        {__LINE__, "<a></a x>", greater},
        {__LINE__, "<a></b>", closeTags},
        {__LINE__, "<a></A>", closeTags},
        {__LINE__, "<a><b></a></b>", closeTags},
        {__LINE__, "<a = >", endOfTags},
        {__LINE__, "<a<b/>", endOfTags},
        {__LINE__, "<a x=\"1\"=>", endOfTags},
        {__LINE__, "<block\ntype=\"movable\">", endOfTags}, // read as the name blocktype
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        xml::item document;
        // A tree with an attribute and a nested child gives a failed load something to damage.
        // ASSERT is used because the later comparison would prove nothing if this first load had
        // failed.
        ASSERT_EQ(loadInto(document, write("<kept k=\"v\"><inner/></kept>")).thrown, "nothing");
        const std::string before = describe(document);
        const outcome result = loadInto(document, write(r.input));
        EXPECT_EQ(result.thrown, "C string");
        // The left side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(result.message, r.message);
        EXPECT_EQ(describe(document), before);
    }
}

TEST_F(XmlFile, MissingFileThrowsItsPath) {
    xml::item document;
    document.name = "kept";
    // The parent directory does not exist either, so the file cannot be opened.
    const std::string absolute = dir.path + "/no such dir/level.xml";
    outcome result = loadInto(document, absolute);
    EXPECT_EQ(result.thrown, "std::string");
    EXPECT_EQ(result.message, "error with the filename:" + absolute);
    EXPECT_EQ(describe(document), "kept");

    // A relative path is taken from the working directory and reported as passed.
    write("<here/>", "rel.xml");
    // Declared outside the block so that it outlives the change of directory and can be checked
    // afterwards.
    outcome relative;
    {
        // Has to stay alive over both loads, since rel.xml was written under dir.path and is named
        // without a directory.
        const workingDirectory inside(dir.path);
        result = loadInto(document, "missing.xml");
        relative = loadInto(document, "rel.xml");
    }
    EXPECT_EQ(result.thrown, "std::string");
    EXPECT_EQ(result.message, "error with the filename:missing.xml");
    EXPECT_EQ(relative.thrown, "nothing");
    // The name "kept" is gone: a successful load replaces the root's name as well as its children.
    EXPECT_EQ(describe(document), "_(here)");
}

// A long value as written over many lines, and as it reads with the line feeds dropped.
struct wrappedValue {
    std::string written, read;
};

// For length 3 the written form is "a\nbc" and the read form "abc", because index 0 already
// satisfies the modulus test. Later breaks follow indexes 97, 194 and so on.
wrappedValue wrap(std::size_t length) {
    wrappedValue value;
    for (std::size_t i = 0; i < length; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        value.read += byte;
        value.written += byte;
        if (i % 97 == 0)
            value.written += '\n';
    }
    return value;
}

TEST_F(XmlFile, LineFeedsDropAcrossLargeFiles) {
    // Breaks follow indexes 0 to 299924 in steps of 97, so 3093 line feeds are spread through the
    // 300000 letters and each must vanish without taking a neighbour along.
    const wrappedValue value = wrap(300000);
    std::string elements;
    for (int i = 0; i < 20000; ++i)
        elements += "\t<carre x=\"" + std::to_string(i) + "\"\n y=\"2\"/>\n";
    xml::item document;
    ASSERT_EQ(loadInto(document, write("<a v=\"" + value.written + "\"/>\n" + elements)).thrown,
              "nothing");
    // One element for the long value plus 20000 short ones. ASSERT guards the front() calls below,
    // which need a list that is not empty.
    ASSERT_EQ(document.subItemList.size(), 20001u);
    EXPECT_EQ(document.subItemList.front().propertyList.front().value, value.read);
    // Counts in step with the iterator, which starts at the second child, so a lost, repeated or
    // reordered element shows up as a wrong x.
    int expected = 0;
    for (auto it = std::next(document.subItemList.begin()); it != document.subItemList.end();
         ++it, ++expected) {
        // Stops at the first mismatch; one dropped element would otherwise report a failure for
        // every element after it.
        ASSERT_EQ(describe(*it), "carre[x=\"" + std::to_string(expected) + "\"][y=\"2\"]");
    }
}

// A level names its own description: only a regular file of a bounded size is read, and
// anything else is a file that cannot be opened. None of these waits for a writer or reads on.
TEST_F(XmlFile, OnlyRegularFilesOfABoundedSizeAreRead) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang the test rather than fail it.
    ASSERT_EQ(mkfifo((dir.path + "/fifo.xml").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path + "/zero.xml");
    std::filesystem::create_symlink("/dev/urandom", dir.path + "/random.xml");
    // The link's target is its own name, resolved in its own directory, so following it never
    // reaches a file.
    std::filesystem::create_symlink("loop.xml", dir.path + "/loop.xml");
    write("", "sparse.xml");
    // Eight GiB in apparent size; growing a file this way leaves a hole on file systems that
    // support it, so little disk is used. The cast comes before the shift because 8 << 30 does not
    // fit in a 32-bit int.
    std::filesystem::resize_file(dir.path + "/sparse.xml", std::uintmax_t(8) << 30);
    write("", "over.xml");
    // One byte past the limit, paired with bound.xml exactly on it, so the two rows pin down which
    // side of the comparison is accepted.
    std::filesystem::resize_file(dir.path + "/over.xml", xml::maxFileBytes + 1);
    write("", "bound.xml");
    std::filesystem::resize_file(dir.path + "/bound.xml", xml::maxFileBytes);
    struct row {
        int line;
        std::string name;
        std::string thrown;
    } rows[] = {
        {__LINE__, "fifo.xml", "std::string"},
        {__LINE__, "zero.xml", "std::string"},
        {__LINE__, "random.xml", "std::string"},
        {__LINE__, "loop.xml", "std::string"},
        {__LINE__, "sparse.xml", "std::string"},
        {__LINE__, "over.xml", "std::string"},
        {__LINE__, "", "std::string"}, // the directory itself
        // At the bound, read whole: nothing but NUL bytes, which a tag must not begin with.
        {__LINE__, "bound.xml", "C string"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        xml::item document;
        document.name = "kept";
        const std::string path = r.name.empty() ? dir.path : dir.path + "/" + r.name;
        const outcome result = loadInto(document, path);
        EXPECT_EQ(result.thrown, r.thrown);
        // The path is expected in the message only for files refused at opening; bound.xml is
        // opened and fails on its content instead.
        if (r.thrown == "std::string") {
            EXPECT_EQ(result.message, "error with the filename:" + path);
        }
        EXPECT_EQ(describe(document), "kept");
    }
}

// Levels below the root of a tree that is one chain; 0 for a tree that branches.
std::size_t depthOf(const xml::item& root) {
    std::size_t depth = 0;
    for (const xml::item* element = &root; !element->subItemList.empty(); ++depth) {
        if (element->subItemList.size() != 1)
            return 0;
        element = &element->subItemList.front();
    }
    return depth;
}

// The limit counts a self-closing tag like an open one: maxDepth - 1 open tags around <a/> pass,
// maxDepth around it do not. The million unclosed tags must report the depth and not the end of
// the file, so the check has to happen on the way down.
TEST_F(XmlFile, NestingIsBounded) {
    struct row {
        int line;
        std::string input;
        const char* message; // nullptr: accepted
    } rows[] = {
        {__LINE__, repeat("<a>", xml::maxDepth) + repeat("</a>", xml::maxDepth), nullptr},
        {__LINE__, repeat("<a>", xml::maxDepth - 1) + "<a/>" + repeat("</a>", xml::maxDepth - 1),
         nullptr},
        {__LINE__, repeat("<a>", xml::maxDepth) + "<a/>" + repeat("</a>", xml::maxDepth),
         "error nesting too deep"},
        {__LINE__, repeat("<a>", 1000000), "error nesting too deep"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        xml::item document;
        const outcome result = loadInto(document, write(r.input));
        if (r.message == nullptr) {
            EXPECT_EQ(result.thrown, "nothing") << result.message;
            // Checks that the accepted input was kept to its full depth, and not cut short without
            // an error.
            EXPECT_EQ(depthOf(document), xml::maxDepth);
        } else {
            EXPECT_EQ(result.thrown, "C string");
            EXPECT_EQ(result.message, r.message);
        }
    }
}

TEST_F(XmlFile, TreeAtTheDepthLimitCopiesSavesAndReloads) {
    xml::item document;
    ASSERT_EQ(
        loadInto(document, write(repeat("<a>", xml::maxDepth) + repeat("</a>", xml::maxDepth)))
            .thrown,
        "nothing");
    {
        // The inner block ends the copy's life before the save, so copying and destroying a tree
        // of full depth are both exercised, and the original must still be whole afterwards.
        const xml::item copy = document;
        EXPECT_EQ(depthOf(copy), xml::maxDepth);
    }
    const std::string saved = dir.path + "/saved.xml";
    // Not wrapped in a handler: a throw from the writer ends the test as a failure.
    document.save(saved);
    xml::item reread;
    ASSERT_EQ(loadInto(reread, saved).thrown, "nothing");
    EXPECT_EQ(depthOf(reread), xml::maxDepth);
}

// Takes the lists by value and moves them in, so nested calls can spell out a whole tree in one
// expression.
xml::item node(const std::string& name, std::list<xml::property> attributes = {},
               std::list<xml::item> children = {}) {
    xml::item element;
    element.name = name;
    element.propertyList = std::move(attributes);
    element.subItemList = std::move(children);
    return element;
}

// A root named "_" is not written itself: its children go out at the top level and its own
// attributes are lost. A root with another name, such as c, is written as a tag and comes back as
// a child of "_". No line feed follows the last tag.
TEST_F(XmlFile, WriterBytesAndReadingBack) {
    struct row {
        int line;
        xml::item tree;
        std::string bytes, reread;
    } rows[] = {
        {__LINE__, node("_"), "", "_"},
        {__LINE__, node("_", {{"x", "1"}}), "", "_"},
        {__LINE__, node("_", {}, {node("a", {{"x", "1"}}), node("b")}), "<a x=\"1\"/>\n<b/>",
         "_(a[x=\"1\"],b)"},
        {__LINE__, node("c", {{"y", "2"}}), "<c y=\"2\"/>", "_(c[y=\"2\"])"},
        {__LINE__, node("_", {}, {node("a", {}, {node("b", {}, {node("c")})})}),
         "<a>\n\t<b>\n\t\t<c/>\n\t</b>\n</a>", "_(a(b(c)))"},
        {__LINE__, node("_", {{"x", "1"}}, {node("a")}), "<a/>", "_(a)"},
        {__LINE__, node("a", {{"p", "1"}, {"q", "2"}}, {node("b"), node("c")}),
         "<a p=\"1\" q=\"2\">\n\t<b/>\n\t<c/>\n</a>", "_(a[p=\"1\"][q=\"2\"](b,c))"},
        {__LINE__, node("a", {{"v", " 1 < 2 / 3 > = \t"}, {"e", ""}}),
         "<a v=\" 1 < 2 / 3 > = \t\" e=\"\"/>", "_(a[v=\" 1 < 2 / 3 > = \t\"][e=\"\"])"},
    };
    for (row& r : rows) {
        SCOPED_TRACE(r.line);
        // These 40 bytes are longer than the output of any row, so a writer that did not truncate
        // the file would leave a tail behind. The rows with no output must empty the file.
        const std::string path = write("leftover bytes of an older, longer file\n", "out.xml");
        r.tree.save(path);
        EXPECT_EQ(contents(path), r.bytes);
        xml::item reread;
        const outcome result = loadInto(reread, path);
        EXPECT_EQ(result.thrown, "nothing") << result.message;
        EXPECT_EQ(describe(reread), r.reread);
    }
}

// The tree does not record which form an empty element was read in, so <b></b> and <b/> are saved
// alike.
TEST_F(XmlFile, OpenAndCloseTagsAreWrittenSelfClosing) {
    xml::item document;
    ASSERT_EQ(loadInto(document, write("<a>\n\t<b></b>\n</a>")).thrown, "nothing");
    const std::string path = dir.path + "/out.xml";
    document.save(path);
    EXPECT_EQ(contents(path), "<a>\n\t<b/>\n</a>");
}

TEST_F(XmlFile, WriterReportsAFileItCannotOpen) {
    const std::string path = dir.path + "/no such dir/out.xml";
    try {
        node("a").save(path);
        // Reached only if save returns normally; without it a silent failure to write would pass.
        ADD_FAILURE() << "nothing thrown";
    } catch (const char* message) {
        // Compares the characters, as two equal literals need not share an address.
        EXPECT_STREQ(message, "erreur, impossible d'ouvrir le fichier");
    }
    // The writer must not create the missing directory or leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
