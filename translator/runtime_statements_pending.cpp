// The run-time statements are not translated yet: each one refuses its
// line, so that no protocol that uses them translates into a library that
// silently lacks them.
#include "translator/runtime_statements.h"

#include <string>

#include "translator/work_state.h"

namespace translator {
namespace {

int NotAvailable(const std::string& statement) {
    ShowMessage(Work.LineContext + "Оператор <" + statement + "> транслятором пока не поддерживается");
    return -1;
}

}  // namespace

int TranslateSetInterval() { return NotAvailable(Word(0)); }
int TranslateSetText() { return NotAvailable(Word(0)); }
int TranslateQuickInjection() { return NotAvailable(Word(0)); }
int TranslateInjection(int) { return NotAvailable(Word(0)); }
int TranslateInjectionAssign(int) { return NotAvailable(Word(2)); }
int TranslateInjectionStop() { return NotAvailable(Word(0)); }
int TranslateChangeVelocity() { return NotAvailable(Word(0)); }
int TranslateSetDiuresis() { return NotAvailable(Word(0)); }
int TranslateActivateBlock() { return NotAvailable(Word(0)); }
int TranslateCallDoctor() { return NotAvailable(Word(0)); }
int TranslateOutput() { return NotAvailable(Word(0)); }
int TranslateExit() { return NotAvailable(Word(0)); }
int TranslateStopAlgorithm() { return NotAvailable(Word(0)); }
int TranslateSleepUntilOk() { return NotAvailable(Word(0)); }
int TranslateSleep() { return NotAvailable(Word(0)); }
int TranslateMultiSelect() { return NotAvailable(Word(0)); }

}  // namespace translator
