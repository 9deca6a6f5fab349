// Statements that give the generated code its shape: declarations of the
// protocol's variables, the frame of a block function, conditions and
// loops. Each returns 0 when it accepted the line (its translation is then
// in LineBuffer) and kRefused after its message.
#pragma once

namespace translator {

// переменные and строки: global double and CString variables.
int TranslateVariables();
int TranslateStrings();

// блок name [( интервал = N unit )] and конец_блока.
int TranslateBlockHeader();
int TranslateBlockEnd();

// если, иначе если, иначе and конец_если.
int TranslateIf();
int TranslateElseIf();
int TranslateElse();
int TranslateIfEnd();

// пока … конец_пока and повторять_в_течение ( duration ) … конец_повтора.
int TranslateLoopWhile();
int TranslateLoopWhileEnd();
int TranslateRepeatFor();
int TranslateRepeatEnd();

// At the end of the source: a block, condition or loop still open is
// refused.
int CheckNothingOpenAtEnd();

}  // namespace translator
