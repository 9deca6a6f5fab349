#include "translator/control_flow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "translator/charclass/char_classes.h"
#include "translator/charclass/translit.h"
#include "translator/durations.h"
#include "translator/expressions.h"
#include "translator/work_state.h"

namespace translator {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsNameStart(const std::string& word) { return !word.empty() && charclass::IsLetter(word[0]); }

bool IsArrayPart(const std::string& init) { return StartsWith(init, "["); }

// The name and its initialiser as a declaration lists them.
std::string DeclaredItem(const std::string& name, const std::string& init) {
    if (init.empty()) return name;
    return IsArrayPart(init) ? name + init : name + "=" + init;
}

// The declaration text of the variables from index `first` on: `type` and
// the variables separated by ", ", or empty when there are none.
std::string DeclarationText(const char* type, const std::vector<std::string>& names,
                            const std::vector<std::string>& inits, size_t first) {
    if (first >= names.size()) return {};
    std::string text = type;
    for (size_t i = first; i < names.size(); ++i) {
        if (i > first) text += ", ";
        text += DeclaredItem(names[i], inits[i]);
    }
    return text + ";";
}

// Initialisation of one declared double variable: a scalar with an initial
// value or an array with an initialiser list; empty for the others.
std::string InitCodeOf(const std::string& name, const std::string& init) {
    if (init.empty()) return {};
    if (!IsArrayPart(init)) return name + "=" + init + ";";
    if (init.find("={") == std::string::npos) return {};
    return "{double XXXX__" + init + ";memcpy(" + name + ",XXXX__,sizeof(XXXX__));}";
}

// A name and an optional "= word" from index i on; returns the index after,
// or -1 after a message when the name cannot be a variable's.
int ReadDeclaredName(int i, std::vector<std::string>& names, std::vector<std::string>& inits) {
    if (RefuseDeclaredName(Work.Words[i])) return -1;
    names.push_back(charclass::TranslitIdentifier(Work.Words[i]));
    inits.emplace_back();
    if (Word(i + 1) != "=") return i + 1;
    // A signed number (-500) is one initial value.
    const std::string& after_sign = Word(i + 3);
    if ((Word(i + 2) == "-" || Word(i + 2) == "+") && !after_sign.empty() &&
        (charclass::IsDigit(after_sign[0]) || after_sign[0] == '.')) {
        inits.back() = Word(i + 2) + after_sign;
        return i + 4;
    }
    inits.back() = Word(i + 2);
    return i + 3;
}

const char kListAdvice[] = "дробная часть пишется через точку (0.3), а числа разделяются знаком ', ' (0.3, 0.4)";

// A word that is a value of its own in a list: a number, a name or a text.
bool IsListOperand(const std::string& word) {
    return !word.empty() && (charclass::IsDigit(word[0]) || word[0] == '.' || word[0] == '"' ||
                             charclass::IsLetter(word[0]));
}

// The array part "[ dim ] [= { list }]" at index i, appended to the last
// declared variable's initialiser; returns the index after it, or -1 after
// a message: numbers of the list that stand side by side without a comma
// would run together into one, and a list of more numbers than the array
// holds would not fit it.
int ReadArrayPart(int i) {
    const int n = Work.WordCount();
    const std::string& name = Work.Words[i - 1];
    const std::string& dimension = Work.Words[i + 1];
    std::string& init = Work.VariableInits.back();
    init += "[" + dimension + "]";
    i += 3;
    if (n - i >= 3 && Work.Words[i] == "=" && Work.Words[i + 1] == "{") {
        init += "={";
        int values = 0;
        for (i += 2; i < n && Work.Words[i] != "}"; ++i) {
            const std::string& word = Work.Words[i];
            if (IsListOperand(word) && IsListOperand(Work.Words[i - 1])) {
                Refuse("В списке значений массива <" + name + "> числа <" + Work.Words[i - 1] + "> и <" + word +
                       "> стоят без запятой между ними и слились бы в одно: " + kListAdvice);
                return -1;
            }
            if (word == "," || values == 0) ++values;
            init += word;
        }
        init += "}";
        int size = 0;
        if (ReadLeadingInt(dimension, size) && values > size) {
            Refuse("В списке значений массива <" + name + "> " + std::to_string(values) + " чисел, а его размер " +
                   std::to_string(size) + ": лишние не поместились бы в массив");
            return -1;
        }
    }
    // Past the "}" of the list, or the word after "]" (normally ",").
    return i + 1;
}

// True, after a message, when the statement's text holds a comma between
// two digits outside its texts and comment: a decimal comma, which would
// split one number into two.
bool RefuseDecimalComma(const std::string& text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                quoted = false;
            }
        } else if (text[i] == '"') {
            quoted = true;
        } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            return false;
        } else if (text[i] == ',' && i > 0 && i + 1 < text.size() && charclass::IsDigit(text[i - 1]) &&
                   charclass::IsDigit(text[i + 1])) {
            size_t begin = i - 1, end = i + 2;
            while (begin > 0 && (charclass::IsDigit(text[begin - 1]) || text[begin - 1] == '.')) --begin;
            while (end < text.size() && (charclass::IsDigit(text[end]) || text[end] == '.')) ++end;
            Refuse("Число с запятой <" + text.substr(begin, end - begin) + ">: " + kListAdvice);
            return true;
        }
    }
    return false;
}

