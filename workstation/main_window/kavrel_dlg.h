// The workstation's main window: a top-level window that owns the display
// state of the program and receives every command of its menu and accelerators.
// Painting and layout, the curve and pump panels, the value sinks and the
// protocol commands join it from their own files.
#pragma once
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_context.h"
#include "platform/logfont.h"
#include "workstation/host/protocol_host.h"
#include "workstation/main_window/main_layout.h"
#include "workstation/pumps/infus_draw_data.h"
#include "workstation/panels/panel_counts.h"
#include "workstation/vitals/manual_entry.h"
#include "workstation/vitals/monitor_data_sinks.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class CurveDrawData;
class KavrelPanels;
class MainWindowPumps;
class MonitorSink;
class QTimer;
namespace platform {
class QtDeviceContext;
}

// Command numbers of menu 130. The Ctrl accelerators send the number + 14.
enum KavrelCommand : int {
    ID_EXPERT_MODE = 32771,
    ID_SHOW_SPO2_CURVE = 32772,
    ID_SHOW_ECG_LEAD_1 = 32773,  // leads 1 to 8: 32773 to 32780
    ID_MONITOR_REFRESH = 32781,
    ID_MONITOR_LINK = 32782,
    ID_PUMPS_REFRESH = 32783,
    ID_PUMP_LINK = 32784,
    ID_PARAMETERS = 32800,
    ID_SHOW_TREND_HEART_RATE = 32801,  // the five trends: 32801 to 32805
    ID_START_PRESSURE = 32806,
    ID_STOP_PRESSURE = 32807,
    ID_START_PROTOCOL = 32808,
    ID_STOP_PROTOCOL = 32809,
    ID_PATIENT_INFO = 32810,
};
constexpr int kAcceleratorOffset = 14;
// The system-menu command of the about box.
constexpr int IDM_ABOUTBOX = 0x10;


class CKavrelDlg : public QDialog {
public:
    explicit CKavrelDlg(QWidget* parent = nullptr);
    ~CKavrelDlg() override;

    // Initialises the window (once), shows it and serves the application's
    // events until it closes. It is not modal: dialogs asked for by the
    // protocol's threads take input beside it.
    int DoModal();
    bool OnInitDialog();

    // Sends a command number, as the menu, an accelerator or another part of
    // the program does; false when no handler takes the number.
    bool OnCommand(int command);
    // The menu item of a command, for its text, check mark and enabled state.
    QAction* MenuItem(int command) const;

    void OnBnClickedOk();
    // Closing (Esc, the close box): while a protocol runs or the monitor or
    // pump link is open, only after the staff answered Yes.
    void OnBnClickedCancel();
    bool ConfirmClose();
    // Start-up: the temporaries of the files this program replaces, left by
    // a run that was killed, go; settings files that exist but could not be
    // read are told to the staff once.
    void RemoveStaleTemporaries();
    void ReportUnreadableSettings();
    void OnSysCommand(int command);
    void OnSize(int width, int height);
    void OnMouseMove();
    // Clicks in client coordinates, offered to the panels in their order.
    void OnLButtonDown(const QPoint& point);
    void OnLButtonUp(const QPoint& point);
    // A click on a value box: its manual-entry dialog, and on OK the typed
    // value into the current vital values.
    void OnValueBoxClicked(ManualEntryBox box);

    void UpdateMenuChecks();
    // Once a second: stale vital values and curves expire, and a monitor
    // link that fell silent or came back is told in the shown messages.
    void OnExpiryTick();
    void MonitorConnect();
    void MonitorDisconnect();
    void ApplyClientSize(int width, int height, const QRect& client);

    // ./params.bin (null: "./params.bin").
    // An existing ./params.bin that could not be read is not replaced for
    // the rest of the run; a save that fails is told to the staff.
    void SaveParams(const char* file_name = nullptr);
    void LoadParams(const char* file_name = nullptr);
    int ClearLocalParFile();

    int ExpertMode() const { return expert_mode_; }
    bool InitDone() const { return init_done_ != 0; }
    // The client area's pixels as the toolkit's back buffer of the window
    // holds them (a copy, taken at each call); null before the window is set
    // up or shown.
    const QImage& BackBuffer() const;
    const QRect& ClientRect() const { return client_rect_; }
    std::time_t LastMouseMove() const { return last_mouse_move_; }
    QWidget* ClientArea() const { return client_area_; }
    // The blink timer of a protocol run: 102 while it runs, else 0.
    int BlinkTimerId() const { return blink_timer_id_; }

    // The visible flags of the SpO2 wave, the ECG lead panels and the trend
    // panels; the curve panels read them when they draw.
    int spo2_curve_visible = 0;
    std::array<int, kEcgPanelCount> ecg_visible{};
    std::array<int, kTrendCount> trend_visible{};

    std::string PatientInfoLines[kPatientLineCount];

    // The three pump panels' records, numbered 1 to 3.
    std::array<InfusDrawData, kPumpPanelCount> InfusData;
    // A pump's reported state for panel `index` (0 to 2): the status text
    // from the motion (0 standing, above 0 running, below 0 reverse), the
    // status value, a repaint, and every open control window's status line.
    // Called on another thread (the adapter library's), it hands the status
    // to the GUI thread by a queued call. Always 0.
    int SetPumpMotion(int index, int motion, int word, int value);
    // The pump operations of the panels and control windows (pump 1 to 3);
    // without a link they say so in a box, send nothing and give -1.
    int StopPump(int pump);
    // Speed step `step`, and with a USB-CAN or AITECS link the pump's stop
    // timer armed for `seconds`.
    int RunPump(int pump, int step, int seconds);
    // Speed step -20.
    int ReversePump(int pump);
    // The timers and status road of the pump driver (pumps/main_window_pumps.cpp).
    MainWindowPumps& Pumps() { return *pumps_; }

