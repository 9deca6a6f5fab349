// What the protocol library's sources (the run-time and the generated code)
// take from the class library: a CString of code page 1251 bytes, CTime and
// CTimeSpan, BOOL, NULL and a CWinApp for the library's application object,
// the C library's memcpy, with which the entry block fills arrays, and the
// run-time's check of an array index.
// The calling-convention and export macros are empty: the exports have C
// linkage and default visibility.
#pragma once
#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

#define PASCAL
#define EXPORT
#define __cdecl

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A text of code page 1251 bytes. It converts to const char* wherever a C
// string is expected, as the system's code passes it to the host services.
class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString& operator=(const char* text) {
        text_ = text ? text : "";
        return *this;
    }

    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    CString& operator+=(const CString& more) {
        text_ += more.text_;
        return *this;
    }
    CString& operator+=(const char* more) {
        text_ += more ? more : "";
        return *this;
    }
    CString& operator+=(char c) {
        text_ += c;
        return *this;
    }

    // printf-style formatting, numbers always in the C locale ("0.5", never
    // "0,5"), whatever locale the host program runs in.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.text_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.text_); }
    friend CString operator+(const CString& a, char b) { return CString(a.text_ + b); }

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.text_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(a == b); }

private:
    explicit CString(std::string text) : text_(std::move(text)) {}

    void FormatV(const char* format, va_list args) {
        locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(0);
        va_list again;
        va_copy(again, args);
        int length = std::vsnprintf(nullptr, 0, format, args);
        std::string text;
        if (length > 0) {
            text.resize(static_cast<size_t>(length) + 1);
            std::vsnprintf(text.data(), text.size(), format, again);
            text.resize(static_cast<size_t>(length));
        }
        va_end(again);
        if (c_locale) {
            uselocale(previous);
            freelocale(c_locale);
        }
        text_ = std::move(text);
    }

    std::string text_;
};

// Wall-clock seconds as the run-time's clock tells them (tests move it).
extern "C" long long BrevixWallTime();

class CTimeSpan {
public:
    CTimeSpan(long long seconds = 0) : seconds_(seconds) {}
    long long GetTotalSeconds() const { return seconds_; }

private:
    long long seconds_;
};

class CTime {
public:
    CTime(long long seconds = 0) : seconds_(seconds) {}
    static CTime GetCurrentTime() { return CTime(BrevixWallTime()); }
    long long GetTime() const { return seconds_; }
    friend CTimeSpan operator-(const CTime& a, const CTime& b) { return CTimeSpan(a.seconds_ - b.seconds_); }

private:
    long long seconds_;
};

// The application object's base: the library builds one object of a class
// derived from it and starts it when the library is loaded.
class CWinApp {
public:
    // The application's name; NULL takes the library's own.
    explicit CWinApp(const char* app_name = NULL) { (void)app_name; }
    virtual ~CWinApp() = default;
    virtual BOOL InitInstance() { return TRUE; }
};

// The place of element `index` in an array of `size` elements, as an index
// of generated code reads it (its whole part); an index outside the array
// throws std::out_of_range naming the array and the protocol text's line,
// which ends the block as any exception of its code does, instead of a
// read or write past the array.
int ArrayIndex(double index, int size, const char* array, const char* line);
