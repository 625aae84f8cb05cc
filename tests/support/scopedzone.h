// The computer's time zone set for a test, for as long as the object
// lives; the zone the test ran in comes back afterwards.
#pragma once

#include "clock.h"

#include <QByteArray>

class ScopedZone
{
public:
    explicit ScopedZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        Clock::reloadTimeZone();
    }
    ~ScopedZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        Clock::reloadTimeZone();
    }
    ScopedZone(const ScopedZone &) = delete;
    ScopedZone &operator=(const ScopedZone &) = delete;

private:
    bool m_had;
    QByteArray m_saved;
};
