#include "workstation/main_window/kavrel_dlg.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/main_window/about_dlg.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/display/data_type_display.h"
#include "workstation/globals.h"
#include "workstation/host/protocol_host.h"
#include "workstation/links/infusomat.h"
#include "workstation/links/monitor_link.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/settings_files.h"
#include "workstation/start_checks.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/set_value_by_hands_dlg.h"
#include "workstation/vitals/vital_values.h"

namespace {

constexpr int kExpiryTickMs = 1000;

// The client area of the main window: it paints through the window's back
// buffer without erasing and hands the mouse and size changes to the window.
class KavrelClientArea : public QWidget {
public:
    explicit KavrelClientArea(CKavrelDlg* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("ClientArea"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        window_->OnPaint(painter, event->region());
    }
    void resizeEvent(QResizeEvent* event) override {
        window_->OnSize(event->size().width(), event->size().height());
    }
    void mouseMoveEvent(QMouseEvent*) override { window_->OnMouseMove(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) window_->OnLButtonDown(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) window_->OnLButtonUp(event->position().toPoint());
    }

private:
    CKavrelDlg* window_;
};

// The window icon: a red cross on white.
QIcon KavrelIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.fillRect(12, 4, 8, 24, QColor(200, 0, 0));
    painter.fillRect(4, 12, 24, 8, QColor(200, 0, 0));
    return QIcon(pixmap);
}

// A monitor not found because another program holds its port is told as that.
std::string MonitorSilenceLine() {
    const std::vector<int> held = MonitorPortsHeldElsewhere();
    if (held.empty()) return MonitorDataSinks::kMonitorSilentLine;
    std::string ports;
    for (int port : held) ports += (ports.empty() ? "COM" : ", COM") + std::to_string(port);
    return "Монитор не отвечает: " + std::string(held.size() == 1 ? "порт " : "порты ") + ports +
           (held.size() == 1 ? " занят другой программой" : " заняты другими программами");
}

QPushButton* HiddenButton(QWidget* parent, const char* text, int id) {
    auto* button = new QPushButton(platform::ToQString(text), parent);
    button->setObjectName(QString::number(id));
    button->hide();
    return button;
}

}  // namespace

