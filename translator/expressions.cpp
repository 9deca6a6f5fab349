#include "translator/expressions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "translator/charclass/char_classes.h"
#include "translator/charclass/translit.h"
#include "translator/work_state.h"

namespace translator {

const std::array<PredefinedName, kVocabularySize> PredefinedNames = {{
    {"vCHSS", "чсс"},
    {"vCHDD", "чдд"},
    {"vAD", "ад"},
    {"vAD", "срад"},
    {"vSAD", "сад"},
    {"vDAD", "дад"},
    {"vSpO2", "спо2"},
    {"vTemp", "темп"},
    {"vNULL", "неопределено"},
    {"ToString", "строка"},
    {"TimeCountH()", "ПрошлоЧасов"},
    {"TimeCountMin()", "ПрошлоМинут"},
    {"TimeCountSec()", "ПрошлоСекунд"},
    {"TimeCountTotalSec()", "ПрошлоВсегоСекунд"},
    {"0", "ложь"},
    {"1", "истина"},
}};

// The run-time functions vvod, vybor and muljltivybor of the generated header.
const std::array<const char*, kVocabularySize> BuiltinFunctionNames = {
    "ввод",
    "выбор",
    "мультивыбор",
};

std::array<std::string, kVocabularySize> DrugNames = {
    "фуросемид",
    "морфин",
    "добутамин",
    "нитроглицерин",
    "морфин_3_мг_в_разведении_физ_раствором_до_20_мл",
    "нитро",
    "нора",
};

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// The C++ text of the predefined name matching the word, or null.
const char* PredefinedCode(const std::string& word) {
    for (const PredefinedName& row : PredefinedNames) {
        if (IsEmpty(row.code)) break;
        if (EqualIgnoringCase(row.name, word)) return row.code;
    }
    return nullptr;
}

bool IsWholeNumber(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words i of a line whose C++ texts are whole numbers, written so that a
// division they stand beside divides as fractions: C++ divides two whole
// numbers wholly (1/10 is 0). `code` is the word's C++ text; words inside
// an index are left as they are.
class DivisionOperands {
public:
    // An index as a whole (`index` true) keeps its numbers.
    DivisionOperands(int first, int end, bool index = false)
        : first_(first), end_(end), index_depth_(index ? 1 : 0) {}
    // Called for every word in order.
    std::string Write(int i, const std::string& code) {
        const std::string& word = Word(i);
        if (word == "[") ++index_depth_;
        if (word == "]" && index_depth_ > 0) --index_depth_;
        const bool divided = (i > first_ && Word(i - 1) == "/") || (i + 1 < end_ && Word(i + 1) == "/");
        if (!divided || index_depth_ > 0) return code;
        // A bracketed divisor may hold whole numbers alone: (1 + 1) / (2 + 2)
        // divides as fractions once the divisor is a fraction.
        if (word == "(" && i > first_ && Word(i - 1) == "/") return "(double)" + code;
        if (IsWholeNumber(code)) return code + ".0";
        // The host's time counters are whole numbers too.
        if (code.starts_with("TimeCount")) return "(double)" + code;
        return code;
    }

private:
    int first_, end_;
    int index_depth_;
};

// The declared dimension of the array variable named by `word`, or empty
// when the word names none.
std::string ArrayDimension(const std::string& word) {
    const std::string* name = FindDeclaredIgnoringCase(Work.VariableNames, charclass::TranslitIdentifier(word));
    const size_t at = name ? static_cast<size_t>(name - Work.VariableNames.data()) : 0;
    if (!name || at >= Work.VariableInits.size()) return {};
    const std::string& init = Work.VariableInits[at];
    if (!init.starts_with("[")) return {};
    return init.substr(1, init.find(']') - 1);
}

// The call that checks an index of the array `word` against its declared
// size, up to the index itself: ArrayIndex(index, size, array, line) of the
// run-time, which ends the block when the index lies outside the array.
std::string IndexCheckHead() { return "ArrayIndex("; }
std::string IndexCheckTail(const std::string& word, const std::string& dimension) {
    std::string line = Work.LineContext;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return "," + dimension + ",\"" + CStringLiteralBody(word) + "\",\"" + CStringLiteralBody(line) + "\")";
}

// TranslateExpression; an index keeps its whole numbers as written.
std::string TranslateWords(int first, int count, bool index) {
    std::string text;
    DivisionOperands division(first, first + count, index);
    IndexChecks checks;
    for (int i = first; i < first + count; ++i) {
        const std::string& word = Word(i);
        if (const char* code = PredefinedCode(word)) {
            text += checks.Write(i, division.Write(i, code));
            continue;
        }
        const std::string* declared = DeclaredName(word);
        text += checks.Write(i, division.Write(i, declared ? *declared : word));
    }
    return text;
}

bool IsPlainRightHandWord(const std::string& s) {
    static const char* const kOperators[] = {"+", "-", "*", "/", "=", "==", "(", ")", ","};
    for (const char* op : kOperators) {
        if (s == op) return true;
    }
    return !s.empty() && (s[0] == '"' || (s[0] >= '0' && s[0] <= '9'));
}

// Appends the mapped words from index `first` to the end of the line and
// ";"; on a refused call reports it and returns kRefused.
int AppendRightHandSide(int first) {
    if (RefuseCommaOutsideBrackets(first, Work.WordCount() - first) ||
        RefuseChainedComparison(first, Work.WordCount() - first) ||
        RefuseAssignedMonitorValue(first, Work.WordCount() - first))
        return kRefused;
    DivisionOperands division(first, Work.WordCount());
    IndexChecks checks;
    for (int i = first; i < Work.WordCount(); ++i) {
        std::string mapped;
        if (!MapRightHandWord(i, mapped)) {
            return Refuse("Некорректное имя функции '" + Work.Words[i] + "'");
        }
        Work.LineBuffer += checks.Write(i, division.Write(i, mapped));
    }
    Work.LineBuffer += ";";
    return 0;
}

// Steps shared by both assignments: the statement must be in a block and
// its target a declared variable, whose Latin name `target` receives.
int CheckAssignmentTarget(std::string& target) {
    if (!Work.InBlock) {
        return Refuse("Оператор вне блока");
    }
    target = charclass::TranslitIdentifier(Word(0));
    if (!IsVariableName(target)) {
        return Refuse("Некорректное имя переменной '" + target + "'");
    }
    return 0;
}

}  // namespace

std::string IndexChecks::Write(int i, const std::string& code) {
    const std::string& word = Word(i);
    if (word == "[") {
        const std::string& array = Word(i - 1);
        const std::string dimension = ArrayDimension(array);
        open_.push_back(dimension.empty() ? std::string() : IndexCheckTail(array, dimension));
        return open_.back().empty() ? code : code + IndexCheckHead();
    }
    if (word == "]" && !open_.empty()) {
        const std::string tail = open_.back();
        open_.pop_back();
        return tail + code;
    }
    return code;
}

int CountBuiltinFunctionNames() {
    int count = 0;
    while (count < kVocabularySize && !IsEmpty(BuiltinFunctionNames[count])) ++count;
    return count;
}

int CountDrugNames() {
    int count = 0;
    while (count < kVocabularySize && !DrugNames[count].empty()) ++count;
    return count;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (charclass::ToLowerChar(a[i]) != charclass::ToLowerChar(b[i])) return false;
    }
    return true;
}

