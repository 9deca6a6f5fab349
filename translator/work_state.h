// The translator's work state: one set of variables that the translation
// driver and every statement handler share while a protocol text is
// translated. The driver fills in the current line's words; a handler reads
// them, may update the declaration tables, counts and levels, and leaves the
// line's translation in LineBuffer. Texts are code page 1251 bytes. Nothing
// here is thread-safe: one translation runs at a time.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace translator {

struct WorkState {
    // The current logical line; a handler that accepts the line replaces it
    // with the line's translation (which may hold line ends).
    std::string LineBuffer;
    // Physical number (from 1) of the last source line read.
    int LineNumber = 0;
    // "Строка #%d: <%s>\n" of the current line; every handler message
    // begins with it.
    std::string LineContext;
    // The words of the current line, lower-cased except quoted texts.
    std::vector<std::string> Words;
    // The trailing "//" comment set aside from the current line.
    std::string LineComment;
    // The text after "//" on source line 1.
    std::string AlgorithmName;

    // Declared double variables (transliterated names) and their initialiser
    // texts: empty, one word, or an array part beginning with "[".
    std::vector<std::string> VariableNames;
    std::vector<std::string> VariableInits;
    // Declared CString variables and their initialiser words.
    std::vector<std::string> StringNames;
    std::vector<std::string> StringInits;
    // Block names collected in the first pass, lower-cased as written.
    std::vector<std::string> BlockNames;
    // Statements that give the declared variables their initial values,
    // run at the head of the entry block.
    std::string EntryInitCode;

    bool InBlock = false;
    bool InEntryBlock = false;
    int OpenIfCount = 0;
    int OpenWhileCount = 0;
    int OpenRepeatCount = 0;
    // Number of the last повторять_в_течение loop; names its time variable.
    int RepeatSerial = 0;
    int IndentLevel = 0;
    int NextIndentLevel = 0;
    // The current line opens a loop: the stop check is written as the first
    // line of its body, so every pass of the loop can be stopped.
    bool LoopBodyStopCheck = false;

    int BuiltinFunctionCount = 0;
    int DrugCount = 0;

    int WordCount() const { return static_cast<int>(Words.size()); }
    int VariableCount() const { return static_cast<int>(VariableNames.size()); }
    int StringCount() const { return static_cast<int>(StringNames.size()); }
    int BlockCount() const { return static_cast<int>(BlockNames.size()); }
};

extern WorkState Work;

// The word at index i of the current line, or an empty word (which matches
// nothing) at or beyond the word count.
const std::string& Word(int i);

// 119 blanks; a line at level n is indented by its first 2n characters.
extern const std::string_view IndentSpaces;

// Every diagnostic of the translation goes out through here: to the
// translator's message log, or to the receiver while one is set.
void ShowMessage(std::string_view text);
// While set, `receiver` takes every diagnostic in place of the message log
// (the build tool writes them into the build's output); {} gives them back
// to the log.
void SetMessageReceiver(std::function<void(const std::string&)> receiver);

// The value of a statement refused after its message; a statement handler
// returns it, or 0 when it accepted the line.
constexpr int kRefused = -1;

// A message about the current line in the one shape: the line's context
// ("Строка #N: <words>\n") and then `text`.
void ShowLineMessage(std::string_view text);
// Refuses the current line: says `why` with the line in front, and returns
// kRefused.
int Refuse(std::string_view why);

// Reads the leading decimal integer of a word as "%d" does (leading white
// space and a sign allowed). False when the word does not begin with one or
// the number does not fit an int.
bool ReadLeadingInt(std::string_view word, int& value);

}  // namespace translator
