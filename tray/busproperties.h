// A panel's reads of the properties of the program's objects on the
// session bus (org.freedesktop.DBus.Properties, Get and GetAll), each
// object with one interface of its own.
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

namespace BusProperties {

// The interface whose Get and GetAll read an object's properties.
extern const QString interfaceName;

// Whether the message reads properties.
bool isRead(const QDBusMessage &message);

// The answer from the properties of the object's one interface: no
// interface named is every one, and one of another name has none.
QDBusMessage answer(const QDBusMessage &message, const QString &interface,
                    const QVariantMap &properties);

} // namespace BusProperties
