#include "autostart.h"

#include "readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The entry lives in a configuration folder of the test's own, never the
// user's.
class TestAutostart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;

    QString entry() const { return m_config.path() + u"/autostart/tempelo.desktop"_s; }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void cleanup() { QDir(m_config.path() + u"/autostart"_s).removeRecursively(); }

    void entryIsInTheUsersAutostartFolder() { QCOMPARE(Autostart::entryPath(), entry()); }

    void enableWritesAnEntryStartingTheTray()
    {
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(Autostart::enable());
        QVERIFY(Autostart::isEnabled());
        const QByteArray written = contents(entry());
        QCOMPARE(written, Autostart::entryText());
        QVERIFY(written.startsWith("[Desktop Entry]\n"));
        QVERIFY(written.contains("\nType=Application\n"));
        QVERIFY(written.contains("\nExec=tempelo --tray\n"));
    }

    void disableRemovesTheEntryAndNothingElse()
    {
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QFile other(m_config.path() + u"/autostart/other.desktop"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[Desktop Entry]\nExec=other\n");
        other.close();
        QVERIFY(Autostart::enable());
        QVERIFY(Autostart::disable());
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(!QFile::exists(entry()));
        QCOMPARE(contents(other.fileName()), QByteArray("[Desktop Entry]\nExec=other\n"));
        // Removing what is not there leaves it not there.
        QVERIFY(Autostart::disable());
    }

    void anEntryMadeByHandCounts()
    {
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QFile byHand(entry());
        QVERIFY(byHand.open(QIODevice::WriteOnly));
        byHand.write("[Desktop Entry]\nExec=tempelo --tray -style Fusion\n");
        byHand.close();
        QVERIFY(Autostart::isEnabled());
    }

    void refusedWriteSaysSoAndLeavesNoEntry()
    {
        const QString folder = m_config.path() + u"/autostart"_s;
        QVERIFY(QDir().mkpath(folder));
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.isReadOnly())
            QSKIP("this machine cannot make a folder read-only");
        QVERIFY(!Autostart::enable());
        QVERIFY(!Autostart::isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