// True, after a message, when words follow the word `statement` at index
// `at` of the line: nothing would translate them.
bool RefuseWordsAfter(const char* statement, int at = 0) {
    if (Work.WordCount() <= at + 1) return false;
    std::string rest;
    for (int i = at + 1; i < Work.WordCount(); ++i) rest += (i > at + 1 ? " " : "") + Work.Words[i];
    Refuse(std::string("После оператора `") + statement + "' в той же строке стоит <" + rest +
           ">, оно не было бы выполнено: запишите его на отдельной строке");
    return true;
}

// The common step of the closing statements.
int CloseStatement(int& open_count, const char* statement, const char* message) {
    --Work.IndentLevel;
    --Work.NextIndentLevel;
    if (--open_count < 0) {
        return Refuse(message);
    }
    if (RefuseWordsAfter(statement)) return kRefused;
    Work.LineBuffer.assign(1, '}');
    return 0;
}

// True, after a message, when one of the `count` condition words from
// `first` is "=": C++ would assign there instead of comparing (a vital
// value would be overwritten and the branch taken whatever it was).
bool RefuseAssignmentInCondition(int first, int count) {
    for (int i = first; i < first + count && i < Work.WordCount(); ++i) {
        if (Work.Words[i] != "=") continue;
        Refuse(
            "В условии стоит знак '=', он присвоил бы значение вместо сравнения: для сравнения "
            "пишите '=='");
        return true;
    }
    return false;
}

// True when the words of a one-line если's part, from `first` to `end`,
// are a statement that the part's expression translation leaves untranslated
// (вывод(...), н = ввод(...)): its ЛУРМ words would reach the compiler.
bool IsUntranslatedStatement(int first, int end) {
    static const char* const kStatements[] = {
        "установить_интервал", "задать_текст", "закончить_введение", "изменить_скорость", "установить_диурез",
        "активировать_блок", "вызов_врача", "вывод", "выход", "остановить_алгоритм", "спать_до_ок", "спать",
        "пока", "повторять_в_течение", "мультивыбор", "блок", "переменные", "строки"};
    if (end <= first) return false;
    const std::string& head = Work.Words[first];
    for (const char* statement : kStatements) {
        if (head == statement) return true;
    }
    if (StartsWith(head, "ввести") || StartsWith(head, "вводить")) return true;
    for (int i = first; i + 1 < end; ++i) {
        if (Work.Words[i + 1] == "(" && IsFunctionName(Work.Words[i])) return true;
        if (Work.Words[i] == "=" && (StartsWith(Work.Words[i + 1], "ввести") || StartsWith(Work.Words[i + 1], "вводить")))
            return true;
    }
    return false;
}

