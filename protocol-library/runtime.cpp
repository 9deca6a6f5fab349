// The protocol run-time that every protocol library carries: the host
// services handed over by number, the block table and block threads, the stop
// points, and the services that the generated blocks call.
#include "stdafx.h"
#define SET_FIRST
#include "TranslateQ.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/thread.h"
#include "protocol-library/block_table.h"
#include "protocol-library/host_services.h"

ThBlock ThBlocks[NThBlockMax];
std::atomic<int> NThBlock{0};
platform::Mutex ThBlockMutex;
std::atomic<int> BlockThreadsAlive{0};

namespace {

// Thrown at a stop point to end the calling block's thread; caught only by
// BlockThreadProc, so the block's code does not continue and every lock and
// object on the way is released.
struct BlockStopped {};

// A shown line that begins with this byte is drawn in red.
const char kRedLineMark[] = "\x01";

std::atomic<HANDLE> last_handle{0};

// The host's objects (stop flag, value-needed flags, vital values) are
// shared with host threads: the run-time reads and writes them atomically.
int LoadShared(int* object) { return std::atomic_ref<int>(*object).load(); }
float LoadShared(float* object) { return std::atomic_ref<float>(*object).load(); }
void StoreShared(int* object, int value) { std::atomic_ref<int>(*object).store(value); }

bool HostAsksStop() {
    int* flag = SetStopGlobal;
    return flag && LoadShared(flag) != 0;
}

bool AskedToStop(const ThBlock& record) { return record.stop.load() != 0 || HostAsksStop(); }

// Sets the host's stop flag and wakes every block asleep on it.
void AskEveryBlockToStop(int* flag) {
    StoreShared(flag, 1);
    platform::WakeFlagWaiters(flag);
}

void SleepMs(int64_t ms) { BrevixClock().Get().SleepMs(ms); }

// Sleeps `ms`, or less: until the host asks every block to stop.
void SleepMsOrStop(int64_t ms) {
    platform::Clock& clock = BrevixClock().Get();
    clock.SleepUntilMsOrFlag(clock.NowMs() + ms, SetStopGlobal);
}

void ShowError(const char* text) { platform::ShowMessageBox(text, {}, platform::MB_OK); }

// The caller's own record: started, with the caller's thread identifier.
// Reads only atomic fields, so it may run without the table's lock.
ThBlock* OwnRecord() {
    const long me = platform::CurrentThreadId();
    const int used = NThBlock.load();
    for (int i = 0; i < used; ++i) {
        ThBlock& record = ThBlocks[i];
        if (record.hStarted.load() != kFreeHandle && record.ThreadId.load() == me) return &record;
    }
    return nullptr;
}

// Ends the calling block: its record becomes free, the stop line goes to the
// staff while the table is still locked, then the thread unwinds.
[[noreturn]] void StopOwnBlock(ThBlock& record, platform::SingleLock& lock) {
    const CString name = record.name;
    record.stop = 1;
    record.hStarted = kFreeHandle;
    record.hThread = kFreeHandle;
    Output(CString("Остановлен блок '") + name + "'");
    lock.Unlock();
    throw BlockStopped{};
}

// Sleeps towards `until_ms` for at most a second, or less: until the host
// asks every block to stop. True while time is left. The host's flag is
// looked up again at each step, as a host may hand over another.
bool SleepStepTowards(platform::Clock& clock, int64_t until_ms) {
    const int64_t now = clock.NowMs();
    if (now >= until_ms) return false;
    clock.SleepUntilMsOrFlag(std::min(until_ms, now + 1000), SetStopGlobal);
    return clock.NowMs() < until_ms;
}

// Waits `seconds`; false as soon as the block is asked to stop.
bool WaitSeconds(int seconds, const ThBlock& record) {
    platform::Clock& clock = BrevixClock().Get();
    const int64_t until = clock.NowMs() + static_cast<int64_t>(seconds) * 1000;
    for (bool left = seconds > 0; left;) {
        left = SleepStepTowards(clock, until);
        if (AskedToStop(record)) return false;
    }
    return true;
}

void FreeRecord(ThBlock& record) {
    platform::SingleLock lock(ThBlockMutex);
    lock.Lock(kThBlockLockMs);
    record.Clear();
}

// What an exception says about itself.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "исключение неизвестного типа";
    }
}

