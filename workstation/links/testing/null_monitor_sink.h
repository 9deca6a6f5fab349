// A monitor sink that takes every reading and keeps none of them, only the
// cuff-measurement flag the link sets and reads back: for the fuzz target,
// the benchmark and tests that only drive the link.
#pragma once
#include "workstation/links/monitor_sink.h"

class NullMonitorSink : public MonitorSink {
public:
    int OnMonitorFrame() override { return 0; }
    int SetCuffPulseRate(int) override { return 0; }
    int SetEcgHeartRate(int) override { return 0; }
    int SetOximeterPulseRate(int) override { return 0; }
    int SetSpO2(int) override { return 0; }
    int AddPlethAndSpO2(const MonitorRecord&) override { return 0; }
    int AddEcgSamples(const MonitorRecord&) override { return 0; }
    int SetPressure(int, int, int) override { return 0; }
    int StorePressure(const int[3]) override { return 0; }
    int SetTemperature(double) override { return 0; }
    void SetCuffMeasurement(bool running) override { cuff_ = running; }
    bool CuffMeasurement() const override { return cuff_; }
    void OnStartPressure() override {}
    void OnStopPressure() override {}

private:
    bool cuff_ = false;
};