const char kIfShapeMessage[] =
    "В операторе 'ЕСЛИ' после слова 'ТО' в той же строке допускаются операторы "
    "только если в конце строки стоит оператор 'КОНЕЦ_ЕСЛИ' ";

// One condition of a line and the part it leads to: words [first, end).
struct Branch {
    int condition_first = 0, condition_end = 0;  // empty for the plain else
    int part_first = 0, part_end = 0;
};

bool IsIfWord(const std::string& word) {
    return word == "то" || word == "если" || word == "иначе" || word == "конец_если";
}

// True, after a message, when a word of если's own (то, если, иначе,
// конец_если) stands in the words [first, end) where none belongs: a second
// "то" (то то то), a nested если, which one line cannot hold.
bool RefuseStrayIfWord(int first, int end) {
    for (int i = first; i < end; ++i) {
        const std::string& word = Work.Words[i];
        if (!IsIfWord(word)) continue;
        if (word == "если") {
            Refuse(
                "В операторе 'ЕСЛИ' в той же строке стоит еще один 'ЕСЛИ': вложенный оператор записывается "
                "на отдельных строках");
        } else {
            Refuse("В операторе 'ЕСЛИ' слово <" + word +
                   "> стоит не на своем месте: оператор должен иметь вид 'ЕСЛИ условие ТО', или в одной "
                   "строке 'ЕСЛИ условие ТО присваивание [ИНАЧЕ ЕСЛИ условие ТО присваивание] [ИНАЧЕ "
                   "присваивание] КОНЕЦ_ЕСЛИ'");
        }
        return true;
    }
    return false;
}

// True, after a message, when a condition cannot be translated as written.
bool RefuseCondition(int first, int end) {
    const int count = end - first;
    return RefuseStrayIfWord(first, end) || RefuseAssignmentInCondition(first, count) ||
           RefuseCommaOutsideBrackets(first, count) || RefuseChainedComparison(first, count);
}

// True, after a message, when the part of a one-line если [first, end)
// would not be carried out as written: a statement of one word, a
// statement that is no assignment, a part that assigns nothing.
bool RefusePart(int first, int end) {
    if (end <= first) return false;
    if (RefuseStrayIfWord(first, end)) return true;
    if (end - first == 1) {
        Refuse("В операторе 'ЕСЛИ' оператор <" + Work.Words[first] +
               "> в той же строке не был бы выполнен: запишите его на отдельной строке");
        return true;
    }
    std::string part;
    for (int i = first; i < end; ++i) part += (i > first ? " " : "") + Work.Words[i];
    // A statement that is no expression is not translated; the compiler
    // would meet its words.
    if (IsUntranslatedStatement(first, end)) {
        Refuse("В операторе 'ЕСЛИ' оператор <" + part +
               "> в той же строке не был бы переведен: запишите его на отдельной строке");
        return true;
    }
    // Without an assignment the part does nothing ("доза == 2").
    if (std::find(Work.Words.begin() + first, Work.Words.begin() + end, "=") == Work.Words.begin() + end) {
        Refuse("В операторе 'ЕСЛИ' часть <" + part +
               "> в той же строке ничего не присваивает и не имела бы действия: для присваивания пишите '='");
        return true;
    }
    const int count = end - first;
    return RefuseCommaOutsideBrackets(first, count) || RefuseChainedComparison(first, count) ||
           RefuseAssignedMonitorValue(first, count);
}

