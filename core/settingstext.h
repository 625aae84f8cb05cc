// The settings file's text, made in memory exactly as QSettings writes it
// for the same settings, byte for byte, so that nothing a user or another
// program reads in the file changes when Tempelo saves it. The save needs
// the text before the file has a name: QSettings can only write into a
// named file of its own, which a save cut off would leave behind.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace SettingsText {

// Keys are "group/key" or, outside any group, "key"; groups in order of
// their names, the keys without a group first as [General], and in each
// group the keys in order of their names.
QByteArray iniText(const QMap<QString, QVariant> &values);

} // namespace SettingsText