CKavrelDlg::CKavrelDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    // Expert mode starts as the command line asked.
    expert_mode_ = CommandLineExpertFlag;
    icon_ = KavrelIcon();
    setWindowTitle(platform::ToQString("Комплекс поддержания жизнедеятельности"));

    menu_bar_ = new QMenuBar(this);
    client_area_ = new KavrelClientArea(this);
    panels_ = std::make_unique<KavrelPanels>(client_area_);
    pumps_ = std::make_unique<MainWindowPumps>(this, client_area_, panels_->Host(), InfusData,
                                               [this] { return expert_mode_ != 0; });
    SetPumpWindow(pumps_.get());
    pumps_->onLinkLost = [this](int link) { OnPumpLinkLost(link); };
    // The command link's start and stop commands come to the window's own
    // handlers, on the monitor link's thread.
    panels_->Sinks().SetCuffCommands([this] { OnStartPressure(); }, [this] { OnStopPressure(); });
    panels_->Host().SetPartRepaint([this](unsigned parts) { InvalidateParts(parts); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu_bar_);
    layout->addWidget(client_area_);

    // The template's controls are all hidden: OK and Cancel, and three
    // buttons that only mark regions for the layout.
    QPushButton* ok = HiddenButton(client_area_, "ОК", 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    QPushButton* cancel = HiddenButton(client_area_, "Отмена", 2);
    connect(cancel, &QPushButton::clicked, this, [this] { OnBnClickedCancel(); });
    const QFont& font = this->font();
    HiddenButton(client_area_, "Btn_InfusRegion", 142)->setGeometry(platform::DialogRectToPixels(font, 1, 1, 149, 76));
    HiddenButton(client_area_, "Btn_InfoRgn", 145)->setGeometry(platform::DialogRectToPixels(font, 1, 1, 393, 40));
    HiddenButton(client_area_, "Btn_CurveRgn", 143)->setGeometry(platform::DialogRectToPixels(font, 400, 1, 286, 103));

    BuildMenu();
    BuildCommandTable();
    QSize client = platform::DialogUnitsToPixels(font, 689, 338);
    resize(client.width(), client.height() + menu_bar_->sizeHint().height());

    MainDlg.store(this);
}

CKavrelDlg::~CKavrelDlg() {
    // Other threads find the window gone before any of it is destroyed.
    MainDlg.store(nullptr);
    ClearLocalParFile();
    ClosePumpLink();
}

int CKavrelDlg::DoModal() {
    if (!init_done_) OnInitDialog();
    // The template's size where the screen has room for it.
    platform::FitOnScreen(*this);
    // A normal top-level window, not an application-modal one: the
    // protocol's dialogs and boxes beside it take input too.
    return platform::RunMainWindow(*this);
}

bool CKavrelDlg::OnInitDialog() {
    // The about box sits where the system menu would hold it: in the
    // window's context menu.
    about_item_ = new QAction(platform::ToQString("&О проекте Kavrel..."), this);
    connect(about_item_, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

    setWindowIcon(icon_);
    BuildAccelerators();

    RemoveStaleTemporaries();

    // The display records start from the desktop's message font (labels)
    // and it at double height (values), then take their Font*.bin files.
    message_font_ = platform::SystemMessageFont();

    client_rect_ = client_area_->rect();
    ApplyClientSize(client_rect_.width(), client_rect_.height(), client_rect_);

    InitDisplayRecords(message_font_);
    // The panels were made with the window; their scale is the one the
    // records have now, after their settings files.
    panels_->TakeScalesFromDisplays();

    // The SpO2 wave and ECG leads 1 and 2 are shown until ./params.bin says
    // otherwise; the trends start hidden.
    spo2_curve_visible = 1;
    ecg_visible.fill(0);
    ecg_visible[0] = ecg_visible[1] = 1;
    trend_visible.fill(0);

    LoadParams();
    InitProtocolHost();
    expiry_timer_ = new QTimer(this);
    connect(expiry_timer_, &QTimer::timeout, this, [this] { OnExpiryTick(); });
    expiry_timer_->start(kExpiryTickMs);
    MenuItem(ID_STOP_PROTOCOL)->setEnabled(false);
    MonitorDisconnect();
    ReadGlobalParams();
    ReportUnreadableSettings();
    ReportStartSurroundings(DataRoot);
    ReportRestartAfterFailure();
    // The pumps a former run left running, and the stops it owes them.
    pumps_->RestoreRuns();

    init_done_ = 1;
    UpdateMenuChecks();
    return true;
}

void CKavrelDlg::OnExpiryTick() {
    MonitorDataSinks& sinks = panels_->Sinks();
    sinks.ExpireStaleValues();
    // A monitor that stops answering, and its return, are told to the staff
    // in the shown messages, once each.
    switch (sinks.WatchLink()) {
        case MonitorDataSinks::LinkNews::kFellSilent:
            AddShowStr((std::string(1, kRedOpaqueMarker) + MonitorSilenceLine()).c_str());
            break;
        case MonitorDataSinks::LinkNews::kUnreadable:
            AddShowStr((std::string(1, kRedOpaqueMarker) + MonitorDataSinks::kMonitorUnreadableLine).c_str());
            break;
        case MonitorDataSinks::LinkNews::kCameBack: AddShowStr(MonitorDataSinks::kMonitorBackLine); break;
        case MonitorDataSinks::LinkNews::kNone: break;
    }
    // A cuff measurement that gave no pressure is told, in red.
    for (MonitorDataSinks::CuffNews news : sinks.TakeCuffNews())
        AddShowStr((std::string(1, kRedOpaqueMarker) + MonitorDataSinks::CuffNewsLine(news)).c_str());
}

void CKavrelDlg::RemoveStaleTemporaries() {
    // Left behind by a run that was killed while it replaced one of them.
    std::vector<std::string> replaced = {kDefaultParamsBinFile, DataRoot + "pars/GlobalParams.txt",
                                         MonitorCuff.bangs_path, PumpRunsPath(DataRoot)};
    for (const char* name : kDisplaySettingsFiles) replaced.push_back(name);
    for (const std::string& file : replaced)
        if (!file.empty()) platform::RemoveStaleTemporaries(file);
}

void CKavrelDlg::ReportUnreadableSettings() {
    std::vector<SettingsFileProblem> problems;
    if (!params_problem_.empty()) problems.push_back({kDefaultParamsBinFile, params_problem_});
    if (!GlobalParamsProblem.empty()) problems.push_back({DataRoot + "pars/GlobalParams.txt", GlobalParamsProblem});
    if (!GlobalParamsDamage.empty())
        problems.push_back({DataRoot + "pars/GlobalParams.txt", GlobalParamsDamage, true});
    for (DataTypeDisplay* record : kDisplayRecords)
        if (!record->fileProblem.empty()) problems.push_back({record->fileName, record->fileProblem});
    ReportUnreadableSettingsFiles(problems);
}

void CKavrelDlg::accept() { OnBnClickedOk(); }

void CKavrelDlg::reject() { OnBnClickedCancel(); }

// Enter never closes the window.
void CKavrelDlg::OnBnClickedOk() {}

void CKavrelDlg::OnBnClickedCancel() {
    if (!ConfirmClose()) return;
    MonitorDisconnect();
    SaveParams();
    QDialog::reject();
}

bool CKavrelDlg::ConfirmClose() {
    // An Escape meant for a menu must not end a treatment or a link unasked.
    std::string running;
    // A protocol runs while its worker does (a run that ended by itself keeps
    // ProtocolRunning at 1 until the stop command).
    if (ProtocolWorkerRunning()) running += "Работает алгоритм '" + AlgorithmSlots[0].name + "'.\n";
    if (MonitorLinkOn) running += "Установлена связь с прикроватным монитором.\n";
    if (InfusomatLink && PumpKind > 0) running += "Установлена связь с инфузоматами.\n";
    running += pumps_->ArmedStopsText();  // timed runs the program will not end
    if (running.empty()) return true;
    return platform::ShowMessageBox(running + "Закрыть программу?", AppName,
                                    platform::MB_YESNO | platform::MB_DEFBUTTON2) == platform::IDYES;
}

void CKavrelDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (!about_item_) return;
    QMenu menu(this);
    menu.addAction(about_item_);
    menu.exec(event->globalPos());
}

void CKavrelDlg::OnSysCommand(int command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        platform::ExecWindowModal(about);
    }
}

