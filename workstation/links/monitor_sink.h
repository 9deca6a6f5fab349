// What the bedside-monitor link hands its readings to. The monitor's data
// sinks (vitals/monitor_data_sinks.h) implement it; the link calls it on its
// own thread. Every sink returns 0.
// A rate or percent argument is the monitor's byte: 255, like any negative
// number, means that the monitor has no value.
#pragma once
#include "workstation/links/monitor_record.h"

class MonitorSink {
public:
    virtual ~MonitorSink() = default;

    // Once per pass of the receive loop, whether a frame arrived or not.
    virtual int OnMonitorFrame() = 0;
    // After a pass whose frame gave at least one record with a right
    // checksum: the monitor answers.
    virtual void OnMonitorData() {}
    // After a pass whose frame came from the monitor but gave no record
    // that could be read (an unknown type, a body cut short, no sync, every
    // checksum wrong): the monitor sends, but nothing it says is read.
    virtual void OnMonitorUnreadable() {}
    // Samples of a wave were lost between the last ones handed on and the
    // next: `kind` kMonitorEcg (both leads) or kMonitorOximetry (the
    // plethysmogram), 0 for every wave. The trace is not joined across.
    virtual void OnSamplesMissing(int /*kind*/) {}

    // The link thread begins, with the mode it keeps until it ends: true
    // while it plays the recording r.bin instead of reading a monitor. It
    // ends once its stop was asked for. Called on the link's thread.
    virtual void OnLinkBegins(bool /*replay*/) {}
    virtual void OnLinkEnds() {}

    // The three pulse sources: the rate from cuff oscillations, the ECG heart
    // rate and the oximeter's pulse rate.
    virtual int SetCuffPulseRate(int rate) = 0;
    virtual int SetEcgHeartRate(int rate) = 0;
    virtual int SetOximeterPulseRate(int rate) = 0;

    virtual int SetSpO2(int spo2) = 0;
    // An oximetry record: the plethysmogram sample and the SpO2 byte.
    virtual int AddPlethAndSpO2(const MonitorRecord& record) = 0;
    // An ECG record: two lead-1 samples and one lead-2 sample.
    virtual int AddEcgSamples(const MonitorRecord& record) = 0;

    // Builds the mean from the two pressures (the third argument is not used)
    // and stores all three through StorePressure.
    virtual int SetPressure(int diastolic, int systolic, int third) = 0;
    // {diastolic, systolic, mean}.
    virtual int StorePressure(const int pressure[3]) = 0;

    // Below 0 means no value.
    virtual int SetTemperature(double temperature) = 0;

    // The cuff-measurement flag: set and cleared by the link while it follows
    // a cuff measurement; StorePressure renews the pressure time only while
    // it is set.
    virtual void SetCuffMeasurement(bool running) = 0;
    virtual bool CuffMeasurement() const = 0;
    // The link can no longer follow the running measurement (the link stops
    // or starts, the monitor is lost or silent): it is over without a result.
    virtual void CuffMeasurementCut() { SetCuffMeasurement(false); }

    // The main window's cuff commands: the command link's poll runs them on
    // the link's thread when the peer asks for a measurement to start or
    // stop.
    virtual void OnStartPressure() = 0;
    virtual void OnStopPressure() = 0;
};
