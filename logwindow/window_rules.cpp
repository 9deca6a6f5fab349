/*
 * Rules for the message window that need no window: filling numbered references in a text from the
 * IdTexts table, wrapping the detail text into "\r\n" lines by a width test the caller supplies,
 * keeping the alpha within bounds after a slider action, storing the docking corner in a small
 * text file, and placing the window at a corner or beside an owner window. The functions share no
 * state except IdTexts. BesideTopLeft falls back on DockedTopLeft when no side of the owner has
 * room.
 */
#include "logwindow/window_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/files.h"

std::array<IdTextEntry, 1000> IdTexts;

std::string SubstituteIdTexts(std::string text) {
    if (text.empty()) return text;
    // Only a marker found from index 1 on counts. The scan then takes every "[" from the marker's
    // own "[" to the end of the text.
    size_t marker = text.find("{{[", 1);
    if (marker == std::string::npos) return text;
    size_t open = marker + 2;
    while ((open = text.find('[', open)) != std::string::npos) {
        size_t digits = open + 1;
        size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - digits < 4) ++end;
        size_t comma = end > digits ? text.find(',', end) : std::string::npos;
        // A reference needs one to three digits and a comma somewhere after them; "[1234," is
        // skipped. Everything from the digits up to that comma is replaced, so "a{{[12,b" becomes
        // "a{{[" + IdTexts[12].text + ",b".
        if (end > digits && end - digits <= 3 && comma != std::string::npos) {
            int n = std::stoi(text.substr(digits, end - digits));
            const std::string& replacement = IdTexts[n].text;
            text.replace(digits, comma - digits, replacement);
            // The scan resumes after the inserted text, so a "[" inside it is never taken as a
            // reference.
            open = digits + replacement.size();
        } else {
            open = open + 1;
        }
    }
    return text;
}

namespace {

bool IsBreakChar(char c) {
    switch (c) {
        case ' ': case '\t': case '[': case ']': case '.': case '=': case ';': case ':': case '\\':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string WrapDetailText(std::string text, const DetailWidthTest& beyond) {
    if (text.empty() || !beyond(text, text.size() - 1)) return text;
    size_t lineStart = 0;
    size_t lastFit = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsBreakChar(text[i])) continue;
        std::string_view line = std::string_view(text).substr(lineStart);
        // Only break characters are measured, and lastFit keeps the latest one that fits. With
        // indices from 10 on beyond the width, in "alpha beta gamma" the blank at 5 fits and the
        // blank at 10 does not, so the result is "alpha\r\nbeta gamma".
        if (!beyond(line, i - lineStart)) {
            lastFit = i;
            continue;
        }
        // With no fitting break character on the line, the break goes at the one that overflows.
        size_t at = lastFit != std::string::npos ? lastFit : i;
        // A run of blanks becomes the line break itself, so the next line starts with no blanks.
        // Any other break character stays at the end of the line.
        if (text[at] == ' ' || text[at] == '\t') {
            size_t run = at;
            while (run < text.size() && (text[run] == ' ' || text[run] == '\t')) ++run;
            text.replace(at, run - at, "\r\n");
        } else {
            text.insert(at + 1, "\r\n");
            ++at;
        }
        lineStart = at + 2;
        lastFit = std::string::npos;
        i = lineStart - 1;  // the scan goes on behind the break
    }
    return text;
}

int AlphaAfterScroll(int alpha, AlphaScroll action, int position) {
    switch (action) {
        // For example, 70 paged left gives 30, and the clamp raises it to 50.
        case AlphaScroll::PageLeft: alpha -= kAlphaPageStep; break;
        case AlphaScroll::PageRight: alpha += kAlphaPageStep; break;
        case AlphaScroll::ThumbTrack: alpha = position; break;
        case AlphaScroll::Other: break;
    }
    if (alpha < kAlphaMin) alpha = kAlphaMin;
    if (alpha > kAlphaMax) alpha = kAlphaMax;
    return alpha;
}

int ReadDockCorner(const std::string& path) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return 0;
    int format = 0, corner = 0;
    bool read = std::fscanf(f, "%d", &format) == 1 && std::fscanf(f, "%d", &corner) == 1;
    std::fclose(f);
    // With kLogPlaceFormat at 301, a file is accepted only when its format is 301.
    if (!read || format <= 300 || format > kLogPlaceFormat) return 0;
    return corner >= 1 && corner <= 4 ? corner : 0;
}

bool WriteDockCorner(const std::string& path, int corner) {
    // The whole file is replaced as "301\n<corner>\n", which ReadDockCorner reads back.
    return platform::ReplaceFile(path, std::to_string(kLogPlaceFormat) + "\n" + std::to_string(corner) + "\n");
}

void DockedTopLeft(int corner, const DockRect& workArea, int width, int height, int& x, int& y) {
    // Corner 0, or any value outside 1 to 4, lands at the left-top. Example: area {0,0,1920,1040}
    // with a 400 by 300 window and corner 4 gives (1520, 740).
    bool right = corner == 2 || corner == 4;
    bool bottom = corner == 3 || corner == 4;
    x = right ? workArea.right - width : workArea.left;
    y = bottom ? workArea.bottom - height : workArea.top;
}

namespace {

long long Overlap(const DockRect& a, const DockRect& b) {
    // A disjoint or merely touching pair gives 0, and the product is taken in 64 bits.
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

void BesideTopLeft(const DockRect& workArea, const DockRect& owner, int width, int height, int& x, int& y) {
    // If the window is taller than the area, Clamp returns the area's top.
    const int levelY = Clamp(owner.top, workArea.top, workArea.bottom - height);
    const int levelX = Clamp(owner.left, workArea.left, workArea.right - width);
    const struct {
        int x, y;
        bool room;
    } sides[] = {
        {owner.right, levelY, owner.right + width <= workArea.right},
        {owner.left - width, levelY, owner.left - width >= workArea.left},
        {levelX, owner.bottom, owner.bottom + height <= workArea.bottom},
        {levelX, owner.top - height, owner.top - height >= workArea.top},
    };
    // Each side checks room only along its own axis. Example: owner {100,100,500,400} in
    // {0,0,1920,1040} with 300 by 200 gives (500, 100), to its right.
    const bool fitsTheArea = width <= workArea.right - workArea.left && height <= workArea.bottom - workArea.top;
    for (const auto& side : sides) {
        if (side.room && fitsTheArea) {
            x = side.x;
            y = side.y;
            return;
        }
    }
    long long least = -1;
    for (int corner = 1; corner <= 4; ++corner) {
        int cx, cy;
        DockedTopLeft(corner, workArea, width, height, cx, cy);
        const long long covered = Overlap({cx, cy, cx + width, cy + height}, owner);
        // A strict "<" keeps the earliest corner on a tie.
        if (least < 0 || covered < least) {
            least = covered;
            x = cx;
            y = cy;
        }
    }
}