std::string TranslateExpression(int first, int count) { return TranslateWords(first, count, false); }

bool RefuseCommaOutsideBrackets(int first, int count) {
    // For each open "(" or "[": whether it is a call's, whose commas
    // separate its arguments (a "(" right after a name).
    std::vector<bool> open_calls;
    for (int i = first; i < first + count && i < Work.WordCount(); ++i) {
        const std::string& word = Work.Words[i];
        if (word == "(") {
            const std::string& before = i > first ? Work.Words[i - 1] : std::string();
            open_calls.push_back(!before.empty() && charclass::IsLetter(before[0]));
        } else if (word == "[") {
            open_calls.push_back(false);
        } else if (word == ")" || word == "]") {
            if (!open_calls.empty()) open_calls.pop_back();
        } else if (word == "," && (open_calls.empty() || !open_calls.back())) {
            Refuse(
                "Запятая вне скобок вызова функции: дробное число пишется через точку (например, 92.5), "
                "а значение перед запятой было бы потеряно");
            return true;
        }
    }
    return false;
}

bool RefuseMonitorValueAt(int i) {
    const char* code = PredefinedCode(Word(i));
    if (!code || code[0] != 'v') return false;
    Refuse("Значение <" + Word(i) +
           "> протокол изменить не может: оно показывалось бы персоналу как измеренное. Сохраните новое "
           "значение в своей переменной");
    return true;
}

bool RefuseAssignedMonitorValue(int first, int count) {
    for (int i = first + 1; i < first + count && i < Work.WordCount(); ++i) {
        if (Work.Words[i] == "=" && RefuseMonitorValueAt(i - 1)) return true;
    }
    return false;
}

