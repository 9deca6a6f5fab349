// The three dialogs through which a running protocol reaches the staff: the
// number entry, the choice and the doctor call. Texts are code page 1251.
// Each is opened with DoModal (on the GUI thread, waiting) or Open (shown,
// returning at once; `finished` tells when it closed).
#pragma once
#include <QDialog>
#include <QFont>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// Where the number entry and the choice stand: the main window's
// information region and its shown-list rectangle, and what the protocol's
// dialogs leave uncovered while the screen has room (the newest shown lines,
// the pump panels), in screen coordinates. The main window installs the
// source; without one, or while it answers false, the entry and the choice
// keep the position the window system gives them.
using ServiceDialogAnchor =
    std::function<bool(QRect& infoRegion, QRect& showList, std::vector<QRect>& keepClear)>;
void SetServiceDialogAnchor(ServiceDialogAnchor anchor);

// The position of a dialog frame of `size` beside the information region:
// its right edge on the region's right edge, its bottom on the bottom of the
// shown list (the oldest lines; the newest stand at the top), and its left
// edge not below 0.
QPoint ServiceDialogPosition(const QSize& size, const QRect& infoRegion, const QRect& showList);

// Where a protocol dialog that would stand at `wanted` goes while others are
// open: the nearest place to `wanted`, inside `available`, that covers
// neither an open dialog (`open`, their frames) nor `keepClear`; without
// such a place, the nearest that leaves each open dialog's question line
// and buttons (`readable`) whole; else `wanted` itself, moved inside
// `available`.
QPoint PlaceApart(const QRect& wanted, const std::vector<QRect>& open, const std::vector<QRect>& readable,
                  const std::vector<QRect>& keepClear, const QRect& available);

class QCD_InputDoubleValue : public QDialog {
public:
    QCD_InputDoubleValue(const std::string& question, double lower, double upper,
                         QWidget* parent = nullptr);
    int DoModal();
    void Open();
    bool OnInitDialog();
    // OK or Enter: takes a number within the bounds, else says why and
    // stays open.
    void OnBnClickedOk();
    // Esc and the close box: the dialog stays open.
    void OnBnClickedCancel() {}

    double Result() const { return result_; }

protected:
    void reject() override { OnBnClickedCancel(); }

private:
    std::string question_;
    double lower_, upper_;
    double result_ = 0;
    std::string text135_, text136_, text137_;
    QLineEdit* question_edit_;
    QLineEdit* range_edit_;
    QLineEdit* entry_edit_;
};

class QCD_FSelect : public QDialog {
public:
    static constexpr int kPairs = 11;
    static constexpr int kButtons = 10;
    // A null label is an empty one.
    QCD_FSelect(const std::string& question, const char* const labels[kPairs],
                const double values[kPairs], QWidget* parent = nullptr);
    int DoModal();
    void Open();
    bool OnInitDialog();
    void OnBnClickedOk();
    // Esc and the close box: the dialog stays open, so that no stray key
    // answers the question.
    void OnBnClickedCancel() {}

    // The value of the chosen option.
    double Result() const { return result_; }

protected:
    void reject() override { OnBnClickedCancel(); }

private:
    std::string question_;
    std::string labels_[kPairs];
    double values_[kPairs];
    int selected_ = 0;
    double result_ = 0;
    QLabel* question_label_;
    QRadioButton* buttons_[kButtons];
    QPushButton* ok_;
};

class QCD_DoctorCall : public QDialog {
public:
    // seconds below 0: closes at once; 0: waits for the staff; above 0:
    // closes by itself after that many seconds.
    QCD_DoctorCall(int seconds, const std::string& text, const std::string& header,
                   QWidget* parent = nullptr);
    int DoModal();
    void Open();
    bool OnInitDialog();
    void AutoCloseTimerProc();

    // The identifier of the running close timer, 0 when none.
    int TimerId() const { return timer_id_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ArmTimer();
    // Where the header and the text are drawn, and the header's part of it.
    QRect TextRect() const;
    QFont HeaderFont() const;
    int HeaderHeight() const;

    int seconds_;
    std::string text_, header_;
    int timer_id_ = 0;
    int64_t remaining_ms_ = 0;
    QTimer* timer_ = nullptr;
    QPushButton* ok_;
};

// Installs the dialogs behind the protocol's number entry, choice and
// doctor call, and the repaint of `mainWindow` (may be null). A service
// builds its dialog on the GUI thread as a window of its own that takes the
// focus, and the calling block thread waits for it to close, while the main
// window and the other dialogs stay usable (on the GUI thread itself the
// call serves events until the dialog closes).
void InstallProtocolServiceDialogs(QWidget* mainWindow);
