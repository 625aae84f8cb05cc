#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The resident memory, in kB, of the mappings of the regular expressions'
// library (PCRE2) in this process: it grows once a pattern is compiled or
// matched.
qint64 regularExpressionsResidentKilobytes()
{
    QFile maps(u"/proc/self/smaps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    qint64 resident = 0;
    bool inLibrary = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // A mapping's first line gives its addresses, its permissions and,
        // last, its file; the lines of its figures follow, as "Rss: 8 kB".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && fields.at(1).size() == 4)
            inLibrary = line.contains("libpcre2-16");
        else if (inLibrary && fields.value(0) == "Rss:")
            resident += fields.value(1).toLongLong();
    }
    return resident;
}

QString prefix()
{
    return u"tempelo-save-%1-"_s.arg(::geteuid());
}

} // namespace

class TestScratchFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sweep at every start of the window looks for names of one
    // prefix: a wildcard's regular expression would load and compile PCRE2
    // for it, half a megabyte of the window's memory.
    void sweepCompilesNoRegularExpression()
    {
        QTemporaryDir place;
        QVERIFY(place.isValid());
        QVERIFY(QDir(place.path()).mkdir(prefix() + u"999999999-abcdef"_s));
        const qint64 before = regularExpressionsResidentKilobytes();
        if (before < 0)
            QSKIP("no /proc/self/smaps to read the library's memory from");
        ScratchFolder::removeAbandoned(place.path());
        QCOMPARE(regularExpressionsResidentKilobytes(), before);
    }

    void sweepRemovesOnlyFoldersOfThePrefix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a killed save's folder") << prefix() + u"999999999-abcdef"_s << true;
        QTest::newRow("a folder of another name") << u"tempelo-other-999999999"_s << false;
        QTest::newRow("the prefix in other letters")
            << prefix().toUpper() + u"999999999-abcdef"_s << false;
        QTest::newRow("the prefix in the middle") << u"x"_s + prefix() + u"999999999"_s << false;
        QTest::newRow("a running save's folder")
            << prefix() + QString::number(::getpid()) + u"-abcdef"_s << false;
    }

    void sweepRemovesOnlyFoldersOfThePrefix()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir place;
        QVERIFY(place.isValid());
        QVERIFY(QDir(place.path()).mkdir(name));
        ScratchFolder::removeAbandoned(place.path());
        QCOMPARE(!QDir(place.filePath(name)).exists(), removed);
    }
};

QTEST_GUILESS_MAIN(TestScratchFolder)
#include "tst_scratchfolder.moc"
