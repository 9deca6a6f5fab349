// The statements that call the protocol run-time (intervals, sleeps,
// injections, block activation, doctor calls, messages, stops, multiple
// choice). The driver dispatches to these handlers; each returns 0 when it
// accepted the line and leaves its translation in LineBuffer, and kRefused
// after its message.
#pragma once

namespace translator {

int TranslateSetInterval();
int TranslateSetText();
int TranslateQuickInjection();
// set_wait is 0 for a statement word beginning "ввести", 1 for "вводить".
int TranslateInjection(int set_wait);
int TranslateInjectionAssign(int set_wait);
int TranslateInjectionStop();
int TranslateChangeVelocity();
int TranslateSetDiuresis();
int TranslateActivateBlock();
int TranslateCallDoctor();
int TranslateOutput();
int TranslateExit();
int TranslateStopAlgorithm();
int TranslateSleepUntilOk();
int TranslateSleep();
int TranslateMultiSelect();

}  // namespace translator
