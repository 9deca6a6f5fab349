// The message log is one module carried by two programs. What differs between
// them is one settings record, of which each program selects its value before
// it starts the log.
#pragma once

enum class LogProgram { Translator, Workstation };

struct LogSettings {
    LogProgram program;
    const char* logFileName;  // under the data root
    int popupSuppressed;      // 1: the window never pops up by itself
    // The window.
    const char* caption;           // window title; the title set on opening, if any, wins
    // The window's resource symbol: on opening, while ShowDialogIds is set,
    // the title becomes "(ID=<symbol>) " and the caption. Empty: the caption
    // stays.
    const char* dialogSymbol;
    int listId, detailId, sliderId;
    int noPopupCheckId, showWarningsCheckId;
    const char* noPopupText;
    const char* showWarningsText;
    int eraseButtonId, showAllButtonId;
    int helpButtonId;              // 0: no help button
    int startAlpha;
    int helpContext;
};

extern const LogSettings kTranslatorLogSettings;
extern const LogSettings kWorkstationLogSettings;

// The program's settings; the translator's until a program selects others.
const LogSettings& CurrentLogSettings();
void SelectLogSettings(const LogSettings& settings);

// 1: the window never pops up by itself when a message arrives.
inline int LogPopupSuppressed() { return CurrentLogSettings().popupSuppressed; }
