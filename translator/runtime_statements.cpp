// The statements that call the protocol run-time. Each handler checks the
// statement's shape word by word, reports the first refusal with the line
// context in front, and on success leaves one line of C++ in LineBuffer.
#include "translator/runtime_statements.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "translator/charclass/translit.h"
#include "translator/durations.h"
#include "translator/expressions.h"
#include "translator/work_state.h"

namespace translator {
namespace {

const char kQuickInjectionExample[] =
    "Пример быстрого ввода: 'ввести_быстро(1,фурасемид, 40мг, в/в)' или "
    "'ввести_быстро(\"Введите Фурасемид 40мг в/в\",1,фурасемид, 40мг, в/в)'";
const char kQuickInjectionShape[] =
    "Пример быстрого ввода: 'ввести_быстро(1,фурасемид, 40мг, в/в)'  или "
    "'ввести_быстро(\"Введите Фурасемид 40мг в/в\",1,фурасемид, 40мг, в/в)'";
const char kInjectionExampleTail[] =
    "ВВОДИТЬ_И_ЖДАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас)' или "
    "'ВВЕСТИ_НАЧАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас, 1час)' или "
    "'ВВОДИТЬ_И_ЖДАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас,1час,"
    "ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА/10 мг/кгчас,2час)'";
const std::string kInjectionExample = std::string("Пример введения лекарства: '") + kInjectionExampleTail;
const std::string kInjectionAssignExample =
    std::string("Пример введения лекарства: 'НОМЕР_ИНФУЗОМАТА=") + kInjectionExampleTail;
const char kVelocityExample[] =
    "Пример введения лекарства: 'ИЗМЕНИТЬ_СКОРОСТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас)'";
const char kQuickUnitMessage[] = "Единицы измерения объема должны быть либо `мл', либо `мг', либо `г'";
const char kRateUnitMessage[] =
    "Единицы измерения объема должны быть либо `мл/кгчас', либо `мг/кгчас', либо `г/кгчас', либо "
    "`мл/час', либо `мг/час', либо `г/час'";
const char kVelocityUnitMessage[] =
    "Единицы измерения объема должны быть либо `мл/кгчас', либо `мг/кгчас', либо `г/кгчас'";
const char kMixedUnitsMessage[] =
    "Нельзя в одной формуле одновременно использовать объемные и весовые единицы измерения";
const char kIntervalNumberMessage[] = "Значение интервала должно быть задано в виде: 'Nсек', где N - число";
const char kIntervalUnitMessage[] =
    "Единицы измерения длины интервала должны быть либо `сек', либо `мин', `ч'";
const char kActivationUsage[] =
    "Активация  блока должна иметь вид: 'активировать_блок(ИмяБлока,ПериодВызова)' или "
    "'активировать_блок(ИмяБлока,ПериодВызова),ВремяНачальнойЗадержки'";
const char kDoctorUsage[] =
    "Вызов врача должен иметь вид: 'вызов_врача(\"сообщение\")' или "
    "'вызов_врача(\"сообщение\",время_ожидания)'";
const char kSleepUntilOkUsage[] = "Оператор ожидания должен иметь примерный вид: 'спать_до_ок(10мин)";

int WordCount() { return Work.WordCount(); }

// Every run-time statement belongs inside a block.
bool InBlock() {
    if (Work.InBlock) return true;
    Refuse("Оператор вне блока");
    return false;
}

// The index of the last word ")" from the end back to t1, or 0.
int ClosingWord() {
    for (int i = WordCount() - 1; i >= 1; --i) {
        if (Work.Words[i] == ")") return i;
    }
    return 0;
}

bool IsStringLiteral(const std::string& word) {
    return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

// A declared CString variable's C++ name, or null.
const std::string* StringVariable(const std::string& word) {
    return FindDeclaredIgnoringCase(Work.StringNames, charclass::TranslitIdentifier(word));
}

// A text argument taken as one word: a declared CString variable under its
// C++ name, anything else as written.
std::string TextWord(const std::string& word) {
    const std::string* variable = StringVariable(word);
    return variable ? *variable : word;
}

// The number × unit seconds of an inline interval (number word, unit word),
// or false after its message. Seconds that do not fit an int are refused
// like a number word that is no number.
bool ReadInlineInterval(const std::string& number, const std::string& unit, int& seconds) {
    int value = 0;
    const int unit_seconds = IntervalUnitSeconds(unit);
    if (!ReadLeadingInt(number, value) ||
        (unit_seconds != 0 && std::llabs(static_cast<long long>(value) * unit_seconds) > INT_MAX)) {
        Refuse(kIntervalNumberMessage);
        return false;
    }
    if (unit_seconds == 0) {
        Refuse(kIntervalUnitMessage);
        return false;
    }
    if (RefuseFractionalInterval(number, value)) return false;
    seconds = value * unit_seconds;
    return true;
}

// --- Shared steps of the infusion statements -------------------------------

struct UnitWord {
    const char* word;
    bool weight;
    const char* replacement;
};

const UnitWord kDoseUnits[] = {
    {"мг", true, ""},
    {"г", true, "*1000"},
    {"мл", false, ""},
};

const UnitWord kRateUnits[] = {
    {"мг/кгчас", true, ""}, {"г/кгчас", true, "*1000"}, {"мл/кгчас", false, ""},
    {"мг/час", true, ""},   {"г/час", true, "*1000"},   {"мл/час", false, ""},
};

// The optional confirmation text that opens the argument list. `k` is the
// index of its last word (0 without a text part); `text` its C++, or
// "VSetText" without one.
bool ReadTextPart(const std::string& example, int& k, std::string& text) {
    k = 0;
    text = "VSetText";
    if (!Word(2).starts_with("\"")) return true;
    int comma = 3;
    while (comma < WordCount() && Work.Words[comma] != ",") ++comma;
    if (comma >= WordCount()) {
        Refuse(example);
        return false;
    }
    k = comma - 1;
    text = TranslateExpression(2, k - 1);
    return true;
}

// The pump number: 0 to 50; a word that does not begin with a digit is 0.
// A number must be whole digits: "1.5" or "1e1" would otherwise reach the
// pump of its leading digits.
bool ReadPump(int index, int& pump) {
    const std::string& word = Word(index);
    pump = 0;
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        if (word.find_first_not_of("0123456789") != std::string::npos) {
            Refuse(word + " - некорректный номер инфузомата: номер задается числом от 0 до 50 или именем переменной");
            return false;
        }
        if (!ReadLeadingInt(word, pump)) pump = INT_MAX;
    }
    if (pump > 50) {
        Refuse(word + " - некорректный номер инфузомата");
        return false;
    }
    return true;
}

// The pump of an infusion statement as C++: a number from 0 to 50, or a
// declared number variable, which the call reads as it runs. The pump
// stands alone before its comma; anything else (an undeclared name, an
// expression) is refused, since it would reach another pump.
bool ReadPumpCode(int index, std::string& code) {
    const std::string& word = Word(index);
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        int pump = 0;
        if (!ReadPump(index, pump)) return false;
        code = std::to_string(pump);
    } else if (const std::string* variable = FindDeclaredIgnoringCase(Work.VariableNames,
                                                                       charclass::TranslitIdentifier(word));
               variable && word != "," && word != ")") {
        code = *variable;
    } else {
        Refuse(word + " - некорректный номер инфузомата: номер задается числом от 0 до 50 или именем переменной");
        return false;
    }
    if (Word(index + 1) == "," || Word(index + 1) == ")") return true;
    std::string pump_words;
    for (int i = index; i < WordCount() && Work.Words[i] != "," && Work.Words[i] != ")"; ++i)
        pump_words += (i > index ? " " : "") + Work.Words[i];
    Refuse(pump_words + " - некорректный номер инфузомата: номер задается числом от 0 до 50 или именем переменной");
    return false;
}

// The drug word must be one of the searched drug names; its slot number is
// the drug's number.
bool ReadDrug(int index, int& slot) {
    const std::string& word = Word(index);
    for (int i = 0; i < Work.DrugCount && i < kVocabularySize; ++i) {
        if (DrugNames[i] == word) {
            slot = i;
            return true;
        }
    }
    Refuse(word + " - неизвестный препарат");
    return false;
}

// Scans the `count` dose words from `first`: every unit word is replaced as
// its table says, and all units must be of one class. `code` receives the
// dose's C++, `unit` its UNIT_TYPE.
// True when one of the `count` words from `first` is a "+" or "-" outside
// every bracket: a factor after the words would bind to their last term
// only.
bool HoldsSumOutsideBrackets(int first, int count) {
    int depth = 0;
    for (int i = first; i < first + count && i < WordCount(); ++i) {
        const std::string& word = Work.Words[i];
        if (word == "(" || word == "[") ++depth;
        if (word == ")" || word == "]") --depth;
        if ((word == "+" || word == "-") && depth <= 0) return true;
    }
    return false;
}

template <size_t N>
bool ReadDose(int first, int count, const UnitWord (&units)[N], const char* unit_message, std::string& code,
              std::string& unit) {
    int weight = -1;  // -1 no unit yet, 0 volume, 1 weight
    int unit_words = 0, last_unit = -1;
    const char* last_replacement = "";
    for (int i = first; i < first + count && i < WordCount(); ++i) {
        for (const UnitWord& u : units) {
            if (Work.Words[i] != u.word) continue;
            if (weight != -1 && weight != static_cast<int>(u.weight)) {
                Refuse(kMixedUnitsMessage);
                return false;
            }
            weight = u.weight;
            Work.Words[i] = u.replacement;
            ++unit_words;
            last_unit = i;
            last_replacement = u.replacement;
            break;
        }
    }
    if (weight == -1) {
        Refuse(unit_message);
        return false;
    }
    // One unit in grams after a sum (доза + 1 г) converts the whole sum,
    // not its last term.
    if (unit_words == 1 && last_unit == first + count - 1 && *last_replacement != '\0' &&
        HoldsSumOutsideBrackets(first, count - 1)) {
        code = "(" + TranslateExpression(first, count - 1) + ")" + last_replacement;
    } else {
        code = TranslateExpression(first, count);
    }
    unit = weight == 1 ? "UnitMG" : "UnitMl";
    return true;
}

// A duration of the words first .. last (inclusive); false when it is
// refused (the reader has said why).
bool ReadDuration(int first, int last, int& seconds) {
    seconds = ParseDuration(first, std::max(0, last - first + 1));
    return seconds >= 0;
}

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

std::string Number(int value) { return std::to_string(value); }

}  // namespace

