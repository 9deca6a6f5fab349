// The message window's rules that need no window: the detail field's text,
// the transparency slider and the docking corner.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

// ---- detail field

struct IdTextEntry {
    int id = -1;
    std::string text;
};
// Texts that numbered references in a log line stand for. Nothing fills the
// table: every entry has id -1 and an empty text.
extern std::array<IdTextEntry, 1000> IdTexts;

// A line that carries "{{[" after its first character has, from the "[" of
// that marker on, each "[<n>...," (n from 0 to 999) turned into "[<text of
// entry n>,".
std::string SubstituteIdTexts(std::string text);

// Breaks a text that is wider than the field into lines of "\r\n", at blanks,
// tabs and the characters "[].=;:\". `beyond(line, index)` tells whether
// character `index` of `line` (one line, without line breaks) lies beyond the
// field's width.
using DetailWidthTest = std::function<bool(std::string_view line, size_t index)>;
std::string WrapDetailText(std::string text, const DetailWidthTest& beyond);

// ---- transparency

constexpr int kAlphaMin = 50;
constexpr int kAlphaMax = 255;
constexpr int kAlphaSliderMax = 256;
constexpr int kAlphaPageStep = 40;
enum class AlphaScroll { PageLeft, PageRight, ThumbTrack, Other };
// The window's alpha after a slider action, within 50 to 255.
int AlphaAfterScroll(int alpha, AlphaScroll action, int position);

// ---- docking

// Corners: 0 not docked, 1 left-top, 2 right-top, 3 left-bottom, 4 right-bottom.
constexpr int kLogPlaceFormat = 301;
// Where the corner is kept, under the data root.
constexpr char kLogPlaceFile[] = "Logs/logplace.bin";
// The corner that Logs/logplace.bin holds, or 0 when the file is missing, of
// another format or names no corner.
int ReadDockCorner(const std::string& path);
bool WriteDockCorner(const std::string& path, int corner);

struct DockRect {
    int left, top, right, bottom;  // right and bottom exclusive
};
// Where the window's top-left goes so that its corner lies on the same corner
// of the work area; the window keeps its size.
void DockedTopLeft(int corner, const DockRect& workArea, int width, int height, int& x, int& y);

// Where a window of `width` by `height` first stands beside the window
// `owner`, within the work area: to its right, else to its left, else below
// it, else above it, level with its top (or left) edge as far as the work
// area allows. Where none of these has room, the corner of the work area
// where it covers the least of `owner`.
void BesideTopLeft(const DockRect& workArea, const DockRect& owner, int width, int height, int& x, int& y);
