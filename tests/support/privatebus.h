// A session bus of the test's own: a dbus-daemon that listens in a folder
// of the test's only, on which anyone may use and own every name, so that
// nothing of the user's session is reached. It ends with the test, also
// when the test crashes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <signal.h>
#include <sys/prctl.h>

class PrivateBus
{
public:
    static constexpr int waitMilliseconds = 5000;

    // Whether this machine has a dbus-daemon to run one.
    static bool available() { return !daemonPath().isEmpty(); }

    // Starts the bus with its configuration and socket in the folder; its
    // address, or an empty text where it did not start.
    QString start(const QString &folder)
    {
        QFile config(folder + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return {};
        config.write(QByteArray(busConfig).replace("%1", QFile::encodeName(folder)));
        config.close();
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(daemonPath(),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted())
            return {};
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(waitMilliseconds))
                return {};
        }
        return QString::fromUtf8(m_daemon.readLine().trimmed());
    }

    // Ends the bus; false where it did not end in time.
    bool stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return true;
        m_daemon.terminate();
        return m_daemon.waitForFinished(waitMilliseconds);
    }

    ~PrivateBus() { stop(); }

private:
    static QString daemonPath()
    {
        return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    }

    static constexpr char busConfig[] = "<busconfig>\n"
                                        "  <type>session</type>\n"
                                        "  <listen>unix:dir=%1</listen>\n"
                                        "  <policy context=\"default\">\n"
                                        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                        "    <allow eavesdrop=\"true\"/>\n"
                                        "    <allow own=\"*\"/>\n"
                                        "  </policy>\n"
                                        "</busconfig>\n";

    QProcess m_daemon;
};
