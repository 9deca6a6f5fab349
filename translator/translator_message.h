// The output of the translator's diagnostics: each message gets the local date
// and time behind it and goes to the message log.
#pragma once
#include <ctime>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/sync.h"

// Serialises the callers of ShowTranslatorMessage, so that messages reach the
// log in the order of the calls.
extern platform::Mutex TranslatorMessageMutex;

// The clock whose local time stamps the messages.
platform::ClockHook& TranslatorClock();

// The text followed by two blanks and "[date=<month>.<day>;time=<h>.<m>.<s>]",
// no field padded.
std::string StampTranslatorMessage(std::string_view text, const std::tm& local);

// Stamps the text and hands it to the log. Texts about incorrect surface data
// ("некорректные данные о поверхностях") are dropped.
void ShowTranslatorMessage(const char* text);
// As ShowTranslatorMessage, for a build's verdict, which the message window
// shows even where its queue must give up other messages for it.
void ShowTranslatorVerdict(const char* text);
