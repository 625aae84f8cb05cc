/*
 * Stores the zone before emitting, so slots calling text() read the new one.
 */
#include "zoneholder.h"

void ZoneHolder::setText(const QString &zone)
{
    m_text = zone;
    emit written(zone);
}
