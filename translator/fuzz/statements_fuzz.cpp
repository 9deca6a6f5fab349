// One protocol line, split as the driver splits it, handed to every
// run-time statement handler inside a block: no handler may read or write
// outside the line's words, whatever the words are.
#include <cstddef>
#include <cstdint>
#include <string>

#include "translator/charclass/char_classes.h"
#include "translator/expressions.h"
#include "translator/runtime_statements.h"
#include "translator/testing/message_hook.h"
#include "translator/word_splitter/split_line.h"
#include "translator/work_state.h"

namespace {

using Handler = int (*)();

// Each entry must fit int (*)(), so the handlers that take an argument are wrapped in captureless
// lambdas, which convert to plain function pointers; TranslateInjection runs once with 0 and once
// with 1.
const Handler kHandlers[] = {
    translator::TranslateSetInterval,   translator::TranslateSetText,
    translator::TranslateQuickInjection, [] { return translator::TranslateInjection(0); },
    [] { return translator::TranslateInjection(1); }, [] { return translator::TranslateInjectionAssign(0); },
    translator::TranslateInjectionStop, translator::TranslateChangeVelocity,
    translator::TranslateSetDiuresis,   translator::TranslateActivateBlock,
    translator::TranslateCallDoctor,    translator::TranslateOutput,
    translator::TranslateExit,          translator::TranslateStopAlgorithm,
    translator::TranslateSleepUntilOk,  translator::TranslateSleep,
    translator::TranslateMultiSelect,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process: refusals go to a hook that drops them, and the shared work state gets
    // one known block and two declared variables, so names in the input can match.
    static const bool ready = [] {
        translator::SetMessageHookForTests([](const std::string&) {});
        translator::Work.BlockNames = {"контроль"};
        translator::Work.VariableNames = {"doza", "n"};
        translator::Work.VariableInits = {"", "[4]"};  // n is an array of 4
        // ReadDrug searches only the first DrugCount names, so this count decides which drug words
        // are accepted.
        translator::Work.DrugCount = translator::CountDrugNames();
        translator::Work.BuiltinFunctionCount = translator::CountBuiltinFunctionNames();
        // Without this, InBlock() would refuse at once and no handler would reach its word checks.
        translator::Work.InBlock = true;
        return true;
    }();
    (void)ready;
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (const Handler handler : kHandlers) {
        // The line is split again before every handler because handlers rewrite Work.Words:
        // ReadDose replaces unit words and TranslateInjectionAssign erases the first two.
        word_splitter::SplitLine(line, translator::Work.Words);
        for (std::string& word : translator::Work.Words) {
            // Words that open with a quote keep their case, so string literals reach the handlers
            // as typed.
            if (!word.starts_with("\"")) word = charclass::ToLowerString(word);
        }
        translator::ReplaceLogicalWords();
        // The result is ignored: only memory faults count, and refusals end in the silent hook.
        handler();
    }
    return 0;
}
