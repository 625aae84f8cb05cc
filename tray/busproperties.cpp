/*
 * Recognises property reads by member and signature, then answers them from a map the caller
 * supplies, building a reply or a D-Bus error but sending neither.
 */
#include "busproperties.h"

#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace BusProperties {

const QString interfaceName = u"org.freedesktop.DBus.Properties"_s;

bool isRead(const QDBusMessage &message)
{
    // The signature check lets answer() take its arguments by position; a Set, or a Get with one
    // string, is not matched.
    return message.interface() == interfaceName &&
           ((message.member() == u"Get"_s && message.signature() == u"ss"_s) ||
            (message.member() == u"GetAll"_s && message.signature() == u"s"_s));
}

QDBusMessage answer(const QDBusMessage &message, const QString &interface,
                    const QVariantMap &properties)
{
    const QVariantList arguments = message.arguments();
    const QString asked = arguments.value(0).toString();
    const bool all = message.member() == u"GetAll"_s;
    // An empty interface name passes for GetAll only; a Get with one gets UnknownInterface.
    if (asked != interface && !(all && asked.isEmpty()))
        return message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownInterface"_s,
                                        u"no interface "_s + asked + u" at "_s + message.path());
    if (all)
        return message.createReply(properties);
    const QString name = arguments.value(1).toString();
    if (!properties.contains(name))
        return message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownProperty"_s,
                                        u"no property "_s + name + u" of "_s + interface);
    // Get's reply has the D-Bus type v, so the value is wrapped; GetAll's map already goes out as
    // a{sv}.
    return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
}

} // namespace BusProperties
