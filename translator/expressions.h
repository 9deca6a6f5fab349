// The vocabulary of protocol expressions (predefined names, built-in
// functions, drug names and the drug file) and the translation of
// expressions and assignments into C++.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace translator {

struct PredefinedName {
    const char* code;  // C++ text; empty in the row that ends the table
    const char* name;  // protocol name, compared without regard to case
};
constexpr int kVocabularySize = 1000;
extern const std::array<PredefinedName, kVocabularySize> PredefinedNames;

// A text as the body of a C++ string literal: '"' and '\\' escaped, control
// characters as octal escapes.
std::string CStringLiteralBody(std::string_view text);

// Names that may stand right before "(" on an assignment's right side.
extern const std::array<const char*, kVocabularySize> BuiltinFunctionNames;
// Drug names by drug number; the built-in ones are replaced or extended by
// the drug file.
extern std::array<std::string, kVocabularySize> DrugNames;

// Entries of the two tables before their first empty one.
int CountBuiltinFunctionNames();
int CountDrugNames();

// True when the two texts are equal with Cyrillic and Latin letters
// compared without regard to case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The C++ text of `count` words from index `first` of the current line:
// declared variables (double, then CString) become their declared names,
// predefined names their C++ texts; everything else stays as written.
// Joined without blanks.
std::string TranslateExpression(int first, int count);

// True, after a message with the line context, when one of the `count`
// words from `first` is a "," that does not separate the arguments of a
// call (a "(" right after a name): in C++ that comma joins two expressions
// and the first one's value is lost, so a decimal comma (92,5) would read
// as 5 and an assignment of 1,5 as 1.
bool RefuseCommaOutsideBrackets(int first, int count);

// True, after a message with the line context, when two comparisons of the
// `count` words from `first` follow each other without "и"/"или" between
// them at one bracket level: C++ compares the first one's 0 or 1 with the
// next value, so 90 <= спо2 <= 94 would hold for every SpO2.
bool RefuseChainedComparison(int first, int count);

// True, after a message with the line context, when one of the `count`
// words from `first` is an "=" after a value of the monitor (or vNULL):
// the protocol would write the value, and the staff would see it as
// measured.
bool RefuseAssignedMonitorValue(int first, int count);
// The same for a value written through its address (мультивыбор).
bool RefuseMonitorValueAt(int i);

// True, after a message with the line context, when one of the `count`
// words from `first` is a "[" after a ")" or after a declared string: only
// an index right after a declared array's name is checked against its size,
// and these ("( м ) [ 7 ]", a string's) would read or write past the end.
bool RefuseUncheckedIndex(int first, int count);

// True, after a message with the line context, when `word`, the name of a
// declaration, cannot be a variable's name: a word of the language (a
// monitor value such as темп, a constant, a time counter), which
// expressions would read instead of the variable, or a name whose Latin
// form is a C++ keyword (до is do, инт is int).
bool RefuseDeclaredName(const std::string& word);

// The first of `names` (Work.VariableNames or Work.StringNames) equal to
// `latin` ignoring case, or null; found in constant time.
const std::string* FindDeclaredIgnoringCase(const std::vector<std::string>& names, const std::string& latin);
// Tells the lookups that the declaration tables were emptied.
void ResetDeclaredNameIndex();

// The declared name (double first, then CString) whose Latin form matches
// the word's without regard to case, or null.
const std::string* DeclaredName(const std::string& word);

// The right-hand-side mapping of the word at index i: false when it is
// called as a function ("(" follows) but is no built-in function.
bool MapRightHandWord(int i, std::string& out);

// Follows the brackets of a line's words: the index in brackets after a
// declared array is checked against the array's declared size by the
// run-time's ArrayIndex, which names the array and the text's line.
class IndexChecks {
public:
    // The text of word i in order, whose C++ text is `code`.
    std::string Write(int i, const std::string& code);

private:
    std::vector<std::string> open_;  // per open "[": the check's tail, or empty
};

// X = expression and X [ index ] = expression.
int TranslateAssignment();
int TranslateElementAssignment();

// Whether a transliterated name is a declared double variable; when it is
// not, says so.
bool IsVariableName(const std::string& latin_name);
bool IsFunctionName(const std::string& word);

// The words "и" and "или" become "&&" and "||".
void ReplaceLogicalWords();

// Rereads the drug file ENUMS/drug.txt under the data root into DrugNames.
void LoadDrugNames();
// Reads the contents of a drug file, given as text, the same way (no file
// is read; messages name the drug file as LoadDrugNames does).
void LoadDrugNamesFromText(std::string_view text);

}  // namespace translator