int TranslateSetInterval() {
    if (!InBlock()) return kRefused;
    const char example[] = "Пример задания интервала: 'установить_интервал(чсс,1сек)'";
    if (WordCount() < 6 || Word(1) != "(") return Refuse(example);
    static const struct {
        const char* word;
        const char* kind;
    } kKinds[] = {{"чсс", "CHSS"},    {"чдд", "CHDD"},     {"ад", "AD"},    {"спо2", "SPO2"},
                  {"spo2", "SPO2"},   {"диурез", "DIUREZ"}, {"темп", "TEMP"}};
    const char* kind = nullptr;
    for (const auto& row : kKinds) {
        if (Word(2) == row.word) kind = row.kind;
    }
    if (!kind) return Refuse("Интервал можно задавать только для чсс, чдд, ад, спо2, spo2");
    if (Word(3) != ",") return Refuse(example);
    int seconds = 0;
    if (!ReadInlineInterval(Word(4), Word(5), seconds) || RefuseWordsAfterInterval(6)) return kRefused;
    Work.LineBuffer = std::string(" SetInterval(") + kind + "," + Number(seconds) + ");";
    return 0;
}

int TranslateSleep() {
    if (!InBlock()) return kRefused;
    if (WordCount() < 4 || Word(1) != "(") return Refuse("Пример задания интервала: 'спать(10сек)'");
    int seconds = 0;
    if (!ReadInlineInterval(Word(2), Word(3), seconds) || RefuseWordsAfterInterval(4)) return kRefused;
    Work.LineBuffer = " FSleep(" + Number(seconds) + ");";
    return 0;
}

