// The patient's current vital values. A value below 0 means that there is
// none (-1 is stored). The monitor link, the manual entry and the protocol
// start write them; painting and protocol blocks (through float pointers)
// read them; every access of our own goes through ReadVital/WriteVital.
#pragma once

struct VitalValueSet {
    float heartRate = -1;
    float spo2 = -1;
    float temperature = -1;
    float diastolic = -1;
    float systolic = -1;
    float mean = 0;
    float respiration = -1;
};

extern VitalValueSet VitalValues;

float ReadVital(const float& value);
void WriteVital(float& value, float v);

// What a protocol start does: all seven values become -1.
void ClearVitalValues(VitalValueSet& values);
