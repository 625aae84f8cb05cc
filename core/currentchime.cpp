#include "currentchime.h"

#include "chime.h"
#include "settingsstore.h"

CurrentChime::CurrentChime(QObject *parent) : QObject(parent) {}

void CurrentChime::restore()
{
    choose(Chime::isOn(SettingsStore::read(SettingsStore::chimeKey)));
}

bool CurrentChime::confirm(bool on)
{
    // A choice the store did not take would be lost at the next restore,
    // and the other Tempelos would never hear of it.
    if (!SettingsStore::save(SettingsStore::chimeKey, on ? Chime::onText : Chime::offText))
        return false;
    choose(on);
    return true;
}

void CurrentChime::choose(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    Q_EMIT chimeChanged();
}
