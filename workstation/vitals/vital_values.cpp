/*
 * Holds the global vital value set and reads and writes each float through std::atomic_ref with
 * relaxed order, so a reader gets a whole value, with no ordering between fields.
 */
#include "workstation/vitals/vital_values.h"

#include <atomic>

// Until the first clear, it keeps the struct's defaults, with mean at 0 and the others at -1.
VitalValueSet VitalValues;

float ReadVital(const float& value) {
    // atomic_ref needs a non-const float; the load itself does not write.
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
}

void WriteVital(float& value, float v) {
    std::atomic_ref<float>(value).store(v, std::memory_order_relaxed);
}

void ClearVitalValues(VitalValueSet& values) {
    // The list holds all seven fields, mean included, so a clear sets mean to -1 as well.
    for (float* value : {&values.heartRate, &values.spo2, &values.temperature, &values.diastolic,
                         &values.systolic, &values.mean, &values.respiration})
        WriteVital(*value, -1);
}
