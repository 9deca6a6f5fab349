/*
 * Tests the rules the log window relies on, apart from any window: substituting numbered texts
 * into a detail line, wrapping detail text at break characters for a caller-given width test,
 * stepping and limiting the transparency, reading and writing the docked-corner file, and placing
 * a window in a corner or beside its owner. The placement cases use DockRect as left, top, right
 * and bottom, and sizes as width then height.
 */
#include "logwindow/window_rules.h"

#include <gtest/gtest.h>

#include "logwindow/tests/log_test_support.h"

namespace {

// A number is replaced only after "{{[" that follows at least one character, when the number is in
// range and a comma comes after it.
TEST(DetailField, SubstitutesNumberedTexts) {
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"a{{[12,b]", "a{{[,b]"},
        {"{{[12,b]", "{{[12,b]"},           // the marker must follow the first character
        {"a{{[12 b]", "a{{[12 b]"},         // no comma
        {"a{{[1000,b]", "a{{[1000,b]"},     // out of range
        {"a[5,x]{{[7,y] [8;z,w]", "a[5,x]{{[,y] [,w]"},
        {"a{{[x,1]", "a{{[x,1]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SubstituteIdTexts(c.line), c.shown) << c.line;

    // With text kept for 7, both "{{[7," and "[7," take it; clearing the text afterwards keeps the
    // shared table as the other tests expect it.
    IdTexts[7].text = "seven";
    EXPECT_EQ(SubstituteIdTexts("a{{[7,y][7,z]"), "a{{[seven,y][seven,z]");
    IdTexts[7].text.clear();
}

// A field ten characters wide: a character lies beyond it from column 10 on.
bool BeyondTen(std::string_view, size_t index) { return index >= 10; }

// A line breaks with CRLF after its last break character that still fits: spaces or a tab there
// are dropped, while a "." or "\" stays at the end of the line.
TEST(DetailField, WrapsAtBreakCharacters) {
    struct Case {
        const char* text;
        const char* wrapped;
    } cases[] = {
        {"short text", "short text"},
        {"one two three four", "one two\r\nthree four"},
        {"one   two\tthree four", "one   two\r\nthree four"},
        {"alpha.beta.gamma.delta", "alpha.\r\nbeta.\r\ngamma.delta"},
        {"abcdefghijklmn opq", "abcdefghijklmn\r\nopq"},  // none fits: the first one breaks
        {"abcdefghijklmnopq", "abcdefghijklmnopq"},         // nowhere to break
        {"path\\to\\some\\file.txt", "path\\to\\\r\nsome\\file.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapDetailText(c.text, BeyondTen), c.wrapped) << c.text;
}

// A page step moves the alpha by 40 within 50 to 255; a thumb position is taken as it is, but
// capped at 255; any other action leaves the alpha unchanged.
TEST(Transparency, StepsAndLimits) {
    struct Case {
        int alpha;
        AlphaScroll action;
        int position;
        int result;
    } cases[] = {
        {220, AlphaScroll::PageLeft, 0, 180},  {60, AlphaScroll::PageLeft, 0, 50},
        {220, AlphaScroll::PageRight, 0, 255}, {100, AlphaScroll::PageRight, 0, 140},
        {100, AlphaScroll::ThumbTrack, 256, 255}, {100, AlphaScroll::ThumbTrack, 50, 50},
        {100, AlphaScroll::ThumbTrack, 170, 170}, {100, AlphaScroll::Other, 200, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlphaAfterScroll(c.alpha, c.action, c.position), c.result)
            << c.alpha << " " << static_cast<int>(c.action) << " " << c.position;
    }
}

// A missing file reads as 0; otherwise the first line must be 301 and the second line a corner
// from 1 to 4, and CRLF line endings are accepted.
TEST(Docking, PlaceFileKeepsCornerOfItsOwnFormatOnly) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/logplace.bin";
    EXPECT_EQ(ReadDockCorner(path), 0);
    ASSERT_TRUE(WriteDockCorner(path, 3));
    EXPECT_EQ(ReadAll(path), "301\n3\n");
    EXPECT_EQ(ReadDockCorner(path), 3);
    struct Case {
        const char* contents;
        int corner;
    } cases[] = {{"302\n2\n", 0}, {"300\n2\n", 0}, {"301\n5\n", 0}, {"301\n0\n", 0},
                 {"301\n", 0},    {"", 0},         {"301\r\n4\r\n", 4}};
    for (const Case& c : cases) {
        WriteAll(path, c.contents);
        EXPECT_EQ(ReadDockCorner(path), c.corner) << c.contents;
    }
}

// For a 400 by 300 window, corner 2 puts x at 1920 - 400 = 1520, and corner 3 puts y at 1050 - 300
// = 750.
TEST(Docking, CornersOfTheWorkArea) {
    DockRect area{0, 30, 1920, 1050};
    int x, y;
    DockedTopLeft(1, area, 400, 300, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 30));
    DockedTopLeft(2, area, 400, 300, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1520, 30));
    DockedTopLeft(3, area, 400, 300, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 750));
    DockedTopLeft(4, area, 400, 300, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1520, 750));
}

// The window first opens beside the window it belongs to, never over it.
TEST(Docking, FirstPlaceBesideTheOwner) {
    // The 460 by 340 window goes right of the owner if it fits there, otherwise left, then below,
    // then above, and is raised to stay on screen: an owner at 1550 leaves no room on the right,
    // so the window goes to 900 - 460 = 440.
    const DockRect area{0, 0, 1600, 1000};
    const struct {
        DockRect owner;
        int x, y;
        const char* where;
    } cases[] = {
        {{475, 340, 1125, 660}, 1125, 340, "to its right"},
        {{100, 900, 500, 1000}, 500, 660, "to its right, raised into the screen"},
        {{900, 100, 1550, 420}, 440, 100, "to its left"},
        {{200, 100, 1500, 400}, 200, 400, "below it"},
        {{200, 600, 1500, 1000}, 200, 260, "above it"},
        {{1300, 200, 1600, 900}, 840, 200, "left, as the right has no room"},
        {{-50, 0, 1650, 990}, 0, 660, "no side free: the corner covering least"},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        BesideTopLeft(area, c.owner, 460, 340, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.where;
    }
    // Screen too small for it: a corner, least over the owner.
    int x, y;
    // Here the window goes in the bottom-right corner, at 800 - 460 = 340 and 600 - 340 = 260.
    BesideTopLeft({0, 0, 800, 600}, {0, 0, 760, 370}, 460, 340, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(340, 260));
}

}  // namespace
