// The settings file's name in its folder, as the user finds it there.
#pragma once

#include "settingsstore.h"

#include <QString>

inline const QString storeName = SettingsStore::organization + QLatin1StringView(".conf");