bool RefuseUncheckedIndex(int first, int count) {
    for (int i = std::max(first, 1); i < first + count && i < Work.WordCount(); ++i) {
        if (Work.Words[i] != "[") continue;
        // After a bracket the array is not known here; a string's text
        // would be read by the index past its end. (A number variable with
        // an index is refused by the compiler.)
        const std::string& before = Work.Words[i - 1];
        if (before != ")" && !FindDeclaredIgnoringCase(Work.StringNames, charclass::TranslitIdentifier(before)))
            continue;
        Refuse("Индекс после <" + Work.Words[i - 1] +
               "> не может быть проверен: индекс пишется сразу после имени массива чисел, объявленного в "
               "'переменные'");
        return true;
    }
    return false;
}

bool RefuseDeclaredName(const std::string& word) {
    static const char* const kCppKeywords[] = {
        "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
        "char32_t", "class", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue",
        "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
        "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected",
        "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while"};
    if (PredefinedCode(word)) {
        Refuse("Имя <" + word +
               "> - слово языка (значение монитора, постоянная или счетчик времени): в выражениях читалось "
               "бы оно, а не переменная. Выберите другое имя");
        return true;
    }
    const std::string latin = charclass::TranslitIdentifier(word);
    if (std::find(std::begin(kCppKeywords), std::end(kCppKeywords), latin) != std::end(kCppKeywords)) {
        Refuse("Имя <" + word + "> записалось бы в программе как '" + latin +
               "', а это слово языка C++. Выберите другое имя");
        return true;
    }
    return false;
}

bool RefuseChainedComparison(int first, int count) {
    static const char* const kComparisons[] = {"<", ">", "<=", ">=", "==", "!="};
    // For each open bracket: the comparison met at that level since its
    // last "&&", "||" or ",", or null.
    std::vector<const std::string*> compared{nullptr};
    for (int i = first; i < first + count && i < Work.WordCount(); ++i) {
        const std::string& word = Work.Words[i];
        if (word == "(" || word == "[") {
            compared.push_back(nullptr);
        } else if (word == ")" || word == "]") {
            if (compared.size() > 1) compared.pop_back();
        } else if (word == "&&" || word == "||" || word == ",") {
            compared.back() = nullptr;
        } else if (std::find(std::begin(kComparisons), std::end(kComparisons), word) != std::end(kComparisons)) {
            if (compared.back()) {
                Refuse("Два сравнения '" + *compared.back() + "' и '" + word +
                       "' подряд без 'и'/'или' между ними: второе сравнивало бы 0 или 1 первого, и условие "
                       "не зависело бы от значения. Пишите, например, '90 <= спо2 и спо2 <= 94'");
                return true;
            }
            compared.back() = &word;
        }
    }
    return false;
}

namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = charclass::ToLowerChar(c);
    return lowered;
}

// The names of one declaration table by their lower-cased form and as
// written, each to its first place in the table. A table only grows while
// a translation runs; the index takes the names added since its last look.
// It starts afresh when told so (a table emptied for a new translation),
// and when the table has shrunk or its first or last indexed name differs
// (a table set as a whole).
class NameIndex {
public:
    int FindIgnoringCase(const std::vector<std::string>& names, const std::string& latin) {
        Follow(names);
        const auto found = lowered_.find(Lowered(latin));
        return found == lowered_.end() ? -1 : found->second;
    }
    int Find(const std::vector<std::string>& names, const std::string& latin) {
        Follow(names);
        const auto found = exact_.find(latin);
        return found == exact_.end() ? -1 : found->second;
    }
    void Reset() {
        lowered_.clear();
        exact_.clear();
        indexed_ = 0;
    }

private:
    void Follow(const std::vector<std::string>& names) {
        if (names.size() < indexed_ || (indexed_ > 0 && (names.front() != first_ || names[indexed_ - 1] != last_)))
            Reset();
        for (; indexed_ < names.size(); ++indexed_) {
            const int place = static_cast<int>(indexed_);
            lowered_.emplace(Lowered(names[indexed_]), place);
            exact_.emplace(names[indexed_], place);
        }
        if (indexed_ > 0) {
            first_ = names.front();
            last_ = names[indexed_ - 1];
        }
    }

    std::unordered_map<std::string, int> lowered_;
    std::unordered_map<std::string, int> exact_;
    size_t indexed_ = 0;
    std::string first_, last_;
};

NameIndex& IndexOf(const std::vector<std::string>& names) {
    static NameIndex variables, strings;
    return &names == &Work.StringNames ? strings : variables;
}

}  // namespace

void ResetDeclaredNameIndex() {
    IndexOf(Work.VariableNames).Reset();
    IndexOf(Work.StringNames).Reset();
}