// если and иначе если: the condition up to "то", and either nothing after
// it (the branch's lines follow) or, on the same line, the part it leads
// to, any "иначе если" branches and a last "иначе" part, and "конец_если".
int TranslateCondition(bool else_if) {
    const int n = Work.WordCount();
    const int condition_first = else_if ? 2 : 1;
    int then_word = condition_first;
    while (then_word < n && Work.Words[then_word] != "то") ++then_word;
    if (then_word == n) {
        return Refuse(kIfShapeMessage);
    }
    std::string& text = Work.LineBuffer;
    if (RefuseCondition(condition_first, then_word)) return kRefused;
    const std::string head = (else_if ? "} else if(" : "if(") +
                             TranslateExpression(condition_first, then_word - condition_first) + "){";
    if (then_word == n - 1) {
        text = head;
        if (!else_if) ++Work.NextIndentLevel;
        return 0;
    }

    // One line: the branches up to its "конец_если".
    int end = then_word + 1;
    while (end < n && Work.Words[end] != "конец_если") ++end;
    // то то то: the second "то" is the one out of place.
    if (end == n && RefuseStrayIfWord(then_word + 1, Word(then_word + 1) == "то" ? then_word + 2 : then_word + 1))
        return kRefused;
    if (end == n) {
        return Refuse(kIfShapeMessage);
    }
    std::vector<Branch> branches{{condition_first, then_word, then_word + 1, end}};
    bool has_else = false;
    for (int i = then_word + 1; i < end; ++i) {
        if (Work.Words[i] != "иначе" || has_else) continue;
        branches.back().part_end = i;
        if (Word(i + 1) == "если") {
            int then_at = i + 2;
            while (then_at < end && Work.Words[then_at] != "то") ++then_at;
            if (then_at == end) {
                return Refuse(kIfShapeMessage);
            }
            branches.push_back({i + 2, then_at, then_at + 1, end});
            i = then_at;
        } else {
            has_else = true;
            branches.push_back({0, 0, i + 1, end});
        }
    }
    for (size_t b = 0; b < branches.size(); ++b) {
        const Branch& branch = branches[b];
        if (b > 0 && branch.condition_end > branch.condition_first &&
            RefuseCondition(branch.condition_first, branch.condition_end))
            return kRefused;
        if (RefusePart(branch.part_first, branch.part_end)) return kRefused;
    }
    if (RefuseWordsAfter("конец_если", end)) return kRefused;
    text = head;
    for (size_t b = 0; b < branches.size(); ++b) {
        const Branch& branch = branches[b];
        if (b > 0) {
            const bool plain_else = has_else && b + 1 == branches.size();
            text += plain_else ? ";} else {"
                               : ";} else if(" +
                                     TranslateExpression(branch.condition_first,
                                                         branch.condition_end - branch.condition_first) +
                                     "){";
        }
        if (branch.part_end - branch.part_first >= 2)
            text += TranslateExpression(branch.part_first, branch.part_end - branch.part_first);
    }
    text += ";}";
    --Work.OpenIfCount;
    return 0;
}

}  // namespace

int TranslateVariables() {
    const size_t own_first = Work.VariableNames.size();
    const int n = Work.WordCount();
    // LineBuffer still holds the statement's text.
    if (RefuseDecimalComma(Work.LineBuffer)) return kRefused;
    int i = 1;
    while (i < n) {
        const std::string& word = Work.Words[i];
        if (StartsWith(word, "//")) break;
        if (word == "," || word == ":") {
            ++i;
        } else if (word == "[" && i + 2 < n && Work.Words[i + 2] == "]" &&
                   Work.VariableNames.size() > own_first) {
            i = ReadArrayPart(i);
            if (i < 0) return kRefused;
        } else if (!IsNameStart(word)) {
            return Refuse("Переменная <" + word + "> должна начинаться с буквы или символа подчеркивания");
        } else if ((i = ReadDeclaredName(i, Work.VariableNames, Work.VariableInits)) < 0) {
            return kRefused;
        }
    }
    Work.LineBuffer = DeclarationText("double ", Work.VariableNames, Work.VariableInits, own_first);
    // The initialisations of the earlier statements' variables stay; this
    // statement's follow them, so the entry block covers every variable
    // declared before it (each declaration is looked at once).
    for (size_t i = own_first; i < Work.VariableNames.size(); ++i) {
        Work.EntryInitCode += InitCodeOf(Work.VariableNames[i], Work.VariableInits[i]);
    }
    return 0;
}

