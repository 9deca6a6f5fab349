#include "translator/translate_protocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "protocol-library/header_text.h"
#include "translator/charclass/char_classes.h"
#include "translator/word_splitter/split_line.h"
#include "translator/charclass/translit.h"
#include "translator/control_flow.h"
#include "translator/expressions.h"
#include "translator/runtime_statements.h"
#include "translator/work_state.h"

namespace translator {
namespace {

const char kBuildFolderHeader[] = "./Brevix/TranslateQ.h";
// Written before every statement that the dispatch marks, and as the first
// line of every loop body.
const char kStopCheckLine[] = "CHK_TOTAL_STOP\n";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string TrimWhiteSpace(std::string_view text) {
    auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0, end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// The longest physical or logical line of a protocol text.
constexpr size_t kMaxLineLength = 4999;

// Where the physical lines of a protocol text come from: its file, or the
// text itself.
class LineSource {
public:
    virtual ~LineSource() = default;
    // One line without its "\n" or "\r\n", of at most kMaxLineLength
    // characters; kTooLong (and no further reading) for a longer one, kEnd
    // at the end of the text.
    virtual platform::LineRead Read(std::string& line) = 0;
};

class FileLines : public LineSource {
public:
    explicit FileLines(FILE* file) : file_(file) {}
    platform::LineRead Read(std::string& line) override { return platform::ReadLine(file_, line, kMaxLineLength); }

private:
    FILE* file_;
};

class TextLines : public LineSource {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    platform::LineRead Read(std::string& line) override {
        if (at_ >= text_.size()) return platform::LineRead::kEnd;
        size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view piece = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        if (piece.size() > kMaxLineLength) {
            line.assign(piece.substr(0, kMaxLineLength));
            at_ = text_.size();
            return platform::LineRead::kTooLong;
        }
        line.assign(piece);
        return platform::LineRead::kLine;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// Where pass 2 writes the code file.
using CodeWriter = std::function<void(std::string_view)>;

// For each line of the last code file written: the text's line it came
// from, or empty.
std::vector<std::string> code_line_origins;

// True when `text` holds a comment: "//" outside a quoted text. A quoted
// text ends at the next double quote that no backslash stands before, as
// the splitter takes it.
bool HoldsComment(std::string_view text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted) {
            if (text[i] == '"' && text[i - 1] != '\\') quoted = false;
        } else if (text[i] == '"') {
            quoted = true;
        } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            return true;
        }
    }
    return false;
}

// The context in front of every message about a line: its number and its
// words, "Строка #N: <words>\n".
std::string LineContextOf(int number, std::string_view line) {
    return "Строка #" + std::to_string(number) + ": <" + TrimWhiteSpace(line) + ">\n";
}

std::string TooLongLine(int number) {
    return "Строка #" + std::to_string(number) + ": строка длиннее " + std::to_string(kMaxLineLength) +
           " знаков, трансляция не выполнялась";
}

enum class LogicalLine { kRead, kEnd, kCommentSwallowsLine, kTooLong };

// The result of a translation that stops at a refused line.
int RefusalCode(LogicalLine read) { return read == LogicalLine::kTooLong ? kCannotRead : kBadStatement; }

// Reads one logical line (physical lines joined where one ends in a
// backslash) into LineBuffer and sets LineNumber and LineContext. A line
// whose comment ends in a backslash is refused, since the comment would
// swallow the line after it; so is a logical line too long for the line
// buffer. Both are reported.
LogicalLine ReadLogicalLine(LineSource& source) {
    std::string line;
    if (source.Read(line) == platform::LineRead::kEnd) return LogicalLine::kEnd;
    ++Work.LineNumber;
    std::string next;
    while (!line.empty() && line.back() == '\\') {
        const std::string joined = line;
        if (source.Read(next) == platform::LineRead::kEnd) break;
        line.pop_back();
        if (HoldsComment(line)) {
            ShowMessage(LineContextOf(Work.LineNumber, joined) + "Комментарий кончается знаком \"\\\": строка #" +
                        std::to_string(Work.LineNumber + 1) + " <" + TrimWhiteSpace(next) +
                        "> стала бы его продолжением. Уберите \"\\\" в конце комментария");
            return LogicalLine::kCommentSwallowsLine;
        }
        line += next;
        ++Work.LineNumber;
        if (line.size() > kMaxLineLength) {
            ShowMessage(TooLongLine(Work.LineNumber));
            return LogicalLine::kTooLong;
        }
    }
    Work.LineContext = LineContextOf(Work.LineNumber, line);
    charclass::TrimLine(line);
    Work.LineBuffer = line;
    return LogicalLine::kRead;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // limits of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// A line that is well-formed UTF-8 and holds Cyrillic letters in that form
// (U+0400 to U+04FF). In code page 1251 Russian words are never well-formed
// UTF-8, so such a line was saved in UTF-8.
bool IsUtf8CyrillicLine(std::string_view line) {
    bool cyrillic = false;
    for (size_t at = 0; at < line.size();) {
        const size_t length = Utf8SequenceLength(line, at);
        if (length == 0) return false;
        const unsigned char lead = static_cast<unsigned char>(line[at]);
        if (length == 2 && lead >= 0xD0 && lead <= 0xD3) cyrillic = true;
        at += length;
    }
    return cyrillic;
}

// Refuses a text saved in UTF-8 (a byte-order mark, or a line of Cyrillic
// letters in UTF-8) before anything is translated, naming its first such
// line.
int CheckTextEncoding(LineSource& source) {
    std::string line;
    for (int number = 1;; ++number) {
        const platform::LineRead read = source.Read(line);
        if (read == platform::LineRead::kEnd) break;
        if (read == platform::LineRead::kTooLong) {
            ShowMessage(TooLongLine(number));
            return kCannotRead;
        }
        const bool byte_order_mark = number == 1 && line.starts_with("\xEF\xBB\xBF");
        if (byte_order_mark || IsUtf8CyrillicLine(line)) {
            ShowMessage("Строка #" + std::to_string(number) +
                        ": текст протокола записан в кодировке UTF-8. Сохраните его в кодовой странице 1251 "
                        "(windows-1251) и повторите трансляцию");
            return kCannotRead;
        }
    }
    return kTranslated;
}

// Splits LineBuffer into Words and lower-cases every word but quoted texts.
// On a failure the splitter's reason is reported and the words found
// before it stay.
bool SplitCurrentLine() {
    std::string problem;
    const bool split = word_splitter::SplitLine(Work.LineBuffer, Work.Words, &problem) == 0;
    if (!split) Refuse(problem);
    for (std::string& word : Work.Words) {
        if (!StartsWith(word, "\"")) word = charclass::ToLowerString(word);
    }
    return split;
}

void ReportSplitFailure(const std::string& line) { Refuse("Не удается разбить строку на слова: <" + line + ">"); }

FILE* OpenSource(const std::string& path) {
    FILE* source = platform::OpenFile(path, "rb");
    if (!source) ShowMessage("Не удается прочитать файл <" + path + ">");
    return source;
}

// The declarations, blocks, levels and counts of a translation start afresh
// here, once for both passes; StartPass takes each pass to the first line.
void StartTranslation(bool load_drug_file) {
    Work.BuiltinFunctionCount = CountBuiltinFunctionNames();
    Work.DrugCount = CountDrugNames();
    if (load_drug_file) LoadDrugNames();
    Work.Words.clear();
    Work.VariableNames.clear();
    Work.VariableInits.clear();
    Work.StringNames.clear();
    Work.StringInits.clear();
    ResetDeclaredNameIndex();
    Work.BlockNames.clear();
    Work.InBlock = false;
    Work.InEntryBlock = false;
    Work.OpenIfCount = 0;
    Work.OpenWhileCount = 0;
    Work.OpenRepeatCount = 0;
    Work.RepeatSerial = 0;
    Work.IndentLevel = 0;
    Work.NextIndentLevel = 0;
    Work.LineComment.clear();
    Work.AlgorithmName.clear();
    Work.EntryInitCode.clear();
}

// Each pass reads the text from its first line on.
void StartPass() {
    Work.LineContext.clear();
    Work.LineNumber = 0;
    Work.Words.clear();
}

// Pass 1: collects the block names and checks them.
int CollectBlockNames(LineSource& source) {
    StartPass();
    int result = kTranslated;
    std::unordered_set<std::string> seen(Work.BlockNames.begin(), Work.BlockNames.end());
    for (LogicalLine read; (read = ReadLogicalLine(source)) != LogicalLine::kEnd;) {
        if (read != LogicalLine::kRead) {
            result = RefusalCode(read);
            break;
        }
        const std::string line = Work.LineBuffer;
        const bool split = SplitCurrentLine();
        const int n = Work.WordCount();
        if (n > 2 && Work.Words[0] == "блок") {
            const std::string& name = Work.Words[1];
            if (!seen.insert(name).second) {
                Refuse("Блок <" + name + "> встречается дважды");
                result = kCannotRead;
                break;
            }
            Work.BlockNames.push_back(name);
        }
        if (n == 2 && Work.Words[0] == "блок" && Work.Words[1] != "вход") {
            Refuse(" в блоке должен быть параметр, заадющий частоту вызова");
            result = kCannotRead;
            break;
        }
        if (!split) {
            // The header and the second pass still run; that pass stops here.
            ReportSplitFailure(line);
            break;
        }
    }
    return result;
}

std::string HeaderText() {
    std::vector<nuvor::HeaderBlock> blocks;
    for (const std::string& name : Work.BlockNames) {
        blocks.push_back({charclass::TranslitIdentifier(name), name});
    }
    return nuvor::TranslateQHeaderText(blocks);
}

// The header beside the code file, and its copy in the build folder.
int WriteHeader(const std::string& output_path) {
    const std::string text = HeaderText();
    const std::string path = platform::FolderOfPath(output_path) + "TranslateQ.h";
    if (!platform::ReplaceFile(path, text)) {
        ShowMessage("Не удается открыть файл <" + path + ">");
        return kCannotWrite;
    }
    platform::ReplaceFile(kBuildFolderHeader, text);
    return kTranslated;
}

// The end of the C++ literal (string or character) that opens at `at`: the
// position after its closing quote, or the end of the text. A backslash
// escapes the character after it.
size_t LiteralEnd(std::string_view text, size_t at) {
    const char quote = text[at];
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return text.size();
}

// Appends C++ text with "(int)" after every "[" of its code: string and
// character literals and a "//" comment are taken as they stand.
void AppendWithIndexCasts(std::string& line, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t end = LiteralEnd(text, i);
            line.append(text.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            line.append(text.substr(i));
            return;
        } else {
            line += c;
            if (c == '[') line += "(int)";
            ++i;
        }
    }
}

// Drops a backslash at the end of each written line, with any blanks after
// it: the compiler would join the next line to it (a comment that ends in a
// backslash would swallow the next statement).
void DropTrailingBackslashes(std::string& text) {
    std::string kept;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        for (size_t last; (last = line.find_last_not_of(" \t")) != std::string_view::npos && line[last] == '\\';) {
            line = line.substr(0, last);
        }
        kept += line;
        if (end == std::string::npos) break;
        kept += '\n';
        start = end + 1;
    }
    text = std::move(kept);
}

// Writes LineBuffer at IndentLevel, with "(int)" after every "[" of its
// code, and the line's comment unless the line was copied with it; the
// first line of a loop's body, the stop check, follows.
void WriteLine(const CodeWriter& write, bool copied) {
    const std::string text = TrimWhiteSpace(Work.LineBuffer);
    std::string line;
    const long long blanks = std::clamp(2LL * Work.IndentLevel, 0LL, static_cast<long long>(IndentSpaces.size()));
    line.append(IndentSpaces.substr(0, static_cast<size_t>(blanks)));
    AppendWithIndexCasts(line, text);
    if (!copied) line += Work.LineComment;
    DropTrailingBackslashes(line);
    line += '\n';
    if (Work.LoopBodyStopCheck) line += kStopCheckLine;
    write(line);
    Work.IndentLevel = Work.NextIndentLevel;
}

bool FirstIs(const char* word) { return Word(0) == word; }
bool FirstBegins(const char* prefix) { return StartsWith(Word(0), prefix); }
int Count() { return Work.WordCount(); }

struct DispatchRow {
    bool (*applies)();
    bool check_stop_first;
    int (*handler)();  // null: the line is copied unchanged
    // The translation's result when the handler refuses the line.
    int failure_code;
    // A drug statement, which this workstation does not carry out.
    bool drug_statement = false;
};

// Tells the author, once per text, that the workstation carries out no drug
// statement: the statement translates, but no pump receives it.
void NoteDrugStatement(bool& noted) {
    if (noted) return;
    noted = true;
    ShowLineMessage(
        "Замечание: эта рабочая станция не выполняет операторы введения лекарств (ввести..., вводить..., "
        "изменить_скорость, закончить_введение): инфузоматы не получат команды, а назначение будет "
        "показано персоналу красной строкой как невыполненное программой");
}

// The first row whose test holds handles the line.
const DispatchRow kDispatchTable[] = {
    {[] { return Count() >= 2 && FirstIs("переменные"); }, false, TranslateVariables, kBadVariables},
    {[] { return Count() >= 2 && FirstIs("строки"); }, false, TranslateStrings, kBadStatement},
    {[] { return Count() >= 2 && FirstIs("блок"); }, false, TranslateBlockHeader, kBadStatement},
    {[] { return FirstIs("конец_блока"); }, false, TranslateBlockEnd, kBadClosing},
    {[] { return FirstIs("установить_интервал"); }, true, TranslateSetInterval, kBadStatement},
    {[] { return FirstIs("задать_текст"); }, true, TranslateSetText, kBadStatement},
    {[] { return FirstIs("ввести_быстро"); }, true, TranslateQuickInjection, kBadStatement, true},
    {[] { return FirstBegins("ввести"); }, true, [] { return TranslateInjection(0); }, kBadStatement, true},
    {[] { return FirstBegins("вводить"); }, true, [] { return TranslateInjection(1); }, kBadStatement, true},
    {[] { return FirstIs("закончить_введение"); }, true, TranslateInjectionStop, kBadStatement, true},
    {[] { return Count() >= 3 && Word(1) == "=" && StartsWith(Word(2), "ввести"); }, true,
     [] { return TranslateInjectionAssign(0); }, kBadStatement, true},
    {[] { return Count() >= 3 && Word(1) == "=" && StartsWith(Word(2), "вводить"); }, true,
     [] { return TranslateInjectionAssign(1); }, kBadStatement, true},
    {[] { return FirstIs("изменить_скорость"); }, true, TranslateChangeVelocity, kBadStatement, true},
    {[] { return FirstIs("установить_диурез"); }, true, TranslateSetDiuresis, kBadRuntimeStatement},
    {[] { return FirstIs("активировать_блок"); }, true, TranslateActivateBlock, kBadRuntimeStatement},
    {[] { return FirstIs("вызов_врача"); }, true, TranslateCallDoctor, kBadRuntimeStatement},
    {[] { return FirstIs("вывод"); }, true, TranslateOutput, kBadRuntimeStatement},
    {[] { return FirstIs("выход"); }, true, TranslateExit, kBadRuntimeStatement},
    {[] { return FirstIs("остановить_алгоритм"); }, false, TranslateStopAlgorithm, kBadRuntimeStatement},
    {[] { return FirstIs("спать_до_ок"); }, true, TranslateSleepUntilOk, kBadRuntimeStatement},
    {[] { return FirstIs("спать"); }, true, TranslateSleep, kBadStatement},
    {[] { return FirstIs("если"); }, false, TranslateIf, kBadStatement},
    {[] { return Count() >= 2 && FirstIs("иначе") && Word(1) == "если"; }, false, TranslateElseIf,
     kBadStatement},
    {[] { return FirstIs("иначе"); }, false, TranslateElse, kBadStatement},
    {[] { return FirstIs("конец_если"); }, false, TranslateIfEnd, kBadClosing},
    {[] { return FirstIs("конец_пока"); }, false, TranslateLoopWhileEnd, kBadClosing},
    {[] { return FirstIs("повторять_в_течение"); }, true, TranslateRepeatFor, kBadStatement},
    {[] { return FirstIs("пока"); }, true, TranslateLoopWhile, kBadStatement},
    {[] { return FirstIs("конец_повтора"); }, false, TranslateRepeatEnd, kBadClosing},
    {[] { return FirstIs("мультивыбор"); }, true, TranslateMultiSelect, kBadRuntimeStatement},
    {[] { return Count() >= 3 && Word(1) == "="; }, true, TranslateAssignment, kBadAssignment},
    {[] { return Count() >= 6 && Word(1) == "["; }, true, TranslateElementAssignment, kBadAssignment},
    {[] { return true; }, false, nullptr, kTranslated},
};

// Pass 2: translates the source line by line into the code file.
int TranslateLines(LineSource& source, const CodeWriter& write_code) {
    // Every line written is counted to the text's line being translated.
    code_line_origins.clear();
    std::string origin;
    const CodeWriter write = [&](std::string_view text) {
        code_line_origins.insert(code_line_origins.end(), std::count(text.begin(), text.end(), '\n'), origin);
        write_code(text);
    };
    // Pass 1 has changed only the block names, which this pass needs, and
    // the line read; the rest is as StartTranslation set it.
    StartPass();
    write("#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n");
    bool drug_statement_noted = false;
    for (LogicalLine read; (read = ReadLogicalLine(source)) != LogicalLine::kEnd;) {
        // The first pass has refused such a line already; a text that
        // changed since then stops here as well.
        if (read != LogicalLine::kRead) return RefusalCode(read);
        origin = Work.LineContext.substr(0, Work.LineContext.size() - 1);
        Work.LoopBodyStopCheck = false;
        if (Work.LineNumber == 1 && StartsWith(Work.LineBuffer, "//")) {
            Work.AlgorithmName = Work.LineBuffer.substr(2);
            write("extern \"C\" const char* PASCAL EXPORT GetAlgName(){static char s[]=\"" +
                           CStringLiteralBody(Work.AlgorithmName) + "\";return s;}\n");
        }
        const std::string line = Work.LineBuffer;
        const bool split = SplitCurrentLine();
        Work.LineComment.clear();
        ReplaceLogicalWords();
        if (!Work.Words.empty() && StartsWith(Work.Words.back(), "//")) {
            Work.LineComment = Work.Words.back();
            Work.Words.pop_back();
        }
        bool copied = false;
        if (Work.Words.empty() || StartsWith(Work.Words[0], "//")) {
            Work.LineBuffer.clear();
        } else {
            const DispatchRow& row = *std::find_if(std::begin(kDispatchTable), std::end(kDispatchTable),
                                                   [](const DispatchRow& r) { return r.applies(); });
            // A statement may not lose a character to the splitter; a line
            // copied unchanged keeps every character.
            if (row.handler) {
                const std::string dropped = word_splitter::DroppedCharacterProblem(line);
                if (!dropped.empty()) {
                    Refuse(dropped);
                    return row.failure_code;
                }
            }
            // A declaration's "[" gives the size it declares.
            const bool declaration = Work.Words[0] == "переменные" || Work.Words[0] == "строки";
            if (row.check_stop_first) write(kStopCheckLine);
            if (!row.handler) {
                copied = true;
            } else if (row.handler() != 0) {
                return row.failure_code;
            } else if (RefuseAssignedMonitorValue(0, Work.WordCount()) ||
                       (!declaration && RefuseUncheckedIndex(0, Work.WordCount()))) {
                // Also where no statement looks for it, as inside a call's
                // argument: строка(спо2 = 95) would write the value shown
                // to the staff as measured.
                return row.failure_code;
            } else if (row.drug_statement) {
                NoteDrugStatement(drug_statement_noted);
            }
        }
        if (!split) {
            ReportSplitFailure(line);
            return kCannotSplit;
        }
        WriteLine(write, copied);
    }
    return CheckNothingOpenAtEnd() == 0 ? kTranslated : kBadClosing;
}

// The files a translation into `output_path` writes: the code file, the
// header beside it and the header's copy in the build folder.
std::array<std::string, 3> FilesWritten(const std::string& output_path) {
    return {output_path, platform::FolderOfPath(output_path) + "TranslateQ.h", std::string(kBuildFolderHeader)};
}

// The translation removes the old code file first and replaces the header
// beside it and its copy in the build folder: none of them may be the
// protocol text itself, whatever path leads to it. Refused before anything
// is written.
int RefuseWritingOverSource(const std::string& source_path, const std::string& output_path) {
    for (const std::string& written : FilesWritten(output_path)) {
        if (platform::IsSameFile(source_path, written)) {
            ShowMessage("Не удается открыть файл <" + written + ">: это файл исходного текста <" + source_path +
                        ">, трансляция не выполнялась");
            return kCannotWrite;
        }
    }
    return kTranslated;
}

}  // namespace

