// Faults of the workstation's surroundings, told when they are met: a
// damaged GlobalParams.txt, settings folders that cannot be written, a
// second workstation on the same data root, a monitor port held by another
// program.
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/qt/gui_thread.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "tools/monitor_simulator.h"
#include "workstation/display/data_type_display.h"
#include "workstation/links/monitor_link.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/settings_files.h"
#include "workstation/shown/tests/shown_lines.h"
#include "workstation/vitals/monitor_data_sinks.h"

namespace {

namespace fs = std::filesystem;
using StartFaults = WindowFixture;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A damaged GlobalParams.txt is told once, in the box and on the console,
// with the pump kind and K the program now runs on; the file stays as it
// is until the staff save the parameters, which replace it.
TEST_F(StartFaults, DamagedGlobalParamsIsToldAndKeptUntilTheStaffSave) {
    struct Damage {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Damage damages[] = {
        {"garbage", std::string("\x7f\x45LF\x02\x01\n\x00\x00\n", 10), "в строке нет допустимого числа"},
        {"empty", "", "файл обрывается раньше нужной строки"},
        {"cut after the pump kind", "102\n1\n", "файл обрывается раньше нужной строки"},
        {"cut after the version", "102\n", "файл обрывается раньше нужной строки"},
        {"a pump kind the workstation does not know", "102\n7\n3600\n", "в строке нет допустимого числа"},
        {"unknown version", "205\n1\n1800\n", "неизвестная версия файла"},
    };
    const std::string path = Path("pars/GlobalParams.txt");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Spit(path, damage.bytes);
        PumpKind = 0;
        SpeedFactorK = 3600;
        boxes_.clear();
        testing::internal::CaptureStderr();
        {
            CKavrelDlg dlg;
            dlg.OnInitDialog();
            const std::string console = testing::internal::GetCapturedStderr();
            ASSERT_EQ(boxes_.size(), 1u);
            const std::string& told = boxes_[0].text;
            EXPECT_NE(told.find(DataRoot + "pars/GlobalParams.txt (файл повреждён: " + damage.why), std::string::npos)
                << told;
            char values[64];
            std::snprintf(values, sizeof values, "K = %lg", SpeedFactorK);
            EXPECT_NE(told.find(values), std::string::npos) << told;
            EXPECT_NE(told.find("останется как есть, пока параметры не сохранят"), std::string::npos) << told;
            EXPECT_NE(console.find(platform::Cp1251ToUtf8("файл повреждён")), std::string::npos) << console;
            dlg.OnBnClickedCancel();
        }
        EXPECT_EQ(Slurp(path), damage.bytes) << "kept as it was";
        EXPECT_EQ(boxes_.size(), 1u) << "told once";

        // The staff save the parameters: the file is written whole again.
        PumpKind = 2;
        SpeedFactorK = 1800;
        EXPECT_EQ(WriteGlobalParams(), 0);
        EXPECT_EQ(Slurp(path), "102\n2\n1800\n");
        EXPECT_TRUE(GlobalParamsDamage.empty());
    }
}

// Folders where the settings cannot be written are told once at start, and
// every write that fails later is told when it fails: the display settings,
// GlobalParams.txt, params.bin at close.
TEST_F(StartFaults, SettingsFoldersThatCannotBeWrittenAreToldAtStartAndAtEveryFailedWrite) {
    struct Kind {
        const char* name;
        const char* why;
        bool (*make)(const std::string& current, const std::string& pars);
    };
    const Kind kinds[] = {
        {"read-only", "нет прав на запись",
         [](const std::string& current, const std::string& pars) {
             fs::permissions(pars, fs::perms::owner_read | fs::perms::owner_exec);
             fs::permissions(current, fs::perms::owner_read | fs::perms::owner_exec);
             // The superuser writes whatever the permissions say.
             return platform::FolderWriteProblem(current + "/").empty() == false;
         }},
        {"removed", "папки нет",
         [](const std::string& current, const std::string& pars) {
             fs::remove_all(pars);
             fs::remove_all(current);
             return true;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string root = Path(std::string(kind.name) + "-root");
        const std::string current = Path(std::string(kind.name) + "-current");
        fs::create_directories(root + "/pars");
        fs::create_directories(current);
        Spit(root + "/pars/GlobalParams.txt", "102\n1\n1800\n");
        Spit(current + "/FontSpO2.bin", "");
        DataRoot = root + "/";
        ASSERT_EQ(::chdir(current.c_str()), 0);
        const bool made = kind.make(current, root + "/pars");
        boxes_.clear();
        if (made) {
            CKavrelDlg dlg;
            dlg.OnInitDialog();
            ASSERT_EQ(boxes_.size(), 1u);
            const std::string& told = boxes_[0].text;
            EXPECT_NE(told.find(DataRoot + "pars/ (" + kind.why + ")"), std::string::npos) << told;
            EXPECT_NE(told.find("./ (" + std::string(kind.why) + ")"), std::string::npos) << told;
            EXPECT_NE(told.find("не сохранятся"), std::string::npos) << told;

            SpO2Display.bounds[0] = 85;
            SpO2Display.Save();
            ASSERT_EQ(boxes_.size(), 2u);
            EXPECT_EQ(boxes_[1].text, "Не удалось записать FontSpO2.bin: изменённые настройки действуют только до "
                                      "закрытия программы.");
            EXPECT_EQ(WriteGlobalParams(), 0);
            ASSERT_EQ(boxes_.size(), 3u);
            EXPECT_EQ(boxes_[2].text, "Не удалось записать " + DataRoot +
                                          "pars/GlobalParams.txt: изменённые настройки действуют только до "
                                          "закрытия программы.");
            dlg.PatientInfoLines[0] = "Иванов";
            dlg.OnBnClickedCancel();
            ASSERT_GE(boxes_.size(), 4u);
            EXPECT_NE(boxes_[3].text.find("Не удалось записать ./params.bin"), std::string::npos);
            EXPECT_EQ(std::count_if(boxes_.begin(), boxes_.end(),
                                    [](const RecordedBox& box) { return box.text.find("не сохранятся") != std::string::npos; }),
                      1)
                << "the folders are told once";
        }
        folder_->Enter();
        if (fs::exists(current)) fs::permissions(current, fs::perms::owner_all);
        if (fs::exists(root + "/pars")) fs::permissions(root + "/pars", fs::perms::owner_all);
    }
}

// Another program (a second workstation) holding the data root is told at
// start; this program holding it itself (a second window of one process)
// is not.
TEST_F(StartFaults, ASecondWorkstationOnTheDataRootIsToldAtStart) {
    const std::string root = Path("shared-root");
    fs::create_directories(root + "/pars");
    DataRoot = root + "/";
    platform::ChildProcess other;
    ASSERT_TRUE(other.Start("flock", {"-o", root, "sleep", "60"}));
    auto held = [&] { return platform::RunProgram("flock", {"-n", root, "true"}) == 1; };
    for (int i = 0; i < 200 && !held(); ++i) platform::ProcessEventsUntil([] { return false; }, 20);
    ASSERT_TRUE(held());
    {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, "В папке данных " + DataRoot +
                                      " уже работает другая программа Kavrel: обе пишут одни и те же файлы "
                                      "настроек. Закройте одну из них.");
        dlg.OnBnClickedCancel();
    }
    other.Stop();

    // Once the other has gone, this program takes the root and keeps it.
    boxes_.clear();
    for (int i = 0; i < 2; ++i) {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        dlg.OnBnClickedCancel();
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
    EXPECT_TRUE(held());
}

// The seconds the sinks count silence in, moved by the test.
class TestSeconds : public platform::Clock {
public:
    int64_t NowMs() override { return ms_.load(); }
    std::time_t WallNow() override { return std::time(nullptr); }
    void SleepMs(int64_t) override {}
    void Advance(int seconds) { ms_ += seconds * 1000; }

private:
    std::atomic<int64_t> ms_{1000000};
};

// The monitor's line held by another program (a second workstation) is told
// as that, naming the port, where the link would say only that the monitor
// does not answer; a port this program holds itself is no such case.
TEST_F(StartFaults, AMonitorPortHeldByAnotherProgramIsNamed) {
    for (int n = 1; n <= 99; ++n) ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), Path("absent").c_str(), 1);
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    ::setenv("KAVREL_COM3", monitor.PortPath().c_str(), 1);
    struct Holder {
        const char* name;
        bool elsewhere;
        std::string told;
    };
    const Holder holders[] = {
        {"another program", true, "\x01Монитор не отвечает: порт COM3 занят другой программой"},
        {"this program", false, std::string("\x01") + MonitorDataSinks::kMonitorSilentLine},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        platform::ChildProcess other;
        platform::SerialPort own;
        if (holder.elsewhere) {
            ASSERT_TRUE(other.Start("flock", {"-o", monitor.PortPath(), "sleep", "60"}));
            auto held = [&] { return platform::RunProgram("flock", {"-n", monitor.PortPath(), "true"}) == 1; };
            for (int i = 0; i < 200 && !held(); ++i) platform::ProcessEventsUntil([] { return false; }, 20);
            ASSERT_TRUE(held());
        } else {
            own.Assign(platform::OpenSerialDevice(monitor.PortPath()));
            ASSERT_TRUE(own.IsOpen());
        }
        CleanShowStr();
        TestSeconds seconds;
        {
            CKavrelDlg dlg;
            dlg.OnInitDialog();
            dlg.Panels().Sinks().Clock().Set(&seconds);
            ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
            // The first search over every port has ended.
            ASSERT_TRUE(platform::ProcessEventsUntil(
                [&] { return MonitorPortsHeldElsewhere().size() == (holder.elsewhere ? 1u : 0u) && MonitorThread.Running(); },
                5000));
            platform::ProcessEventsUntil([] { return false; }, 300);
            seconds.Advance(11);
            dlg.OnExpiryTick();
            const std::vector<std::string> lines = ShownLines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), holder.told), 1) << (lines.empty() ? "" : lines.back());
            dlg.OnCommand(ID_MONITOR_LINK);
        }
        StopMonitorLink(10000);
    }
}

}  // namespace
