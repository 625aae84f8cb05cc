/*
 * Runs Autostart against real files in a temporary configuration folder and compares the bytes and
 * links it leaves behind. XDG_CONFIG_HOME is pointed at that folder once, before the first test,
 * and the tests share it. After each test or data row the autostart subfolder is deleted, so each
 * one begins without an entry and makes the folder itself if it needs to place a file or link
 * there first.
 */
#include "autostart.h"

#include "readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    // Built here apart from Autostart::entryPath(), so that comparing the two checks the path and
    // not just one function against itself.
    QString entry() const { return m_config.path() + u"/autostart/tempelo.desktop"_s; }

    // Gives empty bytes for a file that cannot be opened, so a missing file and an empty one look
    // alike; tests that must tell them apart ask QFile::exists. A link is followed to its target.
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

    // QtTest calls this after every test function and every data row, also after a failed one.
    void cleanup() { QDir(m_config.path() + u"/autostart"_s).removeRecursively(); }

    void entryIsInTheUsersAutostartFolder() { QCOMPARE(Autostart::entryPath(), entry()); }

    void enableWritesAnEntryStartingTheTray()
    {
        QVERIFY(!Autostart::isEnabled());
        // The autostart folder does not exist yet, so enable() has to make it as well as the
        // entry.
        QVERIFY(Autostart::enable());
        QVERIFY(Autostart::isEnabled());
        const QByteArray written = contents(entry());
        QCOMPARE(written, Autostart::entryText());
        QVERIFY(written.startsWith("[Desktop Entry]\n"));
        // The newline in front ties the key to the start of a line; without it, a longer key
        // ending in the same letters would match too.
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
        // The extra arguments make this differ from entryText(), so isEnabled() cannot pass by
        // comparing the whole file.
        byHand.write("[Desktop Entry]\nExec=tempelo --tray -style Fusion\n");
        byHand.close();
        QVERIFY(Autostart::isEnabled());
    }

    void entryTheDesktopLeavesBeIsNotEnabled_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("hidden, as the desktop's settings leave a removed one")
            << "[Desktop Entry]\nExec=tempelo --tray\nHidden=true\n"_ba << false;
        QTest::newRow("switched off by GNOME's key")
            << "[Desktop Entry]\nExec=tempelo --tray\nX-GNOME-Autostart-enabled=false\n"_ba
            << false;
        QTest::newRow("hidden, with spaces around the equals sign")
            << "[Desktop Entry]\nHidden = true\nExec=tempelo --tray\n"_ba << false;
        QTest::newRow("not hidden")
            << "[Desktop Entry]\nExec=tempelo --tray\nHidden=false\n"_ba << true;
        QTest::newRow("switched on by GNOME's key")
            << "[Desktop Entry]\nExec=tempelo --tray\nX-GNOME-Autostart-enabled=true\n"_ba << true;
        // Hidden=true stands here under a second group, so a search of the whole text for that
        // line would give the wrong answer.
        QTest::newRow("hidden only in an action's group")
            << "[Desktop Entry]\nExec=tempelo --tray\n[Desktop Action Setup]\nHidden=true\n"_ba
            << true;
    }

    void entryTheDesktopLeavesBeIsNotEnabled()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QFile byHand(entry());
        QVERIFY(byHand.open(QIODevice::WriteOnly));
        byHand.write(text);
        byHand.close();
        QCOMPARE(Autostart::isEnabled(), enabled);
        // Checking it writes an entry the desktop starts.
        QVERIFY(Autostart::enable());
        QVERIFY(Autostart::isEnabled());
        // Rows that were already enabled are checked too: the text written by hand must give way
        // to the program's own.
        QCOMPARE(contents(entry()), Autostart::entryText());
    }

    void linkInTheEntrysPlaceIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("a link to nothing") << false;
        QTest::newRow("a link to a file outside the folder") << true;
    }

    void linkInTheEntrysPlaceIsReplacedNotWrittenThrough()
    {
        QFETCH(bool, targetExists);
        const QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString target = elsewhere.filePath(u"target.desktop"_s);
        const QByteArray targetText = "[Desktop Entry]\nExec=someone-else\n"_ba;
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(targetText);
        }
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QVERIFY(QFile::link(target, entry()));
        // The link is judged by what it leads to: one to nothing is not enabled, one to an
        // existing file is, though its Exec line names another command.
        QCOMPARE(Autostart::isEnabled(), targetExists);

        QVERIFY(Autostart::enable());
        QVERIFY(!QFileInfo(entry()).isSymLink());
        QCOMPARE(contents(entry()), Autostart::entryText());
        // With a link to nothing, writing through it would have created the target, so it must
        // still be missing.
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(contents(target), targetText);
        // Nothing but the entry is left in the folder.
        QCOMPARE(QDir(m_config.path() + u"/autostart"_s)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"tempelo.desktop"_s});
    }

    void linkInTheEntrysPlaceIsRemovedNotItsTarget()
    {
        const QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString target = elsewhere.filePath(u"target.desktop"_s);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The target holds a valid entry, so isEnabled() is true before disable() and its later
        // false must come from the link's removal.
        file.write(Autostart::entryText());
        file.close();
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QVERIFY(QFile::link(target, entry()));
        QVERIFY(Autostart::isEnabled());
        QVERIFY(Autostart::disable());
        // isSymLink() also sees a link whose target is gone, which QFile::exists would report as
        // absent.
        QVERIFY(!QFileInfo(entry()).isSymLink());
        QVERIFY(!Autostart::isEnabled());
        QCOMPARE(contents(target), Autostart::entryText());
    }

    void refusedWriteSaysSoAndLeavesNoEntry()
    {
        const QString folder = m_config.path() + u"/autostart"_s;
        QVERIFY(QDir().mkpath(folder));
        // Made after the folder exists, and destroyed when the test returns or skips, so the
        // folder is writable again before cleanup() has to delete it.
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.isReadOnly())
            QSKIP("this machine cannot make a folder read-only");
        QVERIFY(!Autostart::enable());
        QVERIFY(!Autostart::isEnabled());
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