std::string CodeLineOrigin(int code_line) {
    if (code_line < 1 || code_line > static_cast<int>(code_line_origins.size())) return {};
    return code_line_origins[static_cast<size_t>(code_line - 1)];
}

std::string WithTextLine(const std::string& report_line) {
    static const std::string_view kCodeFile = "lib.cpp:";
    const size_t at = report_line.find(kCodeFile);
    if (at == std::string::npos || (at > 0 && report_line[at - 1] != '/' && report_line[at - 1] != ' ')) return report_line;
    size_t end = at + kCodeFile.size();
    int number = 0;
    while (end < report_line.size() && std::isdigit(static_cast<unsigned char>(report_line[end])) && number < 1000000)
        number = number * 10 + (report_line[end++] - '0');
    if (end == at + kCodeFile.size() || end >= report_line.size() || report_line[end] != ':') return report_line;
    const std::string origin = CodeLineOrigin(number);
    if (origin.empty()) return report_line;
    return report_line + " [текст протокола, " + origin + "]";
}

int TranslateProtocol(const std::string& source_path, const std::string& output_path) {
    StartTranslation(true);
    {
        FILE* source = OpenSource(source_path);
        if (!source) return kCannotRead;
        if (int result = RefuseWritingOverSource(source_path, output_path)) {
            std::fclose(source);
            return result;
        }
        FileLines lines(source);
        int result = CheckTextEncoding(lines);
        if (result == kTranslated) {
            std::rewind(source);
            result = CollectBlockNames(lines);
        }
        std::fclose(source);
        if (result) return result;
    }
    // Temporaries left by a run that was killed while it replaced these files.
    for (const std::string& replaced : FilesWritten(output_path))
        platform::RemoveStaleTemporaries(replaced);
    // The code file goes first and comes back last: a run that ends early
    // never leaves a new header beside an old code file that would build.
    platform::RemoveFile(output_path);
    if (int result = WriteHeader(output_path)) return result;

    FILE* source = OpenSource(source_path);
    if (!source) return kCannotRead;
    FileLines lines(source);
    bool opened = false;
    int result = kTranslated;
    const bool written = platform::ReplaceFile(output_path, [&](FILE* out) {
        opened = true;
        result = TranslateLines(lines, [out](std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); });
        // The lines written before a failure stay in the code file.
        return true;
    });
    std::fclose(source);
    if (!opened) {
        ShowMessage("Не удается открыть файл <" + output_path + ">");
        return kCannotWrite;
    }
    if (!written && result == kTranslated) {
        ShowMessage("Не удается записать файл <" + output_path + ">");
        return kCannotWrite;
    }
    return result;
}

int TranslateProtocolText(std::string_view text, std::string& code, std::string& header) {
    code.clear();
    header.clear();
    StartTranslation(false);
    {
        TextLines lines(text);
        if (int result = CheckTextEncoding(lines)) return result;
    }
    {
        TextLines lines(text);
        if (int result = CollectBlockNames(lines)) return result;
    }
    header = HeaderText();
    TextLines lines(text);
    return TranslateLines(lines, [&code](std::string_view written) { code.append(written); });
}

}  // namespace translator
