// The trend window dialog: the interval a trend panel is to show. Controls
// carry their identifiers as object names ("135", "142", ..., "1" for OK,
// "2" for Cancel).
#pragma once
#include <QDialog>
#include <ctime>

#include "platform/clock.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

class QCD_SegmentTimeSet : public QDialog {
public:
    explicit QCD_SegmentTimeSet(QWidget* parent = nullptr);

    // The interval the dialog chose.
    std::time_t Start() const { return start_; }
    std::time_t End() const { return end_; }

private:
    void ShowEndPickers();
    void OnOk();
    // The quick buttons: the last `hours` hours up to now.
    void ChooseLast(std::time_t seconds);
    void ChooseLastCount(QLineEdit* edit, std::time_t unit_seconds, const char* missing_message);
    std::time_t Now();

    QLineEdit* hours_;
    QLineEdit* days_;
    QCheckBox* untilNow_;
    QDateEdit* startDate_;
    QDateEdit* endDate_;
    QTimeEdit* startTime_;
    QTimeEdit* endTime_;
    std::time_t start_;
    std::time_t end_;
};

// The clock whose wall time is "now" for the quick buttons.
platform::ClockHook& TrendWindowClock();