int TranslateSetDiuresis() {
    if (!InBlock()) return kRefused;
    if (WordCount() < 4 || Word(1) != "(") return Refuse("Пример задания интервала: 'установить_диурез(1сек)'");
    const int seconds = ParseInterval(Word(2), Word(3));
    if (seconds == kIntervalRefused) return kRefused;
    if (RefuseWordsAfterInterval(4)) return kRefused;
    Work.LineBuffer = " SetDiurez(" + Number(seconds) + ");";
    return 0;
}

int TranslateSetText() {
    if (!InBlock()) return kRefused;
    const int c = ClosingWord();
    if (WordCount() < 4 || Word(1) != "(" || c < 3) {
        return Refuse(
            "Пример задания текста для подтверждения ввода: 'ЗАДАТЬ_ТЕКСТ(\"Непрерывно вводить Нитроглицерин "
            "со скоростью\"+Строка(ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА)+\"мг/кгчас\")'");
    }
    Work.LineBuffer = " VSetText=(" + TranslateExpression(2, c - 2) + ");";
    return 0;
}

int TranslateQuickInjection() {
    if (!InBlock()) return kRefused;
    const int c = ClosingWord();
    if (WordCount() < 8 || Word(1) != "(" || c < 7) return Refuse(kQuickInjectionExample);
    int k = 0, slot = 0;
    std::string text, pump;
    if (!ReadTextPart(kQuickInjectionExample, k, text) || !ReadPumpCode(k + 2, pump) || !ReadDrug(k + 4, slot)) {
        return kRefused;
    }
    if (Word(k + 5) != ",") return Refuse(kQuickInjectionShape);
    const std::string& route_word = Word(c - 1);
    std::string route;
    if (route_word == "в/в") {
        route = "cVV";
    } else if (route_word == "в/м") {
        route = "cVM";
    } else {
        return Refuse("Последний параметр должен указывать тип введения: 'в/в' или 'в/м'");
    }
    const std::string drug = Word(k + 4);
    std::string dose, unit;
    if (!ReadDose(k + 6, c - 3 - (k + 6) + 1, kDoseUnits, kQuickUnitMessage, dose, unit)) return kRefused;
    Work.LineBuffer = " SetInjectionQuick(" + text + "," + pump + "," + Number(slot) + "," + Quoted(drug) +
                      "," + dose + "," + route + "," + unit + ");VSetText=\"\";";
    return 0;
}