void CKavrelDlg::OnSize(int width, int height) {
    if (!init_done_) return;
    client_rect_ = QRect(0, 0, width, height);
    ApplyClientSize(width, height, client_rect_);
    client_area_->update();
}

void CKavrelDlg::ApplyClientSize(int, int, const QRect&) { whole_paint_.valid = false; }

const QImage& CKavrelDlg::BackBuffer() const {
    shown_pixels_ = QImage();
    QBackingStore* store = init_done_ ? client_area_->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        const QImage& image = *static_cast<const QImage*>(device);
        const QPoint origin = client_area_->mapTo(client_area_->window(), QPoint());
        const QRect area(origin, client_area_->size());
        if (image.rect().contains(area)) shown_pixels_ = image.copy(area);
    }
    return shown_pixels_;
}

void CKavrelDlg::OnMouseMove() {
    last_mouse_move_ = std::time(nullptr);
    // The curve panels show their buttons for a while after the mouse
    // moved: the window repaints when they are to show and again when they
    // are to hide, also while nothing else repaints it (no monitor link).
    if (!whole_paint_.valid || !whole_paint_.state.buttonsShown) client_area_->update();
    if (!buttons_timer_) {
        buttons_timer_ = new QTimer(this);
        buttons_timer_->setSingleShot(true);
        buttons_timer_->setTimerType(Qt::PreciseTimer);
        connect(buttons_timer_, &QTimer::timeout, this, [this] {
            // A timer may run out a little early: it waits on until the
            // buttons' time is over.
            const int64_t left = CurveDrawData::kButtonsShownMs - Panels().Host().MsSinceMouseMove();
            if (left > 0) {
                buttons_timer_->start(static_cast<int>(left) + 20);
                return;
            }
            if (whole_paint_.valid && whole_paint_.state.buttonsShown != CurrentPaintState().buttonsShown)
                client_area_->update();
        });
    }
    buttons_timer_->start(static_cast<int>(CurveDrawData::kButtonsShownMs) + 20);
}