// A block's code has thrown: the run ends as a stop ends it (the stop flag
// asks every block to end), the staff see one red line, and the block's
// record becomes free.
void EndRunAfterError(ThBlock& record, const std::exception_ptr& error) {
    if (int* flag = SetStopGlobal) AskEveryBlockToStop(flag);
    try {
        const std::string line = std::string(kRedLineMark) + "Алгоритм остановлен из-за ошибки в блоке '" +
                                 record.name.GetString() + "': " + ErrorText(error);
        if (AddShowStr) AddShowStr(line.c_str());
    } catch (...) {
        // Not even the line could be made; the run still ends.
    }
    FreeRecord(record);
}

// A number of an order as the staff read it.
std::string OrderNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string PumpOfOrder(int pump) { return ", инфузомат №" + std::to_string(pump); }

std::string UnitOfOrder(UNIT_TYPE unit) { return unit == UnitMl ? "мл" : "мг"; }

// An infusion order whose service the host does not supply is not carried
// out: the staff see it as a red line, its own text where it has one, so
// that nobody believes a pump was started or stopped.
int TellOrderNotCarriedOut(const char* own_text, const std::string& order) {
    try {
        const std::string told = own_text && *own_text ? std::string(own_text) : order;
        const std::string line =
            std::string(kRedLineMark) + "Программа не выполнила назначение, инфузоматами она не управляет: " + told;
        if (AddShowStr) AddShowStr(line.c_str());
    } catch (...) {
        // The order stays not carried out; the call still returns -1.
    }
    return -1;
}

// Frees a taken record whose thread was never started, should the activating
// block be stopped before it starts one.
class UnstartedRecord {
public:
    explicit UnstartedRecord(ThBlock& record) : record_(&record) {}
    ~UnstartedRecord() {
        if (record_) FreeRecord(*record_);
    }
    void Started() { record_ = nullptr; }

private:
    ThBlock* record_;
};

}  // namespace

platform::ClockHook& BrevixClock() {
    static platform::ClockHook hook;
    return hook;
}

// Test hosts put the run-time of a loaded library on their own clock.
extern "C" void BrevixSetClock(platform::Clock* clock) { BrevixClock().Set(clock); }

// Hosts wait for this to be 0 before they let the library go.
extern "C" int BrevixBlockThreadsAlive() { return BlockThreadsAlive.load(); }

// Hosts name the blocks that have not ended, say after a stop: the names of
// the taken records, each followed by '\n', as far as they fit in `size`
// bytes with the closing zero. The number of such blocks; -1 when the table
// could not be locked.
extern "C" int BrevixRunningBlockNames(char* names, int size) {
    platform::SingleLock lock(ThBlockMutex);
    if (!lock.Lock(kThBlockLockMs)) return -1;
    std::string text;
    int count = 0;
    const int used = NThBlock.load();
    for (int i = 0; i < used; ++i) {
        if (ThBlocks[i].hThread.load() == kFreeHandle) continue;
        ++count;
        text += ThBlocks[i].name.GetString();
        text += '\n';
    }
    if (names && size > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        text.copy(names, n);
        names[n] = '\0';
    }
    return count;
}

extern "C" long long BrevixWallTime() { return static_cast<long long>(BrevixClock().Get().WallNow()); }

// ---------------------------------------------------------------------------
// Host services

// The generated header's kinds are the numbers hosts use.
static_assert(CHSS == nuvor::value_kind::kCHSS && CHDD == nuvor::value_kind::kCHDD && AD == nuvor::value_kind::kAD &&
              SPO2 == nuvor::value_kind::kSPO2 && DIUREZ == nuvor::value_kind::kDIUREZ &&
              TEMP == nuvor::value_kind::kTEMP);

