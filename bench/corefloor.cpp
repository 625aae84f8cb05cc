// The terminal modes' floor: the least a program built on Qt's core does
// for a line like tempelo --print's. It loads the same Qt library, reads the
// clock in the local time zone, and writes one line with the count of the
// day's thousandths; it creates nothing of a window, reads no settings and
// starts no application object.
#include <QDateTime>
#include <QString>

#include <cstdio>

int main()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 utcMilliseconds = now.toUTC().time().msecsSinceStartOfDay();
    const QByteArray line = QString::number(utcMilliseconds / 86400).toLocal8Bit() + '\n';
    return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size()) ? 0
                                                                                                : 1;
}
