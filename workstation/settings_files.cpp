/*
 * Reads and writes the workstation's settings files and tells the staff when that fails. The
 * binary params file is a flat run of 32-bit little-endian integers built by PutInt and taken
 * apart by GetInt, with each patient line stored as a length and then its bytes. The text
 * GlobalParams file is parsed line by line into the shared PumpKind and SpeedFactorK.
 * ReadGlobalParams is meant to run before WriteGlobalParams: the reader fills GlobalParamsProblem,
 * which stops the writer, and GlobalParamsDamage, which only a successful write clears. The
 * patient-line helpers join the lines into one "\r\n" text for editing and split that text back
 * into lines.
 */
#include "workstation/settings_files.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "workstation/globals.h"

namespace {

// Appends the four bytes lowest first, whatever the host's byte order; going through uint32_t
// keeps the shifts of a negative value defined, so -1 becomes FF FF FF FF.
void PutInt(std::string& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Leaves `value` untouched when fewer than four bytes remain, so a short file keeps the caller's
// earlier value.
bool GetInt(FILE* file, int& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    // The top byte is widened to uint32_t before its shift, because a byte of 0x80 or more shifted
    // 24 places as an int would overflow.
    uint32_t v = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool WriteParamsBin(std::string_view path, const ParamsBinContent& content) {
    std::string bytes;
    PutInt(bytes, kParamsBinVersion);
    PutInt(bytes, content.spo2_visible);
    for (int visible : content.ecg_visible) PutInt(bytes, visible);
    PutInt(bytes, kPatientLineCount);
    for (const std::string& line : content.patient_lines) {
        // For example, a 30001-byte line is stored as length 0 with no bytes, so the reader, which
        // stops at any length over the limit, still reaches the lines after it.
        if (line.size() > static_cast<size_t>(kMaxParamsBinLineLength)) {
            PutInt(bytes, 0);
            continue;
        }
        PutInt(bytes, static_cast<int32_t>(line.size()));
        bytes += line;
    }
    return platform::ReplaceFile(path, bytes);
}

void ReadParamsBin(FILE* file, ParamsBinContent& content) {
    int version = 0;
    // Each field is stored as soon as it is read, so a file cut short after the SpO2 flag changes
    // only that flag.
    if (!GetInt(file, version) || version != kParamsBinVersion) return;
    if (!GetInt(file, content.spo2_visible)) return;
    for (int& visible : content.ecg_visible)
        if (!GetInt(file, visible)) return;
    int count = 0;
    if (!GetInt(file, count)) return;
    // A stored count above kPatientLineCount reads only the first ten lines, and a negative count
    // reads none.
    for (int j = 0; j < count && j < kPatientLineCount; ++j) {
        int length = 0;
        if (!GetInt(file, length) || length < 0 || length > kMaxParamsBinLineLength) return;
        std::string line(static_cast<size_t>(length), '\0');
        if (std::fread(line.data(), 1, line.size(), file) != line.size()) return;
        content.patient_lines[j] = line;
    }
}

std::string ReadParamsBin(std::string_view path, ParamsBinContent& content) {
    std::string problem;
    FILE* file = platform::OpenForReading(path, problem);
    if (!file) return problem;
    ReadParamsBin(file, content);
    // The read problem is taken before fclose, while the stream's error state still exists.
    problem = platform::ReadProblem(file);
    std::fclose(file);
    return problem;
}

int ParseGlobalParams(FILE* file, int& pump_kind, double& k) {
    std::string line;
    // A line longer than any value needs ends the reading: no number.
    auto next = [&]() -> int {
        switch (platform::ReadLine(file, line, kMaxGlobalParamsLineLength)) {
            case platform::LineRead::kLine: return kGlobalParamsRead;
            case platform::LineRead::kEnd: return kGlobalParamsLineMissing;
            case platform::LineRead::kTooLong: return kGlobalParamsNotANumber;
        }
        return kGlobalParamsNotANumber;
    };
    int version = 0;
    if (int result = next(); result != kGlobalParamsRead) return result;
    // sscanf takes the leading number, so a line "102 x" reads as version 102.
    if (std::sscanf(line.c_str(), "%d", &version) != 1) return kGlobalParamsNotANumber;
    if (version < 101 || version > 102) return kGlobalParamsBadVersion;
    bool kindRefused = false;
    // For example, "102\n2\n1.5\n" sets pump kind 2 and K 1.5, while "101\n1.5\n" has no kind line
    // and leaves the pump kind as it was.
    if (version >= 102) {
        int kind = 0;
        if (int result = next(); result != kGlobalParamsRead) return result;
        if (std::sscanf(line.c_str(), "%d", &kind) != 1) return kGlobalParamsNotANumber;
        // A kind the workstation does not know is not taken; K after it is.
        if (kind < 0 || kind > 2) kindRefused = true;
        else pump_kind = kind;
    }
    double factor = 0;
    if (int result = next(); result != kGlobalParamsRead) return result;
    // Zero, negative, infinite and NaN factors count as no number and leave k unchanged.
    if (std::sscanf(line.c_str(), "%lg", &factor) != 1 || !std::isfinite(factor) || factor <= 0)
        return kGlobalParamsNotANumber;
    k = factor;
    // The refusal is returned only here, so that a valid K after a refused kind is still stored.
    return kindRefused ? kGlobalParamsNotANumber : kGlobalParamsRead;
}

std::string GlobalParamsProblem;
std::string GlobalParamsDamage;

namespace {

std::string DamageText(int result) {
    // The array is indexed by PumpKind, so its three entries follow the kinds 0 to 2 that
    // ParseGlobalParams accepts; any other value is shown as its number.
    const char* kinds[] = {"команды вручную", "USB-CAN", "AITECS"};
    const char* why = result == kGlobalParamsLineMissing ? "файл обрывается раньше нужной строки"
                      : result == kGlobalParamsBadVersion ? "неизвестная версия файла"
                                                           : "в строке нет допустимого числа";
    char values[96];
    // The K shown is the value in effect after the read, which is the earlier one when the file's
    // K was refused.
    std::snprintf(values, sizeof values, "K = %lg", SpeedFactorK);
    const std::string kind = PumpKind >= 0 && PumpKind <= 2 ? kinds[PumpKind] : std::to_string(PumpKind);
    return std::string("файл повреждён: ") + why + "; действуют вид инфузоматов \"" + kind + "\" и " + values;
}

}  // namespace

int ReadGlobalParams() {
    // The path is rebuilt from DataRoot on each call, so a changed DataRoot is followed.
    GlobalParamsFile = DataRoot + "pars/GlobalParams.txt";
    GlobalParamsDamage.clear();
    FILE* file = platform::OpenForReading(GlobalParamsFile, GlobalParamsProblem);
    // When the file cannot be opened, GlobalParamsProblem holds what OpenForReading reported, the
    // values stay as they were, and the result is still kGlobalParamsRead.
    if (!file) return kGlobalParamsRead;
    int result = ParseGlobalParams(file, PumpKind, SpeedFactorK);
    GlobalParamsProblem = platform::ReadProblem(file);
    std::fclose(file);
    // Damage is described only for a file that read without an I/O problem; when there was a
    // problem, only the problem is kept, and it later blocks the writer.
    if (GlobalParamsProblem.empty() && result != kGlobalParamsRead) GlobalParamsDamage = DamageText(result);
    return result;
}

int WriteGlobalParams() {
    GlobalParamsFile = DataRoot + "pars/GlobalParams.txt";
    if (!GlobalParamsProblem.empty()) return 0;
    char text[128];
    std::snprintf(text, sizeof text, "%d\n%d\n%lg\n", kGlobalParamsVersion, PumpKind, SpeedFactorK);
    // Only a successful replace clears the damage note, so a damaged file stays reported until a
    // save works.
    if (platform::ReplaceFile(GlobalParamsFile, text)) GlobalParamsDamage.clear();
    else ReportSettingsFileNotSaved(GlobalParamsFile);
    return 0;
}

void ReportUnreadableSettingsFiles(const std::vector<SettingsFileProblem>& files) {
    if (files.empty()) return;
    std::string text = files.size() == 1 ? "Файл настроек есть, но прочитать его не удалось:\n"
                                         : "Файлы настроек есть, но прочитать их не удалось:\n";
    // Becomes true once any listed file is not replaced on save, which adds the clause that these
    // files will not be overwritten; each replacedOnSave file instead gets its own line below.
    bool kept = false;
    for (const SettingsFileProblem& file : files) {
        text += file.path + " (" + file.problem + ")\n";
        kept = kept || !file.replacedOnSave;
    }
    text += "Программа работает с настройками по умолчанию";
    if (kept) text += " и эти файлы не перезапишет";
    text += ".";
    for (const SettingsFileProblem& file : files)
        if (file.replacedOnSave)
            text += "\n" + file.path + " останется как есть, пока параметры не сохранят (Установки - Параметры, \"Выйти\").";
    platform::ConsoleWrite(text + "\n");
    platform::ShowMessageBoxWithoutWaiting(text, AppName);
}

void ReportParamsBinNotSaved(std::string_view path) {
    const std::string text = "Не удалось записать " + std::string(path) +
                             ": сведения о пациенте и вид кривых этого сеанса не сохранены.";
    platform::ConsoleWrite(text + "\n");
    platform::ShowMessageBox(text, AppName, platform::MB_OK);
}

void ReportSettingsFileNotSaved(std::string_view path) {
    const std::string text = "Не удалось записать " + std::string(path) +
                             ": изменённые настройки действуют только до закрытия программы.";
    platform::ConsoleWrite(text + "\n");
    platform::ShowMessageBox(text, AppName, platform::MB_OK);
}

int ClearLocalParFileAt(const std::string& data_root) {
    std::string path = data_root + "pars/LocalPar.txt";
    // Mode "w" truncates an existing file to zero length or creates it, and the file is closed
    // without being written to.
    FILE* file = platform::OpenFile(path, "w");
    if (!file) {
        platform::ShowMessageBox(path, "Can't open file", platform::MB_OK);
        // Both outcomes return 0, so a caller cannot tell them apart by the result.
        return 0;
    }
    std::fclose(file);
    return 0;
}

std::string JoinPatientLines(const std::string* lines, int count) {
    // Trailing empty lines are dropped and empty lines in between are kept: {"a", "", "b", "", ""}
    // gives "a\r\n\r\nb\r\n", and all empty lines or a count of 0 give "".
    int last = count;
    while (last > 0 && lines[last - 1].empty()) --last;
    std::string text;
    for (int i = 0; i < last; ++i) text += lines[i] + "\r\n";
    return text;
}

void SplitPatientText(const std::string& text, std::string* lines, int count) {
    size_t position = 0;
    // For example, "a\r\n\r\nb\r\n" split into four lines gives "a", "", "b", "", because after
    // "b" the position reaches the end of the text; a text without a final "\r\n" ends its last
    // piece at the end of the text.
    for (int i = 0; i < count; ++i) {
        if (position >= text.size()) {
            lines[i].clear();
            continue;
        }
        size_t found = text.find("\r\n", position);
        if (found == std::string::npos) found = text.size();
        lines[i] = text.substr(position, found - position);
        // When the last piece ran to the end of the text, found equals text.size(), so position
        // passes the end and every later line is cleared.
        position = found + 2;
    }
}