int TranslateInjection(int set_wait) {
    if (!InBlock()) return kRefused;
    if (WordCount() < 8 || Word(1) != "(") return Refuse(kInjectionExample);
    const int c = ClosingWord();
    // The commas of the statement in order, then the closing word as the
    // end mark.
    std::vector<int> commas;
    for (int i = 0; i < WordCount(); ++i) {
        if (Work.Words[i] == ",") commas.push_back(i);
    }
    const int comma_count = static_cast<int>(commas.size());
    commas.push_back(c);
    if (c < 6) return Refuse(kInjectionExample);
    int k = 0, slot = 0;
    std::string text, pump;
    if (!ReadTextPart(kInjectionExample, k, text) || !ReadPumpCode(k + 2, pump)) return kRefused;
    const int h = k > 0 ? 1 : 0;
    const std::string head =
        " SetInjection(" + text + "," + Number(set_wait) + "," + pump + ",";

    if (comma_count <= h + 3) {
        if (!ReadDrug(k + 4, slot)) return kRefused;
        if (Word(k + 5) != ",") return Refuse(kInjectionExample);
        int e = k + 6;
        while (e < c && Work.Words[e] != ",") ++e;
        std::string dose, unit;
        if (!ReadDose(k + 6, e - (k + 6), kRateUnits, kRateUnitMessage, dose, unit)) return kRefused;
        int time = 0;
        if (c - e > 1 && !ReadDuration(e + 1, c - 1, time)) return kRefused;
        Work.LineBuffer = head + Number(slot) + "," + Quoted(Word(k + 4)) + "," + dose + "," + unit + "," +
                          Number(time) + ");VSetText=\"\";";
        return 0;
    }

    // Staged: a dose and a time after every second comma from the drug on.
    if (!ReadDrug(k + 4, slot)) return kRefused;
    std::string line = head + Number(slot) + "," + Quoted(Word(k + 4));
    for (int j = h + 1; j < comma_count; j += 2) {
        const int dose_first = commas[j] + 1;
        std::string dose, unit;
        if (!ReadDose(dose_first, commas[j + 1] - dose_first, kRateUnits, kRateUnitMessage, dose, unit)) {
            return kRefused;
        }
        int time = 0;
        if (j + 1 < comma_count && !ReadDuration(commas[j + 1] + 1, commas[j + 2] - 1, time)) return kRefused;
        line += "," + dose + "," + unit + "," + Number(time);
    }
    Work.LineBuffer = line + ");VSetText=\"\";";
    return 0;
}

