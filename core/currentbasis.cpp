/*
 * Holds the run's basis: restore and confirm both go through choose, which signals only a real
 * change, and confirm then saves even when nothing changed.
 */
#include "currentbasis.h"

#include "settingsstore.h"

CurrentBasis::CurrentBasis(QObject *parent) : QObject(parent) {}

void CurrentBasis::restore()
{
    choose(CountBasis::fromStored(SettingsStore::read(SettingsStore::basisKey)));
}

void CurrentBasis::choose(CountBasis::Basis basis)
{
    if (basis == m_basis)
        return;
    m_basis = basis;
    Q_EMIT basisChanged();
}

bool CurrentBasis::confirm(CountBasis::Basis basis)
{
    choose(basis);
    return SettingsStore::save(SettingsStore::basisKey, CountBasis::storedText(basis));
}