extern "C" int SetAddData(int number, void* pointer, int /*unused*/) {
    namespace service = nuvor::service;
    switch (number) {
    case service::kAddShowStr: AddShowStr = reinterpret_cast<void (*)(const char*)>(pointer); break;
    case service::kInputValue: InputValue = reinterpret_cast<decltype(InputValue)>(pointer); break;
    case service::kFSelect: FSelect = reinterpret_cast<decltype(FSelect)>(pointer); break;
    case service::kFDoctorCall: FDoctorCall = reinterpret_cast<decltype(FDoctorCall)>(pointer); break;
    case service::kSetStopGlobal: SetStopGlobal = static_cast<int*>(pointer); break;
    case service::kVCHSS: vCHSS_ = static_cast<float*>(pointer); break;
    case service::kVCHDD: vCHDD_ = static_cast<float*>(pointer); break;
    case service::kVSAD: vSAD_ = static_cast<float*>(pointer); break;
    case service::kVDAD: vDAD_ = static_cast<float*>(pointer); break;
    case service::kVSpO2: vSpO2_ = static_cast<float*>(pointer); break;
    case service::kVTemp: vTemp_ = static_cast<float*>(pointer); break;
    case service::kSetNeedHandsValues: SetNeedHandsValues = static_cast<int*>(pointer); break;
    case service::kFSetInjectionQuick: FSetInjectionQuick = reinterpret_cast<decltype(FSetInjectionQuick)>(pointer); break;
    case service::kFSetInjection: FSetInjection = reinterpret_cast<decltype(FSetInjection)>(pointer); break;
    case service::kFSetInjectionVelocity: FSetInjectionVelocity = reinterpret_cast<decltype(FSetInjectionVelocity)>(pointer); break;
    case service::kVAD: vAD_ = static_cast<float*>(pointer); break;
    case service::kFSetInjectionStop: FSetInjectionStop = reinterpret_cast<decltype(FSetInjectionStop)>(pointer); break;
    case service::kTimeCountStart: TimeCountStart = reinterpret_cast<int (*)()>(pointer); break;
    case service::kTimeCountSec: TimeCountSec = reinterpret_cast<int (*)()>(pointer); break;
    case service::kTimeCountMin: TimeCountMin = reinterpret_cast<int (*)()>(pointer); break;
    case service::kTimeCountH: TimeCountH = reinterpret_cast<int (*)()>(pointer); break;
    case service::kTimeCountTotalSec: TimeCountTotalSec = reinterpret_cast<int (*)()>(pointer); break;
    default: break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Block table and block threads

void ThBlock::Clear() {
    hStarted = kFreeHandle;
    active = 0;
    stop = 0;
    obrabotka = nullptr;
    ThreadId = 0;
    hThread = kFreeHandle;
}

void CheckBlockStop() {
    platform::SingleLock lock(ThBlockMutex);
    if (!lock.Lock(kThBlockLockMs)) {
        ShowError("(183336)Can't lock ");
        return;
    }
    ThBlock* own = OwnRecord();
    if (own && AskedToStop(*own)) StopOwnBlock(*own, lock);
}

void BlockThreadProc(ThBlock* record, int first_wait_s) {
    record->ThreadId = platform::CurrentThreadId();
    record->hStarted = record->hThread.load();
    try {
        bool run = WaitSeconds(first_wait_s, *record);
        while (run) {
            if (AskedToStop(*record)) break;
            record->obrabotka();
            if (AskedToStop(*record)) break;
            run = WaitSeconds(record->CallPreiodSec, *record);
        }
        FreeRecord(*record);
    } catch (const BlockStopped&) {
        // The stop point has freed the record; it may be taken again already.
    } catch (...) {
        // Whatever the block's code throws ends this run, not the host.
        EndRunAfterError(*record, std::current_exception());
    }
    --BlockThreadsAlive;
}

int ActivateBlock(int (*obrabotka)(), int CallPreiodSec, const char* sName, int DtFirstWait) {
    ThBlock* record = nullptr;
    {
        platform::SingleLock lock(ThBlockMutex);
        if (!lock.Lock(kThBlockLockMs)) {
            ShowError("(183334)Can't lock ");
            return -1;
        }
        const int used = NThBlock.load();
        if (used >= NThBlockMax) {
            lock.Unlock();
            ShowError("(20031308) NThBlock>=NThBlockMax");
            return -1;
        }
        for (int i = 0; i < used && !record; ++i)
            if (ThBlocks[i].hThread.load() == kFreeHandle) record = &ThBlocks[i];
        if (!record) {
            record = &ThBlocks[used];
            NThBlock = used + 1;
        }
        record->Clear();
        record->active = 1;
        record->stop = 0;
        record->obrabotka = obrabotka;
        record->CallPreiodSec = CallPreiodSec;
        record->name = sName;
        record->hThread = ++last_handle;  // taken: no other activation chooses it
    }

    UnstartedRecord unstarted(*record);
    CheckBlockStop();
    ++BlockThreadsAlive;
    try {
        std::thread(BlockThreadProc, record, DtFirstWait).detach();
    } catch (const std::system_error&) {
        --BlockThreadsAlive;
        return -1;  // the record is freed on the way out
    }
    unstarted.Started();
    Output(CString("Активирован блок '") + sName + "'");
    return 0;
}

int StopBlock(void) {
    platform::SingleLock lock(ThBlockMutex);
    if (!lock.Lock(kThBlockLockMs)) {
        ShowError("(183335)Can't lock ");
        return 0;
    }
    if (ThBlock* own = OwnRecord()) StopOwnBlock(*own, lock);
    lock.Unlock();
    ShowError("(20031351)Can't find thread to stop ");
    return 0;
}

int TotalStop(void) {
    if (int* flag = SetStopGlobal) AskEveryBlockToStop(flag);
    Output("Завершение работы всех блоков");
    return 0;
}

int WaitThreadsEnd() {
    bool running;
    do {
        running = false;
        const int used = NThBlock.load();
        for (int i = 0; i < used && !running; ++i) running = ThBlocks[i].Running();
        SleepMs(100);
    } while (running);
    Output("Все блоки завершили работу");
    return 0;
}

// ---------------------------------------------------------------------------
// Services for blocks

int Output(const char* str) {
    CheckBlockStop();
    if (AddShowStr) AddShowStr(str);
    CheckBlockStop();
    return 0;
}

int CallDoctor(const char* str, int WaitTime) {
    if (!FDoctorCall) return -1;
    CString header;
    if (ThBlock* own = OwnRecord()) header.Format("Вызов врача из блока '%s'!!!", own->name.GetString());
    else header = "Вызов врача!!!";
    CheckBlockStop();
    const int result = FDoctorCall(WaitTime, str, header);
    CheckBlockStop();
    return result;
}

int SleepBeforeOK(const char* str, int dt) {
    if (!FDoctorCall) return -1;
    ThBlock* own = OwnRecord();
    if (!own) return -1;
    CString header;
    header.Format("Ожидание врача из блока '%s'!!!", own->name.GetString());
    CheckBlockStop();
    const int result = FDoctorCall(dt, str, header);
    CheckBlockStop();
    return result;
}

double vvod(CString text, double MinValue, double MaxValue) {
    return InputValue ? InputValue(text, MinValue, MaxValue) : 0;
}

double vybor(CString text, CString s1, double v1, CString s2, double v2, CString s3, double v3,
             CString s4, double v4, CString s5, double v5, CString s6, double v6, CString s7,
             double v7, CString s8, double v8, CString s9, double v9, CString s10, double v10,
             CString s11, double v11) {
    if (!FSelect) return 0;
    return FSelect(text, s1, v1, s2, v2, s3, v3, s4, v4, s5, v5, s6, v6, s7, v7, s8, v8, s9, v9,
                   s10, v10, s11, v11);
}

double muljltivybor(CString text, CString s1, double* v1, CString s2, double* v2, CString s3,
                    double* v3, CString s4, double* v4, CString s5, double* v5, CString s6,
                    double* v6, CString s7, double* v7, CString s8, double* v8, CString s9,
                    double* v9, CString s10, double* v10, CString s11, double* v11) {
    if (!FMultiSelect) return 0;
    return FMultiSelect(text, s1, v1, s2, v2, s3, v3, s4, v4, s5, v5, s6, v6, s7, v7, s8, v8, s9,
                        v9, s10, v10, s11, v11);
}

int SetInterval(INT_TYPE type, int /*Interval*/) {
    if (SetNeedHandsValues && type >= 1 && type <= 6) StoreShared(&SetNeedHandsValues[type], 1);
    float* value = nullptr;
    switch (type) {
    case CHSS: value = vCHSS_; break;
    case CHDD: value = vCHDD_; break;
    case AD: value = vSAD_; break;
    case SPO2: value = vSpO2_; break;
    case TEMP: value = vTemp_; break;
    default: return -1;
    }
    if (!value) return -1;
    while (LoadShared(value) < 0 && !HostAsksStop()) SleepMsOrStop(200);
    return 0;
}

// Sleeps until Interval seconds have passed on the clock, and ends the sleep
// as soon as the host asks every block to stop: the block then ends at its
// next stop point instead of after the whole sleep, which may be hours,
// while no new run can start.
int FSleep(int Interval) {
    platform::Clock& clock = BrevixClock().Get();
    const int64_t until = clock.NowMs() + static_cast<int64_t>(Interval) * 1000;
    while (!HostAsksStop() && SleepStepTowards(clock, until)) {
    }
    return 0;
}

int SetDiurez(int /*Interval*/) { return 0; }

int SetInjectionQuick(const char* OutputText, int InusomatNum, DRUG_TYPE DrugType,
                      const char* DrugName, double Value, INJ_TYPE InjectionType,
                      UNIT_TYPE UnitType) {
    if (!FSetInjectionQuick) {
        const char* route = InjectionType == cVM ? " в/м" : " в/в";
        return TellOrderNotCarriedOut(OutputText, std::string(DrugName ? DrugName : "") + " " + OrderNumber(Value) +
                                                      " " + UnitOfOrder(UnitType) + route + PumpOfOrder(InusomatNum));
    }
    return FSetInjectionQuick(OutputText, InusomatNum, DrugType, DrugName, Value, InjectionType,
                              UnitType);
}

int SetInjection(const char* OutputText, int SetWait, int InusomatNum, DRUG_TYPE DrugType,
                 const char* DrugName, double Value, UNIT_TYPE UnitType, int T, double Value2,
                 UNIT_TYPE UnitType2, int T2, double Value3, UNIT_TYPE UnitType3, int T3,
                 double Value4, UNIT_TYPE UnitType4, int T4, double Value5, UNIT_TYPE UnitType5,
                 int T5) {
    if (!FSetInjection) {
        std::string order = std::string(DrugName ? DrugName : "") + ", скорость " + OrderNumber(Value) + " (" +
                            UnitOfOrder(UnitType) + ")";
        if (T > 0) order += " в течение " + std::to_string(T) + " сек";
        const struct {
            double value;
            UNIT_TYPE unit;
            int t;
        } stages[] = {{Value2, UnitType2, T2}, {Value3, UnitType3, T3}, {Value4, UnitType4, T4}, {Value5, UnitType5, T5}};
        for (const auto& stage : stages) {
            if (stage.value == 0 && stage.t == 0) continue;
            order += ", затем " + OrderNumber(stage.value) + " (" + UnitOfOrder(stage.unit) + ")";
            if (stage.t > 0) order += " в течение " + std::to_string(stage.t) + " сек";
        }
        return TellOrderNotCarriedOut(OutputText, order + PumpOfOrder(InusomatNum));
    }
    FSetInjection(OutputText, SetWait, InusomatNum, DrugType, DrugName, Value, UnitType, T, Value2,
                  UnitType2, T2, Value3, UnitType3, T3, Value4, UnitType4, T4, Value5, UnitType5,
                  T5);
    return 0;
}

int SetInjectionVelocity(int InusomatNum, DRUG_TYPE DrugType, const char* DrugName, double Value,
                         UNIT_TYPE UnitType) {
    if (!FSetInjectionVelocity) {
        return TellOrderNotCarriedOut(nullptr, "изменить скорость: " + std::string(DrugName ? DrugName : "") + ", " +
                                                   OrderNumber(Value) + " (" + UnitOfOrder(UnitType) + ")" +
                                                   PumpOfOrder(InusomatNum));
    }
    FSetInjectionVelocity(InusomatNum, DrugType, DrugName, Value, UnitType);
    return 0;
}

int SetInjectionStop(int InusomatNum) {
    if (!FSetInjectionStop) return TellOrderNotCarriedOut(nullptr, "закончить введение" + PumpOfOrder(InusomatNum));
    return FSetInjectionStop(InusomatNum);
}

int ArrayIndex(double index, int size, const char* array, const char* line) {
    // A whole part from 0 to size - 1; NaN fails both tests.
    if (index > -1 && index < size) return static_cast<int>(index);
    char number[64];
    std::snprintf(number, sizeof number, "%g", index);
    throw std::out_of_range(std::string("индекс ") + number + " вне массива <" + array + "> из " + std::to_string(size) +
                            " элементов (" + line + ")");
}

// ---------------------------------------------------------------------------
// The library's application object, started once the library is loaded.

class CBrevixApp : public CWinApp {
public:
    CBrevixApp() : CWinApp(NULL) {}
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        return TRUE;
    }
};

CBrevixApp theApp;
[[maybe_unused]] const BOOL theAppStarted = theApp.InitInstance();
