/*
 * A modal dialog that picks the span of time a trend panel shows. It opens on the stored default
 * interval and the stored hour and day counts. It closes in one of three ways. OK stores the typed
 * counts, and the picked start and end as new defaults. The "last hour" and "last day" buttons
 * take a fixed span ending now. The two count buttons take the typed number of hours or days
 * ending now. "Now" is the wall time of TrendWindowClock. Start() and End() give the result once
 * the dialog returns. Cancel leaves them at the defaults it opened on.
 */
#include "workstation/panels/qcd_segment_time_set.h"

#include <QCheckBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTime>
#include <QLocale>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "workstation/globals.h"
#include "workstation/panels/trend_window.h"

namespace {

// Local date and time for seconds since the epoch, used to load the pickers.
QDateTime LocalDateTime(std::time_t t) { return QDateTime::fromSecsSinceEpoch(t); }

// Joins a date picker and a time picker in local time, back into seconds since the epoch.
std::time_t Combine(const QDateEdit* date, const QTimeEdit* time) {
    return QDateTime(date->date(), time->time()).toSecsSinceEpoch();
}

QString Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return platform::ToQString(text);
}

// Sets the object name and hands back the same widget, so creating and naming a control fit in one
// expression.
template <class W>
W* Named(W* widget, const char* id) {
    widget->setObjectName(QString::fromLatin1(id));
    return widget;
}

}  // namespace

// Built on first use and shared by every dialog.
platform::ClockHook& TrendWindowClock() {
    static platform::ClockHook hook;
    return hook;
}