int TranslateStrings() {
    const size_t own_first = Work.StringNames.size();
    const int n = Work.WordCount();
    int i = 1;
    while (i < n) {
        const std::string& word = Work.Words[i];
        if (StartsWith(word, "//")) break;
        if (word == "," || word == ":") {
            ++i;
        } else if (!IsNameStart(word)) {
            return Refuse("Имя строки <" + word + "> должно начинаться с буквы или символа подчеркивания");
        } else if ((i = ReadDeclaredName(i, Work.StringNames, Work.StringInits)) < 0) {
            return kRefused;
        }
    }
    Work.LineBuffer = DeclarationText("CString ", Work.StringNames, Work.StringInits, own_first);
    return 0;
}

int TranslateBlockHeader() {
    if (Work.InBlock) {
        return Refuse("Блок не может располагаться внутри другого блока");
    }
    if (Work.WordCount() < 2) {
        return Refuse("Не задано имя блока");
    }
    Work.InBlock = true;
    const std::string& name = Work.Words[1];
    Work.LineBuffer = "extern \"C\" int PASCAL EXPORT " + charclass::TranslitIdentifier(name) + "()\n{";
    // After the name: nothing, "( интервал = N ед )" or "( период ... )";
    // any other words (a misspelt интервал) would be dropped.
    if (Work.WordCount() > 2 && !(Word(2) == "(" && (Word(3) == "интервал" || Word(3) == "период"))) {
        std::string rest;
        for (int i = 2; i < Work.WordCount(); ++i) rest += (i > 2 ? " " : "") + Work.Words[i];
        return Refuse("После имени блока стоит <" + rest +
                      ">: блок задается в виде 'блок имя ( интервал = N сек )', 'блок имя ( период )' или "
                      "'блок вход'");
    }
    if (Word(2) == "(" && Word(3) == "интервал") {
        const int number_at = Word(4) == "=" ? 5 : 4;
        if (number_at >= Work.WordCount()) {
            return Refuse("Не задано значение интервала");
        }
        int number = 0;
        const int unit_seconds = IntervalUnitSeconds(Word(number_at + 1));
        // An interval whose seconds do not fit an int counts as no number.
        if (!ReadLeadingInt(Word(number_at), number) ||
            std::llabs(static_cast<long long>(number) * unit_seconds) > INT_MAX) {
            return Refuse("Значение интервала должно быть задано в виде: 'интервал=Nсек', где N - число");
        }
        if (unit_seconds == 0) {
            return Refuse("Единицы измерения длины интервала должны быть либо `сек', либо `мин', `ч'");
        }
        if (RefuseFractionalInterval(Word(number_at), number) || RefuseWordsAfterInterval(number_at + 2))
            return kRefused;
        // Words after the closing bracket would be dropped.
        int close = number_at + 2;
        while (close < Work.WordCount() && Word(close) != ")") ++close;
        if (close + 1 < Work.WordCount()) {
            std::string rest;
            for (int i = close + 1; i < Work.WordCount(); ++i) rest += (i > close + 1 ? " " : "") + Work.Words[i];
            return Refuse("После заголовка блока стоит <" + rest + ">: блок задается в виде 'блок имя ( интервал = N сек )'");
        }
        Work.LineBuffer += "FSleep(" + std::to_string(number * unit_seconds) + ");";
    }
    ++Work.NextIndentLevel;
    if (name == "вход") {
        Work.InEntryBlock = true;
        Work.LineBuffer += Work.EntryInitCode;
    }
    // The confirmation text of the injection statements.
    Work.LineBuffer += "CString VSetText;";
    return 0;
}