void CKavrelDlg::OnLButtonDown(const QPoint& point) {
    const platform::Point p{point.x(), point.y()};
    for (InfusDrawData& pump : InfusData)
        if (pump.OnLButtonDown(p)) return;
    SyncPanelVisibility();
    if (panels_->OnLButtonDown(p)) return;
    // A click on a value box types that value in by hand.
    const std::pair<DataTypeDisplay*, ManualEntryBox> boxes[] = {
        {&HeartRateDisplay, ManualEntryBox::kHeartRate},     {&SpO2Display, ManualEntryBox::kSpO2},
        {&TemperatureDisplay, ManualEntryBox::kTemperature}, {&PressureDisplay, ManualEntryBox::kPressure},
        {&RespirationDisplay, ManualEntryBox::kRespiration},
    };
    for (const auto& [display, box] : boxes)
        if (display->boxRect.PtInRect(p)) OnValueBoxClicked(box);
}

void CKavrelDlg::OnValueBoxClicked(ManualEntryBox box) {
    const ManualEntryForm& form = ManualEntryFormOf(box);
    const ManualEntryValues start = ManualEntryStart(box, VitalValues);
    std::unique_ptr<QCD_SetValueByHands> entry =
        form.mode == 2 ? std::make_unique<QCD_SetValueByHands>(form.text, std::pair(start.first, start.second),
                                                               kManualEntryLow, form.high, this)
                       : std::make_unique<QCD_SetValueByHands>(form.text, start.first, kManualEntryLow,
                                                               form.high, this);
    if (entry->DoModal() != QDialog::Accepted) return;
    if (form.mode == 2)
        StoreManualEntry(box, {entry->first, entry->second}, VitalValues);
    else
        StoreManualEntry(box, {entry->value, -1}, VitalValues);
    // The new value is shown at once.
    client_area_->update();
}

void CKavrelDlg::OnLButtonUp(const QPoint& point) {
    const platform::Point p{point.x(), point.y()};
    for (InfusDrawData& pump : InfusData)
        if (pump.OnLButtonUp(p)) return;
    SyncPanelVisibility();
    panels_->OnLButtonUp(p);
}

MonitorSink& CKavrelDlg::Sinks() { return panels_->Sinks(); }

void CKavrelDlg::SyncPanelVisibility() {
    panels_->Spo2Wave().visible = spo2_curve_visible;
    for (int lead = 1; lead <= kEcgPanelCount; ++lead) panels_->Ecg(lead).visible = ecg_visible[lead - 1];
    for (int trend = 0; trend < kTrendCount; ++trend) panels_->Trend(trend).visible = trend_visible[trend];
}

void CKavrelDlg::SaveParams(const char* file_name) {
    const char* path = file_name ? file_name : kDefaultParamsBinFile;
    // The staff were told at start that this file stays as it is.
    if (!file_name && !params_problem_.empty()) return;
    ParamsBinContent content;
    content.spo2_visible = spo2_curve_visible;
    content.ecg_visible = ecg_visible;
    for (int i = 0; i < kPatientLineCount; ++i) content.patient_lines[i] = PatientInfoLines[i];
    if (!WriteParamsBin(path, content)) ReportParamsBinNotSaved(path);
}

void CKavrelDlg::LoadParams(const char* file_name) {
    ParamsBinContent content;
    content.spo2_visible = spo2_curve_visible;
    content.ecg_visible = ecg_visible;
    for (int i = 0; i < kPatientLineCount; ++i) content.patient_lines[i] = PatientInfoLines[i];
    const std::string problem = ReadParamsBin(file_name ? file_name : kDefaultParamsBinFile, content);
    if (!file_name) params_problem_ = problem;
    spo2_curve_visible = content.spo2_visible;
    ecg_visible = content.ecg_visible;
    for (int i = 0; i < kPatientLineCount; ++i) PatientInfoLines[i] = content.patient_lines[i];
}

int CKavrelDlg::ClearLocalParFile() { return ClearLocalParFileAt(DataRoot); }