    // The curve panels, and the data sinks the monitor link hands its
    // readings to.
    KavrelPanels& Panels() { return *panels_; }
    MonitorSink& Sinks();
    // Gives the curve panels the visibility of the flags above.
    void SyncPanelVisibility();

    // Draws the client area through `target` (kavrel_paint.cpp; a paint
    // event's painter draws into the toolkit's back buffer of the window):
    // all of it, or the region of a paint event, which a part repaint asked
    // for or the window system exposed.
    void OnPaint(QPainter& target);
    void OnPaint(QPainter& target, const QRegion& region);
    // Invalidates, without erasing, the parts of the window (ShownPart
    // flags) whose shown data changed; on the GUI thread.
    void InvalidateParts(unsigned parts);
    // The region that invalidates: the whole client area when the parts
    // name the whole window or anything a paint shows besides them changed
    // since the last whole paint.
    QRegion RegionOfParts(unsigned parts);
    // Lays the regions out for the client size, the fonts and the visible
    // curve panels, and places those panels.
    void LayoutRegions(platform::DeviceContext& dc);
    // The regions of the last paint, in client coordinates; the service
    // dialogs place themselves by the information region and the shown list.
    const MainLayout& Regions() const { return layout_; }
    const InfoRegionGeometry& InfoRegion() const { return info_geometry_; }

protected:
    void accept() override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct CommandEntry {
        int command;
        int accelerator;  // 0: none
        std::function<void()> handler;
    };

    void BuildMenu();
    void BuildAccelerators();
    void BuildCommandTable();
    void AddCommand(int command, bool accelerated, std::function<void()> handler);
    QAction* AddMenuItem(QMenu* menu, int command, const char* text, bool checkable = false);
    void SetMenuItemText(int command, const char* text);
    void Toggle(int& flag);

    void OnToggleExpertMode();
    void OnToggleSpO2Curve();
    void OnToggleEcgLead(int lead);
    void OnToggleTrend(int trend);
    void OnParameters();
    void OnPatientInfo();
    void OnMonitorLink();
    void OnStartPressure();
    void OnStopPressure();
    // The link command: asks first when pumps would lose their stops.
    void OnPumpLinkCommand();
    void OnPumpLink();
    void EndPumpLink();
    // The link that went by itself (PumpWindow::PostLinkLost) is ended.
    void OnPumpLinkLost(int link);
    void ClosePumpLink();
    void StartProtocol();
    void StopProtocol();
    void InitProtocolHost();
    void BlinkTimerProc();
    // After a stop: the start item returns once the run has ended, and a
    // stop that has not taken effect in some seconds is told.
    void WatchStoppedRun();

    // What the painting reads besides the data that invalidates the window
    // when it changes: a change of it repaints the whole window.
    struct PaintState {
        bool buttonsShown = false;
        bool protocolRunning = false;
        bool blinkOn = false;
        std::array<bool, 7> valueNeeded{};
        friend bool operator==(const PaintState&, const PaintState&) = default;
    };
    PaintState CurrentPaintState();
    // Draws everything of the client area that reaches into `area`, in the
    // order of a whole paint, and nothing outside it.
    void DrawClientArea(platform::QtDeviceContext& dc, const Rect& area);

    platform::LOGFONT message_font_{};
    int expert_mode_ = 0;
    int init_done_ = 0;
    std::time_t last_mouse_move_ = 0;
    mutable QImage shown_pixels_;  // BackBuffer's copy
    QRect client_rect_{0, 0, 1, 1};
    QIcon icon_;

    QMenuBar* menu_bar_ = nullptr;
    QWidget* client_area_ = nullptr;
    // Why ./params.bin exists but could not be read at start, or empty.
    std::string params_problem_;
    // Once a second: stale vital values expire also while no record arrives.
    QTimer* expiry_timer_ = nullptr;
    QTimer* blink_timer_ = nullptr;
    QTimer* stopped_run_timer_ = nullptr;
    StoppedRunWatch stopped_run_;
    // Runs out when the curve panels' buttons are to hide again after the
    // last mouse move.
    QTimer* buttons_timer_ = nullptr;
    int blink_timer_id_ = 0;
    std::map<int, QAction*> menu_items_;
    std::vector<CommandEntry> commands_;
    QAction* about_item_ = nullptr;
    std::unique_ptr<KavrelPanels> panels_;
    std::unique_ptr<MainWindowPumps> pumps_;
    MainLayout layout_;
    InfoRegionGeometry info_geometry_;
    std::vector<CurveDrawData*> placed_curves_;  // laid out at the last paint, in stacking order
    // The last paint of the whole client area: what it showed and where.
    struct WholePaint {
        bool valid = false;  // false: the client size is new, or nothing was painted
        PaintState state;
        MainLayout layout;
        std::vector<CurveDrawData*> placedCurves;
        Rect valueBand;
    };
    WholePaint whole_paint_;
    Rect value_band_;
    // The value area's lasting marks of this paint, in the order drawn.
    std::vector<MonitorDataSinks::ValueMark> value_marks_;
};
