#include "instanceguard.h"

#include "scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Each test's runtime folder is a temporary one of its own.
class TestInstanceGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartAsksTheRunningOneToShow()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        InstanceGuard running(folder.path());
        QCOMPARE(running.claim(), InstanceGuard::Claim::Taken);
        QSignalSpy asked(&running, &InstanceGuard::asked);

        InstanceGuard second(folder.path());
        QCOMPARE(second.claim(), InstanceGuard::Claim::HeldElsewhere);
        QVERIFY(second.askHolderToShow());
        QVERIFY(asked.wait(5000));
        // A second ask after the first was read is heard too.
        QVERIFY(second.askHolderToShow());
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 2);
    }

    void theLockGoesWithTheRunningOne()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            InstanceGuard running(folder.path());
            QCOMPARE(running.claim(), InstanceGuard::Claim::Taken);
        }
        // A file left in the FIFO's place by one that died is replaced.
        QFile left(folder.filePath(u"tempelo-tray.fifo"_s));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        InstanceGuard next(folder.path());
        QCOMPARE(next.claim(), InstanceGuard::Claim::Taken);
        QSignalSpy asked(&next, &InstanceGuard::asked);
        QVERIFY(InstanceGuard(folder.path()).askHolderToShow());
        QVERIFY(asked.wait(5000));
    }

    void nothingButAFifoIsWrittenTo()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A lock held by no process that answers: the asker gives up, and
        // leaves the file in the FIFO's place as it was.
        QFile file(folder.filePath(u"tempelo-tray.fifo"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        QVERIFY(!InstanceGuard(folder.path()).askHolderToShow());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "kept"_ba);
        // A link in the lock's place is not followed.
        QVERIFY(
            QFile::link(folder.filePath(u"elsewhere"_s), folder.filePath(u"tempelo-tray.lock"_s)));
        QCOMPARE(InstanceGuard(folder.path()).claim(), InstanceGuard::Claim::Unavailable);
        QVERIFY(!QFile::exists(folder.filePath(u"elsewhere"_s)));
    }

    void runtimeFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the user's own") << u"folder"_s << 0700 << true;
        QTest::newRow("others may write in it") << u"folder"_s << 0777 << false;
        QTest::newRow("unset") << QString() << 0700 << false;
        QTest::newRow("relative") << u"relative"_s << 0700 << false;
    }

    void runtimeFolderIsTheUsersOwn()
    {
        QFETCH(QString, value);
        QFETCH(int, mode);
        QFETCH(bool, taken);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(mode)) == 0);
        const QString path = value == u"folder"_s ? folder.path() : value;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", path);
        QCOMPARE(InstanceGuard::runtimeFolder(), taken ? path : QString());
    }
};

QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "tst_instanceguard.moc"
