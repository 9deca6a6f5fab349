#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/word_splitter/split_line.h"

namespace {

using word_splitter::SplitLine;
using Words = std::vector<std::string>;

struct Case {
    const char* line;
    Words words;
};

void ExpectSplits(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        Words words = {"left", "over"};
        std::string problem;
        EXPECT_EQ(SplitLine(c->line, words, &problem), 0) << c->line;
        EXPECT_EQ(words, c->words) << c->line;
        EXPECT_EQ(problem, "") << c->line;
    }
}

TEST(SplitLine, EachRuleMakesItsWords) {
    const Case cases[] = {
        // Blanks and tabs separate; an empty line gives no words.
        {"", {}},
        {" \t  ", {}},
        {"\ta\t b ", {"a", "b"}},
        // в/в and в/м, with two characters after the first в.
        {"ввести_быстро(1, морфин, 5 мг, в/в)",
         {"ввести_быстро", "(", "1", ",", "морфин", ",", "5", "мг", ",", "в/в", ")"}},
        {"в/м", {"в/м"}},
        {"в/", {"в", "/"}},
        {"в/к", {"в", "/", "к"}},
        {"В/В", {"В", "/", "В"}},
        {"ав/в", {"ав", "/", "в"}},
        // Names: a letter, then letters and digits; '_' is a letter.
        {"блок_1 _x2y Ёлка2ё", {"блок_1", "_x2y", "Ёлка2ё"}},
        {"abc.def", {"abc", ".", "def"}},
        // Numbers: digits, '.', e/E with one sign after it; no form check.
        {"x = 2.5e-3", {"x", "=", "2.5e-3"}},
        {"1.5E-3 1e+5 1.2.3 .5", {"1.5E-3", "1e+5", "1.2.3", ".5"}},
        {"1e", {"1e"}},
        {"1e--2", {"1e-", "-", "2"}},
        {"5мг 2x", {"5", "мг", "2", "x"}},
        // Comments: the rest of the line from the first '/'.
        {"x = 2.5e-3 // доза", {"x", "=", "2.5e-3", "// доза"}},
        {"//все  \"слова\" здесь", {"//все  \"слова\" здесь"}},
        {"a/b", {"a", "/", "b"}},
        // Two-character operators, "!=" among them.
        {"a==b a<=b a>=b", {"a", "==", "b", "a", "<=", "b", "a", ">=", "b"}},
        {"если а != б то", {"если", "а", "!=", "б", "то"}},
        {"a!=b", {"a", "!=", "b"}},
        {"a ! b", {"a", "b"}},
        {"=== ==", {"==", "=", "=="}},
        // Brackets and comparison signs, dropped only as the line's last character.
        {"a<", {"a"}},
        {"m[", {"m"}},
        {"a>", {"a"}},
        {"s{", {"s"}},
        {"a]", {"a", "]"}},
        {"a}", {"a", "}"}},
        {"a=", {"a", "="}},
        {"a< ", {"a", "<"}},
        {"x[1] = {2}", {"x", "[", "1", "]", "=", "{", "2", "}"}},
        {"a<b>c", {"a", "<", "b", ">", "c"}},
        // One-character operators.
        {"(a:b,c*d/e+f-g)", {"(", "a", ":", "b", ",", "c", "*", "d", "/", "e", "+", "f", "-", "g", ")"}},
        // Everything else is dropped.
        {"a; b & c | d ? e", {"a", "b", "c", "d", "e"}},
        {"a\x98\xb9\x01" "b", {"a", "b"}},
        {"a && b || c", {"a", "b", "c"}},
    };
    ExpectSplits(std::begin(cases), std::end(cases));
}

TEST(SplitLine, StringsKeepQuotesAndBackslashes) {
    const Case cases[] = {
        {"вывод(\"Доза: 5 мг\")", {"вывод", "(", "\"Доза: 5 мг\"", ")"}},
        {"t = \"он сказал \\\"да\\\"\" x", {"t", "=", "\"он сказал \\\"да\\\"\"", "x"}},
        {"\"\"\"a\"", {"\"\"", "\"a\""}},
        {"\"a // b\" c", {"\"a // b\"", "c"}},
        // A backslash escapes the character after it, as in C++: an escaped
        // backslash before a quote leaves the quote to end the text.
        {"вывод(\"C:\\\\\")", {"вывод", "(", "\"C:\\\\\"", ")"}},
        {"вывод(\"x\\\\\"); y = \"z\"", {"вывод", "(", "\"x\\\\\"", ")", "y", "=", "\"z\""}},
        {"\"a\\\\\\\"b\" c", {"\"a\\\\\\\"b\"", "c"}},
        {"\"\\\\\" \"\\n\"", {"\"\\\\\"", "\"\\n\""}},
    };
    ExpectSplits(std::begin(cases), std::end(cases));
}