int TranslateBlockEnd() {
    --Work.IndentLevel;
    --Work.NextIndentLevel;
    const char* problem = nullptr;
    if (!Work.InBlock) {
        problem = "Оператору `конец_блока' не предшествует оператор `блок'";
    } else if (Work.OpenIfCount != 0) {
        problem = "Не закрыт оператор оператор `если'";
    } else if (Work.OpenRepeatCount != 0) {
        problem = "Не закрыт оператор `повторять_в_течение'";
    } else if (Work.OpenWhileCount != 0) {
        problem = "Не закрыт оператор `пока'";
    }
    if (problem) {
        return Refuse(problem);
    }
    if (RefuseWordsAfter("конец_блока")) return kRefused;
    // The entry block waits until no block runs any more.
    Work.LineBuffer = Work.InEntryBlock ? "WaitThreadsEnd();\nreturn 0;\n}" : "return 0;\n}";
    Work.InEntryBlock = false;
    Work.InBlock = false;
    return 0;
}

int TranslateIf() {
    ++Work.OpenIfCount;
    return TranslateCondition(false);
}

int TranslateElseIf() { return TranslateCondition(true); }

int TranslateElse() {
    --Work.IndentLevel;
    if (RefuseWordsAfter("иначе")) return kRefused;
    Work.LineBuffer = "} else {";
    return 0;
}

int TranslateIfEnd() {
    return CloseStatement(Work.OpenIfCount, "конец_если", "Оператору `конец_если' не предшествует оператор `если'");
}

int TranslateLoopWhile() {
    ++Work.NextIndentLevel;
    ++Work.OpenWhileCount;
    const int n = Work.WordCount();
    const bool parenthesised = Word(1) == "(" && Work.Words[n - 1] == ")";
    if (RefuseAssignmentInCondition(1, n - 1) || RefuseCommaOutsideBrackets(1, n - 1) ||
        RefuseChainedComparison(1, n - 1))
        return kRefused;
    const std::string condition =
        parenthesised ? TranslateExpression(2, n - 3) : TranslateExpression(1, n - 1);
    Work.LineBuffer = "while(" + condition + "){";
    Work.LoopBodyStopCheck = true;
    return 0;
}

int TranslateLoopWhileEnd() {
    return CloseStatement(Work.OpenWhileCount, "конец_пока", "Оператору `конец_пока' не предшествует оператор `пока'");
}

int TranslateRepeatFor() {
    ++Work.OpenRepeatCount;
    ++Work.RepeatSerial;
    ++Work.NextIndentLevel;
    const int n = Work.WordCount();
    if (Word(1) != "(" || Work.Words[n - 1] != ")") {
        return Refuse(
            "Неправильный формат оператора ПОВТОРЯТЬ_В_ТЕЧЕНИЕ. Оператор должен выглядеть "
            "следующим образом: ПОВТОРЯТЬ_В_ТЕЧЕНИЕ(xxx сек)");
    }
    const int seconds = ParseDuration(2, n - 3);
    if (seconds < 0) return kRefused;
    const std::string serial = std::to_string(Work.RepeatSerial);
    Work.LineBuffer = "CTime TDD" + serial + "=CTime::GetCurrentTime(); while((CTime::GetCurrentTime()-TDD" +
                      serial + ").GetTotalSeconds()<" + std::to_string(seconds) + "){";
    Work.LoopBodyStopCheck = true;
    return 0;
}

int TranslateRepeatEnd() {
    return CloseStatement(Work.OpenRepeatCount, "конец_повтора",
                          "Оператору `конец_повтора' не предшествует оператор `повторять_в_течение'");
}

int CheckNothingOpenAtEnd() {
    const char* open = nullptr;
    if (Work.OpenIfCount > 0) {
        open = "`если'";
    } else if (Work.OpenWhileCount > 0) {
        open = "`пока'";
    } else if (Work.OpenRepeatCount > 0) {
        open = "`повторять_в_течение'";
    } else if (Work.InBlock) {
        open = "`блок'";
    }
    if (!open) return 0;
    return Refuse(std::string("Текст закончился, а оператор ") + open + " не закрыт");
}

}  // namespace translator