// start_ and end_ begin as the stored defaults, which is what a cancelled dialog reports.
QCD_SegmentTimeSet::QCD_SegmentTimeSet(QWidget* parent)
    : QDialog(parent), start_(SegmentDefaultStart), end_(SegmentDefaultEnd) {
    // With ShowDialogIds set, the title begins with the dialog's identifier.
    setWindowTitle(platform::ToQString(std::string(ShowDialogIds ? "(ID=IDD_SEGMENT_TIME_SET) " : "") +
                                       "Задание интервала времени для отображения тренда"));
    auto* lastHour = Named(new QPushButton(platform::ToQString("последний час")), "142");
    auto* lastDay = Named(new QPushButton(platform::ToQString("последний день")), "143");
    auto* lastHours = Named(new QPushButton(platform::ToQString("последние")), "144");
    auto* lastDays = Named(new QPushButton(platform::ToQString("последние")), "145");
    hours_ = Named(new QLineEdit(Number(SegmentHoursCount)), "135");
    days_ = Named(new QLineEdit(Number(SegmentDaysCount)), "136");
    untilNow_ = Named(new QCheckBox(platform::ToQString("этого момента")), "139");
    // The box only shows or hides the end pickers through ShowEndPickers. Nothing in this dialog
    // writes SegmentUntilNow back.
    untilNow_->setChecked(SegmentUntilNow != 0);
    startDate_ = Named(new QDateEdit(LocalDateTime(start_).date()), "1008");
    endDate_ = Named(new QDateEdit(LocalDateTime(end_).date()), "1009");
    startTime_ = Named(new QTimeEdit(LocalDateTime(start_).time()), "1010");
    endTime_ = Named(new QTimeEdit(LocalDateTime(end_).time()), "1011");
    // The window speaks Russian, and so do its dates, whatever language the
    // desktop has: "15.12.2026", and a calendar with Russian month names.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The dialog locale reaches its child widgets. The date edits and their calendars get it
    // explicitly as well.
    setLocale(russian);
    for (QDateEdit* d : {startDate_, endDate_}) {
        d->setLocale(russian);
        d->setDisplayFormat(russian.dateFormat(QLocale::ShortFormat));
        d->setCalendarPopup(true);
        d->calendarWidget()->setLocale(russian);
    }
    // Times show hours, minutes and seconds on a 24-hour clock.
    for (QTimeEdit* t : {startTime_, endTime_}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Named(buttons->button(QDialogButtonBox::Ok), "1");
    Named(buttons->button(QDialogButtonBox::Cancel), "2");

    // Rows of the grid: the quick buttons, the hour and day count rows, the "от"/"до" labels, the
    // dates with the until-now box, the times, then OK and Cancel across all three columns.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lastHour, 0, 0);
    grid->addWidget(lastDay, 0, 1);
    grid->addWidget(lastHours, 1, 0);
    grid->addWidget(hours_, 1, 1);
    grid->addWidget(new QLabel(platform::ToQString("часов")), 1, 2);
    grid->addWidget(lastDays, 2, 0);
    grid->addWidget(days_, 2, 1);
    grid->addWidget(new QLabel(platform::ToQString("дней")), 2, 2);
    grid->addWidget(new QLabel(platform::ToQString("от")), 3, 0);
    grid->addWidget(new QLabel(platform::ToQString("до")), 3, 1);
    grid->addWidget(startDate_, 4, 0);
    grid->addWidget(endDate_, 4, 1);
    grid->addWidget(untilNow_, 4, 2);
    grid->addWidget(startTime_, 5, 0);
    grid->addWidget(endTime_, 5, 1);
    grid->addWidget(buttons, 6, 0, 1, 3);
    // If the box starts checked, the end pickers are hidden from the start.
    ShowEndPickers();
    // The keyboard is in the hours count when the dialog opens, its number
    // ready to be typed over (else it would open on OK, and what the staff
    // type would go nowhere).
    hours_->setFocus();
    hours_->selectAll();

    // clicked is not emitted by setChecked, which is why ShowEndPickers is also called once above.
    connect(untilNow_, &QCheckBox::clicked, this, [this] { ShowEndPickers(); });
    // The quick spans are 3600 seconds for the last hour and 86400 seconds for the last day.
    connect(lastHour, &QPushButton::clicked, this, [this] { ChooseLast(3600); });
    connect(lastDay, &QPushButton::clicked, this, [this] { ChooseLast(24 * 3600); });
    connect(lastHours, &QPushButton::clicked, this,
            [this] { ChooseLastCount(hours_, 3600, "Количество часов не задано"); });
    connect(lastDays, &QPushButton::clicked, this,
            [this] { ChooseLastCount(days_, 24 * 3600, "Количество дней не задано"); });
    // OnOk calls accept itself after storing. Cancel goes straight to reject, leaving start_ and
    // end_ untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The wall time of whatever clock the hook currently holds.
std::time_t QCD_SegmentTimeSet::Now() { return TrendWindowClock().Get().WallNow(); }

void QCD_SegmentTimeSet::ShowEndPickers() {
    bool until_now = untilNow_->isChecked();
    endDate_->setVisible(!until_now);
    endTime_->setVisible(!until_now);
}

// A count that does not parse keeps the old stored value. The picked start and end become the
// defaults for the next opening, even while the end pickers are hidden.
void QCD_SegmentTimeSet::OnOk() {
    if (auto hours = ParseSegmentCount(platform::FromQString(hours_->text()))) SegmentHoursCount = *hours;
    if (auto days = ParseSegmentCount(platform::FromQString(days_->text()))) SegmentDaysCount = *days;
    start_ = Combine(startDate_, startTime_);
    end_ = Combine(endDate_, endTime_);
    SegmentDefaultStart = start_;
    SegmentDefaultEnd = end_;
    accept();
}

// These quick buttons leave the stored defaults alone. At now = T, "last day" gives start T −
// 86400 and end T.
void QCD_SegmentTimeSet::ChooseLast(std::time_t seconds) {
    end_ = Now();
    start_ = end_ - seconds;
    accept();
}

// When the count does not parse, a message is shown and the dialog stays open. A parsed negative
// count is used as it is: for example, −2 hours sets start 7200 seconds after end. The count is
// widened to time_t before multiplying, so large day counts are not computed in int.
void QCD_SegmentTimeSet::ChooseLastCount(QLineEdit* edit, std::time_t unit_seconds,
                                         const char* missing_message) {
    auto count = ParseSegmentCount(platform::FromQString(edit->text()));
    if (!count) {
        platform::ShowMessageBox(missing_message);
        return;
    }
    end_ = Now();
    start_ = end_ - static_cast<std::time_t>(*count) * unit_seconds;
    accept();
}
