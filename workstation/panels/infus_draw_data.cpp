/*
 * Empties a pump panel's record so that it shows no pump.
 */
#include "workstation/panels/infus_draw_data.h"

void InfusDrawData::Reset() {
    number = -1;
    statusText = "неизвестно";
    alarmText = "-----";
    informationText = "-----";
    statusValue = UnsetValue;
}
