#include "translator/translate_protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "protocol-library/header_text.h"
#include "translator/charclass/char_classes.h"
#include "translator/charclass/split_line.h"
#include "translator/charclass/translit.h"
#include "translator/control_flow.h"
#include "translator/expressions.h"
#include "translator/runtime_statements.h"
#include "translator/work_state.h"

namespace translator {
namespace {

const char kBuildFolderHeader[] = "./Brevix/TranslateQ.h";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string TrimWhiteSpace(std::string_view text) {
    auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0, end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// Reads one logical line (physical lines joined where one ends in a
// backslash) into LineBuffer and sets LineNumber and LineContext. False at
// the end of the source.
bool ReadLogicalLine(FILE* source) {
    std::string line;
    if (!platform::ReadLine(source, line)) return false;
    ++Work.LineNumber;
    std::string next;
    while (!line.empty() && line.back() == '\\' && platform::ReadLine(source, next)) {
        line.pop_back();
        line += next;
        ++Work.LineNumber;
    }
    Work.LineContext = "Строка #" + std::to_string(Work.LineNumber) + ": <" + TrimWhiteSpace(line) + ">\n";
    charclass::TrimLine(line);
    Work.LineBuffer = line;
    return true;
}

// Splits LineBuffer into Words and lower-cases every word but quoted texts.
// On a failure the splitter's reason is reported and the words found
// before it stay.
bool SplitCurrentLine() {
    std::string problem;
    const bool split = charclass::SplitLine(Work.LineBuffer, Work.Words, &problem) == 0;
    if (!split) ShowMessage(Work.LineContext + problem);
    for (std::string& word : Work.Words) {
        if (!StartsWith(word, "\"")) word = charclass::ToLowerString(word);
    }
    return split;
}

void ReportSplitFailure(const std::string& line) {
    ShowMessage(Work.LineContext + "Не удается разбить строку на слова: <" + line + ">");
}

FILE* OpenSource(const std::string& path) {
    FILE* source = platform::OpenFile(path, "rb");
    if (!source) ShowMessage("Не удается прочитать файл <" + path + ">");
    return source;
}

void StartTranslation() {
    Work.BuiltinFunctionCount = CountBuiltinFunctionNames();
    Work.DrugCount = CountDrugNames();
    LoadDrugNames();
    Work.Words.clear();
    Work.VariableNames.clear();
    Work.VariableInits.clear();
    Work.StringNames.clear();
    Work.StringInits.clear();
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

// Pass 1: collects the block names and checks them.
int CollectBlockNames(const std::string& source_path) {
    FILE* source = OpenSource(source_path);
    if (!source) return kCannotRead;
    Work.LineContext.clear();
    Work.LineNumber = 0;
    int result = kTranslated;
    while (ReadLogicalLine(source)) {
        const std::string line = Work.LineBuffer;
        const bool split = SplitCurrentLine();
        const int n = Work.WordCount();
        if (n > 2 && Work.Words[0] == "блок") {
            const std::string& name = Work.Words[1];
            if (std::find(Work.BlockNames.begin(), Work.BlockNames.end(), name) != Work.BlockNames.end()) {
                ShowMessage(Work.LineContext + "Блок <" + name + "> встречается дважды");
                result = kCannotRead;
                break;
            }
            Work.BlockNames.push_back(name);
        }
        if (n == 2 && Work.Words[0] == "блок" && Work.Words[1] != "вход") {
            ShowMessage(Work.LineContext + " в блоке должен быть параметр, заадющий частоту вызова");
            result = kCannotRead;
            break;
        }
        if (!split) {
            // The header and the second pass still run; that pass stops here.
            ReportSplitFailure(line);
            break;
        }
    }
    std::fclose(source);
    return result;
}

// The header beside the code file, and its copy in the build folder.
int WriteHeader(const std::string& output_path) {
    std::vector<nuvor::HeaderBlock> blocks;
    for (const std::string& name : Work.BlockNames) {
        blocks.push_back({charclass::TranslitIdentifier(name), name});
    }
    const std::string text = nuvor::TranslateQHeaderText(blocks);
    const std::string path = platform::FolderOfPath(output_path) + "TranslateQ.h";
    if (!platform::ReplaceFile(path, text)) {
        ShowMessage("Не удается открыть файл <" + path + ">");
        return kCannotWrite;
    }
    platform::ReplaceFile(kBuildFolderHeader, text);
    return kTranslated;
}

// The algorithm's name as the body of a C string literal.
std::string CStringLiteralBody(std::string_view text) {
    std::string body;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            body += '\\';
            body += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            body += escaped;
        } else {
            body += c;
        }
    }
    return body;
}

void Write(FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Writes LineBuffer at IndentLevel, with "(int)" after every "[", and the
// line's comment unless the line was copied with it.
void WriteLine(FILE* out, bool copied) {
    const std::string text = TrimWhiteSpace(Work.LineBuffer);
    std::string line;
    const long long blanks = std::clamp(2LL * Work.IndentLevel, 0LL, static_cast<long long>(IndentSpaces.size()));
    line.append(IndentSpaces.substr(0, static_cast<size_t>(blanks)));
    for (char c : text) {
        line += c;
        if (c == '[') line += "(int)";
    }
    if (!copied) line += Work.LineComment;
    line += '\n';
    Write(out, line);
    Work.IndentLevel = Work.NextIndentLevel;
}

bool FirstIs(const char* word) { return Word(0) == word; }
bool FirstBegins(const char* prefix) { return StartsWith(Word(0), prefix); }
int Count() { return Work.WordCount(); }

struct DispatchRow {
    bool (*applies)();
    bool check_stop_first;
    int (*handler)();  // null: the line is copied unchanged
    int failure_code;
};

// The first row whose test holds handles the line.
const DispatchRow kDispatchTable[] = {
    {[] { return Count() >= 2 && FirstIs("переменные"); }, false, TranslateVariables, kBadVariables},
    {[] { return Count() >= 2 && FirstIs("строки"); }, false, TranslateStrings, kBadStatement},
    {[] { return Count() >= 2 && FirstIs("блок"); }, false, TranslateBlockHeader, kBadStatement},
    {[] { return FirstIs("конец_блока"); }, false, TranslateBlockEnd, kBadClosing},
    {[] { return FirstIs("установить_интервал"); }, true, TranslateSetInterval, kBadStatement},
    {[] { return FirstIs("задать_текст"); }, true, TranslateSetText, kBadStatement},
    {[] { return FirstIs("ввести_быстро"); }, true, TranslateQuickInjection, kBadStatement},
    {[] { return FirstBegins("ввести"); }, true, [] { return TranslateInjection(0); }, kBadStatement},
    {[] { return FirstBegins("вводить"); }, true, [] { return TranslateInjection(1); }, kBadStatement},
    {[] { return FirstIs("закончить_введение"); }, true, TranslateInjectionStop, kBadStatement},
    {[] { return Count() >= 3 && Word(1) == "=" && StartsWith(Word(2), "ввести"); }, true,
     [] { return TranslateInjectionAssign(0); }, kBadStatement},
    {[] { return Count() >= 3 && Word(1) == "=" && StartsWith(Word(2), "вводить"); }, true,
     [] { return TranslateInjectionAssign(1); }, kBadStatement},
    {[] { return FirstIs("изменить_скорость"); }, true, TranslateChangeVelocity, kBadStatement},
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
int TranslateLines(FILE* source, FILE* out) {
    Work.InBlock = false;
    Work.VariableNames.clear();
    Work.VariableInits.clear();
    Work.StringNames.clear();
    Work.StringInits.clear();
    Work.Words.clear();
    Work.IndentLevel = 0;
    Work.OpenIfCount = 0;
    Work.OpenRepeatCount = 0;
    Work.RepeatSerial = 0;
    Work.LineContext.clear();
    Work.LineNumber = 0;
    Write(out, "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n");
    while (ReadLogicalLine(source)) {
        if (Work.LineNumber == 1 && StartsWith(Work.LineBuffer, "//")) {
            Work.AlgorithmName = Work.LineBuffer.substr(2);
            Write(out, "extern \"C\" const char* PASCAL EXPORT GetAlgName(){static char s[]=\"" +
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
            if (row.check_stop_first) Write(out, "CHK_TOTAL_STOP\n");
            if (!row.handler) {
                copied = true;
            } else if (row.handler() != 0) {
                return row.failure_code;
            }
        }
        if (!split) {
            ReportSplitFailure(line);
            return kCannotSplit;
        }
        WriteLine(out, copied);
    }
    return CheckNothingOpenAtEnd() == 0 ? kTranslated : kBadClosing;
}

}  // namespace

int TranslateProtocol(const std::string& source_path, const std::string& output_path) {
    StartTranslation();
    if (int result = CollectBlockNames(source_path)) return result;
    if (int result = WriteHeader(output_path)) return result;

    FILE* source = OpenSource(source_path);
    if (!source) return kCannotRead;
    bool opened = false;
    int result = kTranslated;
    const bool written = platform::ReplaceFile(output_path, [&](FILE* out) {
        opened = true;
        result = TranslateLines(source, out);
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

}  // namespace translator