const std::string* FindDeclaredIgnoringCase(const std::vector<std::string>& names, const std::string& latin) {
    const int place = IndexOf(names).FindIgnoringCase(names, latin);
    return place < 0 ? nullptr : &names[static_cast<size_t>(place)];
}

const std::string* DeclaredName(const std::string& word) {
    const std::string latin = charclass::TranslitIdentifier(word);
    for (const std::vector<std::string>* names : {&Work.VariableNames, &Work.StringNames}) {
        if (const std::string* name = FindDeclaredIgnoringCase(*names, latin)) return name;
    }
    return nullptr;
}

bool MapRightHandWord(int i, std::string& out) {
    const std::string& s = Word(i);
    if (IsPlainRightHandWord(s)) {
        out = s;
        return true;
    }
    if (i + 1 < Work.WordCount() && Word(i + 1) == "(") {
        if (!IsFunctionName(s)) return false;
        out = charclass::TranslitIdentifier(s);
        return true;
    }
    const char* code = PredefinedCode(s);
    out = code ? code : charclass::TranslitIdentifier(s);
    return true;
}

int TranslateAssignment() {
    std::string target;
    if (int result = CheckAssignmentTarget(target)) return result;
    Work.LineBuffer = "  " + target + "=";
    return AppendRightHandSide(2);
}

int TranslateElementAssignment() {
    std::string target;
    if (int result = CheckAssignmentTarget(target)) return result;
    int equals = 1;
    while (equals < Work.WordCount() && Work.Words[equals] != "=") ++equals;
    if (equals == Work.WordCount()) {
        ShowMessage("нет оператора присваивания");
        return kRefused;
    }
    if (Word(equals - 1) != "]") {
        ShowMessage("нет закрывающейся фигурной скобки");
        return kRefused;
    }
    if (RefuseCommaOutsideBrackets(2, equals - 3) || RefuseChainedComparison(2, equals - 3)) return kRefused;
    const std::string dimension = ArrayDimension(Word(0));
    const std::string index = TranslateWords(2, equals - 3, true);
    Work.LineBuffer = "  " + target + "[" +
                      (dimension.empty() ? index : IndexCheckHead() + index + IndexCheckTail(Word(0), dimension)) + "]=";
    return AppendRightHandSide(equals + 1);
}

bool IsVariableName(const std::string& latin_name) {
    if (IndexOf(Work.VariableNames).Find(Work.VariableNames, latin_name) >= 0) return true;
    ShowMessage("стока " + std::to_string(Work.LineNumber) + ": " + latin_name +
                " не является именем переменной");
    return false;
}

bool IsFunctionName(const std::string& word) {
    for (int i = 0; i < Work.BuiltinFunctionCount && i < kVocabularySize; ++i) {
        if (word == BuiltinFunctionNames[i]) return true;
    }
    return false;
}

void ReplaceLogicalWords() {
    for (std::string& word : Work.Words) {
        if (word == "и") {
            word = "&&";
        } else if (word == "или") {
            word = "||";
        }
    }
}

namespace {

// One line of the drug file, as the reader takes it (a piece of at most 999
// characters, its line end dropped); false when the reading ends there.
bool TakeDrugLine(const char* piece, const std::string& path) {
    std::string line(piece);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const char* start = line.c_str();
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end == start) return true;
    if (number < 1 || number > 999) {
        platform::ShowMessageBox("Некорректное значение номера препарата в файле " + path + ":\n" + line, {},
                                 platform::MB_OK);
        return false;
    }
    size_t pos = line.find_first_not_of(" \t");
    pos = line.find_first_of(" \t", pos);
    pos = pos == std::string::npos ? line.size() : line.find_first_not_of(" \t", pos);
    std::string name = pos == std::string::npos ? std::string() : line.substr(pos);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    DrugNames[number] = name;
    return true;
}

// A line longer than this is taken in pieces, each as a line.
constexpr size_t kDrugLinePiece = 999;

std::string DrugFilePath() { return platform::DataRoot() + "ENUMS/drug.txt"; }

}  // namespace

void LoadDrugNames() {
    const std::string path = DrugFilePath();
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) return;
    char buffer[kDrugLinePiece + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        if (!TakeDrugLine(buffer, path)) break;
    }
    std::fclose(file);
}

void LoadDrugNamesFromText(std::string_view text) {
    const std::string path = DrugFilePath();
    // The pieces the file's reader would take: up to a line end (kept) or
    // kDrugLinePiece characters.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        end = std::min(end, at + kDrugLinePiece);
        const std::string piece(text.substr(at, end - at));
        if (!TakeDrugLine(piece.c_str(), path)) break;
        at = end;
    }
}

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

}  // namespace translator
