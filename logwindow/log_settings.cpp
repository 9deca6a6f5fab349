/*
 * Holds the two programs' settings records and an atomic pointer to the chosen one.
 * CurrentLogSettings reads the pointer and SelectLogSettings swaps it, so any reader gets one
 * whole record.
 */
#include "logwindow/log_settings.h"

#include <atomic>

// Designated initializers must follow the member order of LogSettings.
const LogSettings kTranslatorLogSettings = {
    .program = LogProgram::Translator,
    .logFileName = "Logs/LogFile2.log",
    .popupSuppressed = 0,
    .caption = "Сообщения",
    .dialogSymbol = "",
    .listId = 1227, .detailId = 1231, .sliderId = 1232,
    .noPopupCheckId = 1228, .showWarningsCheckId = 1230,
    .noPopupText = "запретить автоматическое появление",
    .showWarningsText = "Показывать предупреждения",
    .eraseButtonId = 1101, .showAllButtonId = 1106,
    .helpButtonId = 57670,
    .startAlpha = 220,
    .helpContext = 131205,
};

// The workstation's log file carries the suffix "2" of its build constant.
const LogSettings kWorkstationLogSettings = {
    .program = LogProgram::Workstation,
    .logFileName = "Logs/LogFile22.log",
    .popupSuppressed = 1,
    .caption = "Сообщения",
    .dialogSymbol = "IDDT_LOG_TABLE",
    .listId = 144, .detailId = 137, .sliderId = 141,
    .noPopupCheckId = 139, .showWarningsCheckId = 140,
    .noPopupText = "Не появляться при каждом сообщении",
    .showWarningsText = "Показывать предупреждения",
    .eraseButtonId = 142, .showAllButtonId = 145,
    .helpButtonId = 0,
    .startAlpha = 171,
    .helpContext = 131204,
};

namespace {
// Starts at the translator's record, so a program that never selects gets it.
std::atomic<const LogSettings*> selected{&kTranslatorLogSettings};
}  // namespace

const LogSettings& CurrentLogSettings() { return *selected.load(); }
// Only the address is stored, so the record passed in must outlive every later CurrentLogSettings
// call.
void SelectLogSettings(const LogSettings& settings) { selected.store(&settings); }
