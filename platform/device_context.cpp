/*
 * Works out the lines DrawText draws and where each line starts. LayoutTextLines splits the text
 * at "\n", and with DT_WORDBREAK hands each nonempty paragraph to BreakParagraph, which fills
 * lines word by word against the caller's `measure`. AlignedLineLeft places a line of given width
 * in the rectangle by the format's horizontal flag.
 */
#include "platform/device_context.h"

namespace platform {
namespace {

// Lines of one paragraph broken between words to fit the width.
void BreakParagraph(std::string_view para, int width,
                    const std::function<int(std::string_view)>& measure,
                    std::vector<std::string>& lines) {
    size_t start = 0;
    while (true) {
        size_t line_end = std::string_view::npos;
        size_t pos = start;
        while (pos < para.size()) {
            size_t word_end = para.find_first_not_of(' ', pos);
            if (word_end == std::string_view::npos) break;
            word_end = para.find(' ', word_end);
            if (word_end == std::string_view::npos) word_end = para.size();
            // The first word of a line is taken unmeasured, so a word wider than `width` stands
            // alone. Each later word is measured together with everything before it on the line:
            // with width 10 and one unit per character, "aaa bbb cccc" gives "aaa bbb" and "cccc".
            if (line_end != std::string_view::npos &&
                measure(para.substr(start, word_end - start)) > width)
                break;
            line_end = word_end;
            pos = word_end;
        }
        if (line_end == std::string_view::npos) line_end = para.size();  // only blanks left
        lines.emplace_back(para.substr(start, line_end - start));
        // Blanks at a break are dropped, and the next line starts at the next word.
        start = para.find_first_not_of(' ', line_end);
        if (start == std::string_view::npos) return;
    }
}

}  // namespace

std::vector<std::string> LayoutTextLines(std::string_view text, int width, unsigned format,
                                         const std::function<int(std::string_view)>& measure) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    if (format & DT_SINGLELINE) {
        lines.emplace_back(text);
        return lines;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // A final "\n" adds no empty line: "a\n" gives one line. Empty paragraphs between newlines
        // stay as empty lines.
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if ((format & DT_WORDBREAK) && !para.empty())
            BreakParagraph(para, width, measure, lines);
        else
            lines.emplace_back(para);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

int AlignedLineLeft(const Rect& rect, int line_width, unsigned format) {
    // DT_CENTER wins over DT_RIGHT. Example: left 10, width 100 and a line of 41 give 10 + 59 / 2
    // = 39. A line wider than the rectangle starts left of it.
    if (format & DT_CENTER) return rect.left + (rect.Width() - line_width) / 2;
    if (format & DT_RIGHT) return rect.right - line_width;
    return rect.left;
}

}  // namespace platform