TEST(SplitLine, UnpairedQuoteFailsWithItsMessageAndKeepsEarlierWords) {
    struct Failure {
        const char* line;
        Words words;
        const char* rest;
    } cases[] = {
        {"вывод(\"без конца", {"вывод", "("}, "\"без конца"},
        {"a \"b\" \"c", {"a", "\"b\""}, "\"c"},
        {"x \"escaped\\\"", {"x"}, "\"escaped\\\""},
        {"\"a\\\\\" b\"", {"\"a\\\\\"", "b"}, "\""},
        {"\"", {}, "\""},
    };
    for (const Failure& c : cases) {
        Words words;
        std::string problem;
        EXPECT_EQ(SplitLine(c.line, words, &problem), -1) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
        EXPECT_EQ(problem, std::string("В строке <") + c.line +
                               ">\nНе нашлась парная двойная кавычка:\n" + c.rest);
    }
    Words words;
    EXPECT_EQ(SplitLine("\"", words), -1);  // no place for the reason is fine
}

// Many merges on one line, each one left to right, with the words between
// them kept in order.
TEST(SplitLine, ManyMergesOnOneLine) {
    std::string line;
    Words expected;
    for (int i = 0; i < 3000; ++i) {
        line += std::to_string(i) + (i % 3 ? " мг / час " : " МЛ / КГЧАС ") + ", / ";
        expected.insert(expected.end(), {std::to_string(i), i % 3 ? "мг/час" : "мл/кгчас", ",", "/"});
    }
    line += "г / час";
    expected.push_back("г/час");
    Words words;
    ASSERT_EQ(SplitLine(line, words), 0);
    EXPECT_EQ(words, expected);
}

TEST(SplitLine, DoseUnitsMergeIntoOneLowerCaseWord) {
    const Case cases[] = {
        {"скорость 3 мг / кгчас", {"скорость", "3", "мг/кгчас"}},
        {"3 МГ/КГЧАС", {"3", "мг/кгчас"}},
        {"мл/кгчас г/кгчас мл/час мг/час Г/Час",
         {"мл/кгчас", "г/кгчас", "мл/час", "мг/час", "г/час"}},
        {"мл/час", {"мл/час"}},
        // Not merged: a unit that is not in the list, a missing slash, the slash
        // as part of a comment, two slashes.
        {"мг/кг/час", {"мг", "/", "кг", "/", "час"}},
        {"мкг/час", {"мкг", "/", "час"}},
        {"мг час", {"мг", "час"}},
        {"мг //час", {"мг", "//час"}},
        {"мг / ", {"мг", "/"}},
        // Merges move the later words up and the scan goes on behind them.
        {"a мг/час б мл/час в", {"a", "мг/час", "б", "мл/час", "в"}},
        {"мг/мг/час", {"мг", "/", "мг/час"}},
    };
    ExpectSplits(std::begin(cases), std::end(cases));
}

TEST(SplitLine, LongLinesAndWordsAreTakenWhole) {
    std::string line;
    for (int i = 0; i < 3000; ++i) line += "a, ";
    Words words;
    ASSERT_EQ(SplitLine(line, words), 0);
    EXPECT_EQ(words.size(), 6000u);
    EXPECT_EQ(words[5998], "a");
    EXPECT_EQ(words[5999], ",");

    std::string name(10000, "ж"[0]);
    ASSERT_EQ(SplitLine(name + " = \"" + std::string(4000, 'x') + "\"", words), 0);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], name);
    EXPECT_EQ(words[2].size(), 4002u);
}

// The characters that the splitter drops without a word, outside quoted
// texts and the comment: the first one's position.
TEST(SplitLine, FirstDroppedCharacterIsTheOneTheWordsLose) {
    const size_t none = std::string_view::npos;
    const struct {
        std::string_view line;
        size_t dropped;
    } cases[] = {
        {"доза = 10 % 3", 10},
        {"если а > 1 & б < 2 то", 11},
        {"если а | б то", 7},
        {"а = 1; б = 2", 5},
        {"пока ! флаг", 5},
        {"если а != б то", none},
        {"а = б <", 6},
        {"м [ 1 ] = 2 [", 12},
        {"вывод(\"10 % 3; a & b\") // 50 % !", none},
        {"вывод(\"\\\"%\") ?", 13},
        {"а = б\t", none},
        {"а = 1 \x85 2", 6},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(word_splitter::FirstDroppedCharacter(c.line), c.dropped) << c.line;
}

}  // namespace
