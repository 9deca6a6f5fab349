#include "translator/volpra/volpra_build.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/process.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "translator/translate_protocol.h"
#include "translator/translator_message.h"

namespace volpra {

const char kBuildScript[] = "./Brevix/r.sh";
const char kBuildInput[] = "./Brevix/lib.cpp";
const char kBuildReport[] = "./Brevix/lib.out";
const char kBuiltLibrary[] = "./Brevix/rez/libNuvor.so";

const char kStatusNoSource[] = "Не существует входного файла";
const char kStatusNotTranslated[] = "Конвертация с ошибками";
const char kStatusTranslated[] = "Успешно";
const char kStatusNoReport[] = "Компиляция ЛУРМ->CPP завершилась успешно. Нет данных по компиляции CPP->lib";
const char kStatusBuildFailed[] =
    "Компиляция ЛУРМ->CPP завершилась успешно. Компиляция CPP->lib завершилась с ошибками.";
const char kStatusBuilt[] =
    "Компиляция ЛУРМ->CPP завершилась успешно. Компиляция CPP->lib завершилась успешно.";
const char kStatusOutputIsSource[] = "Выходной файл совпадает с входным, конвертация не выполнялась";
const char kStatusNoBuildInput[] =
    "Компиляция ЛУРМ->CPP завершилась успешно. Не удается записать файл ./Brevix/lib.cpp, сборка не запускалась";
const char kStatusNotFiled[] = "Библиотека собрана, но не удается записать ее в ";
const char kStatusBadLibraryName[] = "Недопустимое имя библиотеки, конвертация не выполнялась";

namespace {

namespace fs = std::filesystem;

// The build script's interpreter; the script is its one argument.
constexpr char kShell[] = "/bin/sh";
// The longest piece of a report line read at once.
constexpr size_t kReportPiece = 1023;
// How long one wait for r.sh lasts before the caller's windows get their turn.
constexpr int kWaitSliceMs = 20;
// How often the time limit is looked at while r.sh runs.
constexpr int kWatchSliceMs = 5;

const char kReportHeading[] = "========= Компиляция CPP->LIB =========";
const char kVerdictBuilt[] = "SUCCESS";
const char kVerdictFailed[] = "ERROR!!!";

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// True when writing `output` would overwrite `source`.
bool SameFile(const std::string& source, const std::string& output) {
    if (source == output) return true;
    const fs::path from(platform::ToFsPath(source)), to(platform::ToFsPath(output));
    std::error_code error;
    if (fs::exists(to, error)) return fs::equivalent(from, to, error);
    const fs::path a = fs::weakly_canonical(from, error);
    if (error) return false;
    const fs::path b = fs::weakly_canonical(to, error);
    return !error && a == b;
}

// Runs r.sh and waits for it, up to the time limit. The limit counts the
// script's own run: a thread of its own waits for the script and stops it
// at the limit, so that whatever the caller's windows do meanwhile (a
// question left open in `wait` for minutes), a script that has ended counts
// as ended and one that runs on is stopped on time. False when it had to be
// stopped.
bool RunBuildScript(const BuildWait& wait) {
    platform::ChildProcess script;
    if (!script.Start(kShell, {kBuildScript})) return true;  // shows as a missing report
    platform::Clock& clock = BuildClock().Get();
    const int64_t started = clock.NowMs();
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    bool stopped = false;
    const auto watch = [&] {
        while (!script.WaitForEnd(kWatchSliceMs)) {
            if (clock.NowMs() - started >= kBuildTimeLimitMs) {
                script.Stop();
                stopped = true;
                break;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    };
    std::thread watcher;
    try {
        watcher = std::thread(watch);
    } catch (const std::system_error&) {
        watch();  // no thread to be had: the limit is watched here
    }
    for (std::unique_lock<std::mutex> lock(mutex);
         !changed.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs), [&] { return ended; });) {
        lock.unlock();
        if (wait) wait();
        lock.lock();
    }
    if (watcher.joinable()) watcher.join();
    return !stopped;
}

// The name as a message shows it: a control character as \xNN.
std::string ShownName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

bool IsFileableLibraryName(const std::string& library_name) {
    if (library_name.empty()) return false;
    // A blank, a tab, or the no-break space of code page 1251.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\xA0'; };
    if (blank(library_name.front()) || blank(library_name.back())) return false;
    for (const char c : library_name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

platform::ClockHook& BuildClock() {
    static platform::ClockHook hook;
    return hook;
}

std::string FiledLibraryPath(const std::string& library_name) {
    return platform::DataRoot() + "Alg/" + library_name + ".so";
}

void ReadBuildReport(FILE* report, const std::function<void(const std::string&)>& line) {
    char piece[kReportPiece + 1];
    while (std::fgets(piece, sizeof piece, report)) {
        std::string text(piece);
        const size_t end = text.find('\n');
        if (end != std::string::npos) text.erase(end);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.pop_back();
        line(text);
    }
}

int BuildOne(const std::string& source, const std::string& output, const std::string& library_name,
             std::string& status, const BuildWait& wait) {
    status.clear();
    // The name becomes a file name in Alg/: it may lead nowhere else.
    if (!IsFileableLibraryName(library_name)) {
        ShowTranslatorMessage(("Недопустимое имя библиотеки <" + ShownName(library_name) +
                               ">: имя не может быть пустым, начинаться или кончаться пробелом, содержать "
                               "знаки / и \\ или управляющие знаки")
                                  .c_str());
        status = kStatusBadLibraryName;
        return kNotTranslated;
    }
    // The code file is copied over the build folder's lib.cpp after the
    // translation: neither may be the text. The translation itself refuses
    // a header that would be.
    for (const std::string& written : {output, std::string(kBuildInput)}) {
        if (SameFile(source, written)) {
            ShowTranslatorMessage(("Выходной файл <" + written + "> совпадает с входным").c_str());
            status = kStatusOutputIsSource;
            return kNotTranslated;
        }
    }
    if (translator::TranslateProtocol(source, output) != translator::kTranslated) {
        status = kStatusNotTranslated;
        return kNotTranslated;
    }
    status = kStatusTranslated;

    // Neither an old report nor an old library may be taken for this build's.
    std::remove(platform::ToFsPath(kBuildReport).c_str());
    std::remove(platform::ToFsPath(kBuiltLibrary).c_str());
    if (!platform::CopyFile(output, kBuildInput)) {
        ShowTranslatorMessage((std::string("Не удается записать файл <") + kBuildInput + ">").c_str());
        status = kStatusNoBuildInput;
        return kNoBuildInput;
    }

    if (!RunBuildScript(wait)) {
        ShowTranslatorMessage("Сборка библиотеки остановлена: r.sh работал дольше 10 минут");
        status = kStatusNoReport;
        return kNoBuildReport;
    }

    FILE* report = platform::OpenFile(kBuildReport, "rb");
    if (!report) {
        status = kStatusNoReport;
        return kNoBuildReport;
    }
    ShowTranslatorMessage(kReportHeading);
    const std::string filed = FiledLibraryPath(library_name);
    bool filed_now = false;
    int result = kBuildFailed;
    // Every line with a verdict decides again; the last one stands.
    ReadBuildReport(report, [&](const std::string& line) {
        const bool verdict = Contains(line, kVerdictBuilt) || Contains(line, kVerdictFailed);
        (verdict ? ShowTranslatorVerdict : ShowTranslatorMessage)(translator::WithTextLine(line).c_str());
        if (Contains(line, kVerdictBuilt)) {
            platform::MakeFolders(platform::DataRoot() + "Alg");
            if (platform::CopyFile(kBuiltLibrary, filed)) {
                filed_now = true;
                status = kStatusBuilt;
                result = kBuilt;
            } else {
                ShowTranslatorMessage(("Не удается записать библиотеку <" + filed + ">").c_str());
                status = kStatusNotFiled + filed;
                result = kBuildFailed;
            }
        } else if (Contains(line, kVerdictFailed)) {
            status = kStatusBuildFailed;
            result = kBuildFailed;
        }
    });
    std::fclose(report);
    // A report that ends in an error leaves no library that looks built.
    if (result != kBuilt && filed_now) std::remove(platform::ToFsPath(filed).c_str());
    return result;
}

std::string FormatFileCount(int n) {
    const int last = std::abs(n % 10);
    const int tens = std::abs(n / 10 % 10);
    const char* word = "файлов";
    if (tens != 1) {
        if (last == 1)
            word = "файл";
        else if (last >= 2 && last <= 4)
            word = "файла";
    }
    return std::to_string(n) + " " + word;
}

std::string UnquotedPath(std::string path) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!path.empty() && blank(path.back())) path.pop_back();
    size_t start = 0;
    while (start < path.size() && blank(path[start])) ++start;
    path.erase(0, start);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

void DeriveFromSource(const std::string& source, std::string& output, std::string& library_name) {
    const size_t slash = source.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = source.rfind('.');
    // Only a '.' inside the file name, after its first character, starts an
    // extension; one in a folder name does not.
    if (dot != std::string::npos && dot > name_start)
        output = source.substr(0, dot + 1) + "cpp";
    else
        output = source.substr(0, source.size() - std::min<size_t>(3, source.size())) + "cpp";
    if (slash != std::string::npos && dot != std::string::npos)
        library_name = dot > slash ? source.substr(slash + 1, dot - slash - 1) : std::string();
}

std::vector<std::string> ListProtocolTexts(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(platform::ToFsPath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code kind_error;
        if (!entry->is_regular_file(kind_error)) continue;
        std::string name = entry->path().filename().string();
        if (name.size() < 4) continue;
        std::string extension = name.substr(name.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".txt") names.push_back(platform::Utf8ToCp1251(name));
    }
    return names;
}

std::string BaseName(const std::string& file_name) {
    const size_t dot = file_name.rfind('.');
    return dot != std::string::npos && dot > 0 ? file_name.substr(0, dot) : file_name;
}

void FolderRun::Count(const std::string& file_name, int result) {
    ++total;
    if (result == kBuilt) {
        ++built;
        return;
    }
    ++failed;
    if (!failed_names.empty()) failed_names += ", ";
    failed_names += file_name;
}

std::string FolderRun::Summary() const {
    return "Всего:" + FormatFileCount(total) + ", Успешно:" + FormatFileCount(built) +
           ", С ошибками:" + FormatFileCount(failed) + " " +
           (failed_names.empty() ? std::string() : "(" + failed_names + ")");
}

void RunFolder(const std::string& folder,
               const std::function<int(const std::string&, const std::string&, const std::string&)>& build,
               const std::function<void(const std::string&)>& progress) {
    FolderRun run;
    for (const std::string& name : ListProtocolTexts(folder)) {
        const std::string base = BaseName(name);
        const int result = build(folder + name, folder + base + ".cpp", base);
        run.Count(name, result);
        progress(run.Summary());
    }
}

}  // namespace volpra