int TranslateInjectionAssign(int set_wait) {
    if (!InBlock()) return kRefused;
    if (WordCount() < 8 || Word(3) != "(") return Refuse(kInjectionAssignExample);
    if (RefuseMonitorValueAt(0)) return kRefused;
    const std::string target = TranslateExpression(0, 1);
    Work.Words.erase(Work.Words.begin(), Work.Words.begin() + 2);
    if (int result = TranslateInjection(set_wait)) return result;
    Work.LineBuffer = target + "=" + Work.LineBuffer;
    return 0;
}

int TranslateInjectionStop() {
    if (!InBlock()) return kRefused;
    const int c = ClosingWord();
    if (WordCount() < 4 || Word(1) != "(" || c < 3) {
        return Refuse("Пример остановки введения лекарства: 'закончить_введение(1)'");
    }
    Work.LineBuffer = " SetInjectionStop(" + TranslateExpression(2, c - 2) + ");";
    return 0;
}

int TranslateChangeVelocity() {
    if (!InBlock()) return kRefused;
    const int c = ClosingWord();
    if (WordCount() < 8 || Word(1) != "(" || c < 6) return Refuse(kVelocityExample);
    int slot = 0;
    std::string pump;
    if (!ReadPumpCode(2, pump) || !ReadDrug(4, slot)) return kRefused;
    if (Word(5) != ",") return Refuse(kVelocityExample);
    std::string dose, unit;
    if (!ReadDose(6, c - 6, kRateUnits, kVelocityUnitMessage, dose, unit)) return kRefused;
    Work.LineBuffer = " SetInjectionVelocity(" + pump + "," + Number(slot) + "," +
                      Quoted(Word(4)) + "," + dose + "," + unit + ");";
    return 0;
}

int TranslateActivateBlock() {
    if (!InBlock()) return kRefused;
    if (WordCount() < 7 || Word(1) != "(") return Refuse(kActivationUsage);
    const std::string& name = Word(2);
    if (std::find(Work.BlockNames.begin(), Work.BlockNames.end(), name) == Work.BlockNames.end()) {
        return Refuse("Блока с именем <" + name + "> не существует");
    }
    const int c = ClosingWord();
    int e = c - 1;
    while (e >= 1 && Work.Words[e] != ",") --e;
    if (e < 1) return Refuse(kActivationUsage);
    int m = e - 1;
    while (m >= 1 && Work.Words[m] != ",") --m;
    const std::string call = " ActivateBlock((int (__cdecl*)())" + charclass::TranslitIdentifier(name) + ",";
    int period = 0;
    if (m < 1) {
        if (!ReadDuration(4, c - 1, period)) return kRefused;
        Work.LineBuffer = call + Number(period) + "," + Quoted(name) + ",0);";
        return 0;
    }
    int first_wait = 0;
    if (!ReadDuration(e + 1, c - 1, first_wait) || !ReadDuration(m + 1, e - 1, period)) return kRefused;
    Work.LineBuffer = call + Number(period) + "," + Quoted(name) + "," + Number(first_wait) + ");";
    return 0;
}

