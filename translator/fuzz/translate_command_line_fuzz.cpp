// Arbitrary bytes as translate_protocol's command line: the arguments are the
// pieces between NUL bytes, in a folder of the target's own that holds a
// protocol text, p.txt, and a folder out/. The tool must end with its exit
// code: 2 and the usage for anything but two arguments; 0 only with the
// code file and its header written; 1 with the reason on the error stream.
// Names that lead out of the folder (from the root, or through "..") are
// left out, so that the tool writes nowhere else.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"
#include "translator/translate_command_line.h"

namespace {

namespace fs = std::filesystem;

const char kProtocol[] =
    "// проба\n"
    "переменные доза = 1.5\n"
    "блок вход ( интервал = 1 мин )\n"
    "если спо2 < 90 то\n"
    "доза = ввод(\"Доза\", 0, 10)\n"
    "конец_если\n"
    "вывод(\"готово\")\n"
    "конец_блока\n";

// The file-system name the tool opens for `arg` stays in the folder.
bool StaysInside(const std::string& arg) {
    const std::string path = platform::ToFsPath(platform::Utf8ToCp1251(arg));
    if (path.empty() || path[0] == '/') return path.empty();
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::test::TempFolder* folder = [] {
        auto* made = new platform::test::TempFolder("kavrel-translate-command-line");
        if (!made->Ok()) std::abort();
        made->UseAsDataRoot();
        made->Enter();
        return made;
    }();
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();
    for (const std::string& arg : args)
        if (!StaysInside(arg)) return 0;

    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder->Path())) fs::remove_all(entry.path(), ignored);
    fs::create_directory("out");
    if (!platform::test::WriteBytes("p.txt", kProtocol)) std::abort();

    std::string errors;
    const int code = translator::RunTranslateCommandLine("translate_protocol", args, errors);
    switch (code) {
        case translator::kCommandUsage:
            if (args.size() == 2 || errors.rfind("usage: translate_protocol ", 0) != 0) std::abort();
            break;
        case translator::kCommandTranslated: {
            if (args.size() != 2 || !errors.empty()) std::abort();
            const std::string out = platform::ToFsPath(platform::Utf8ToCp1251(args[1]));
            if (!IsFile(out) || !IsFile(platform::ToFsPath(platform::FolderOfPath(platform::Utf8ToCp1251(args[1])) + "TranslateQ.h")))
                std::abort();
            break;
        }
        case translator::kCommandFailed:
            if (args.size() != 2 || errors.find(": translation failed with code -") == std::string::npos) std::abort();
            break;
        default: std::abort();
    }
    return 0;
}
