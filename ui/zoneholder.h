// The zone offset the whole program works with, in minutes east of UTC, as
// text ("60", "-360"). The main window owns it and shows it in its hidden
// zone label; the setup dialog's OK writes it and the calculator reads it,
// so neither needs the main window itself.
#pragma once

#include <QObject>
#include <QString>

class ZoneHolder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // "0" until a location is restored at the start or confirmed.
    QString text() const { return m_text; }
    // Restores or confirms a location; also one the holder holds already.
    void setText(const QString &zone);

signals:
    void written(const QString &zone);

private:
    QString m_text = QStringLiteral("0");
};