int TranslateCallDoctor() {
    if (!InBlock()) return kRefused;
    const int n = WordCount();
    if (n < 4 || Word(1) != "(" || (Word(2) != ")" && Word(n - 1) != ")")) return Refuse(kDoctorUsage);
    if (Word(2) == ")") {
        Work.LineBuffer = " CallDoctor();";
        return 0;
    }
    if (n == 4) {
        Work.LineBuffer = " CallDoctor(" + TextWord(Word(2)) + ");";
        return 0;
    }
    int m = n - 1;
    while (m >= 1 && Work.Words[m] != ",") --m;
    if (m < 1) {
        Work.LineBuffer = " CallDoctor(" + TranslateExpression(2, n - 3) + ");";
        return 0;
    }
    int wait = 0;
    if (!ReadDuration(m + 1, n - 2, wait)) return kRefused;
    Work.LineBuffer = " CallDoctor(" + TranslateExpression(2, m - 2) + "," + Number(wait) + ");";
    return 0;
}

int TranslateOutput() {
    if (!InBlock()) return kRefused;
    const bool empty = Word(2) == ")";
    // The message: one string literal, or a declared CString variable.
    const bool text = IsStringLiteral(Word(2)) || StringVariable(Word(2));
    if (WordCount() < 4 || Word(1) != "(" || (!empty && !(text && Word(3) == ")"))) {
        return Refuse("Операция вывода сообщения должна иметь вид: 'вывод(\"сообщение\")'");
    }
    Work.LineBuffer = empty ? " Output();" : " Output(" + TextWord(Word(2)) + ");";
    return 0;
}

int TranslateExit() {
    if (!InBlock()) return kRefused;
    if (WordCount() != 1) return Refuse("Операция завершения работы блока должна иметь вид: 'выход'");
    Work.LineBuffer = "StopBlock();return 0;";
    return 0;
}

int TranslateStopAlgorithm() {
    if (!InBlock()) return kRefused;
    if (WordCount() != 1) {
        return Refuse("Операция завершения работы алгоритма должна иметь вид: 'ОСТАНОВИТЬ_АЛГОРИТМ'");
    }
    Work.LineBuffer = "TotalStop();return 0;";
    return 0;
}

int TranslateSleepUntilOk() {
    if (!InBlock()) return kRefused;
    // The run-time waits for the doctor only in a block of its own thread:
    // in the entry block the statement would return at once.
    if (Work.InEntryBlock) {
        return Refuse(
            "Оператор `спать_до_ок' в блоке `вход' не выполнился бы: ожидание врача работает только в "
            "периодическом блоке. Перенесите его в периодический блок или пишите `вызов_врача'");
    }
    const int n = WordCount();
    if (n < 4 || Word(1) != "(" || (Word(2) != ")" && Word(n - 1) != ")")) return Refuse(kSleepUntilOkUsage);
    if (Word(2) == ")") {
        Work.LineBuffer = " SleepBeforeOK();";
        return 0;
    }
    if (Word(3) == ")") {
        Work.LineBuffer = " SleepBeforeOK(" + TextWord(Word(2)) + ");";
        return 0;
    }
    const int seconds = ParseInterval(Word(4), Word(5));
    if (seconds == kIntervalRefused) return kRefused;
    if (RefuseWordsAfterInterval(6)) return kRefused;
    Work.LineBuffer = " SleepBeforeOK(" + TextWord(Word(2)) + "," + Number(seconds) + ");";
    return 0;
}

int TranslateMultiSelect() {
    if (!InBlock()) return kRefused;
    std::string line;
    int commas = 0;
    IndexChecks checks;
    for (int i = 0; i < WordCount(); ++i) {
        std::string mapped;
        if (!MapRightHandWord(i, mapped)) return Refuse("Некорректное имя функции '" + Work.Words[i] + "'");
        // Every value argument (after the second, fourth, ... comma) is
        // passed by address, and the choice writes it.
        if (i > 0 && Work.Words[i - 1] == "," && commas % 2 == 0 && RefuseMonitorValueAt(i)) return kRefused;
        line += checks.Write(i, mapped);
        if (Work.Words[i] == "," && ++commas % 2 == 0) line += "&";
    }
    Work.LineBuffer = line + ";";
    return 0;
}

}  // namespace translator
