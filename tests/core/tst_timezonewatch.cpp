/*
 * Drives Clock::TimeZoneWatch with real file operations in a temporary folder and looks at its
 * descriptor with a poll that doesn't wait. The data functions pair a starting state with a
 * function that changes the folder; the test functions set up that state, construct the watch, run
 * the change and check whether news arrived. The last test keeps one watch through a series of
 * changes. The order matters throughout: the setting must stand before the watch is made, or
 * making it would itself count as news.
 */
#include "timezonewatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// The watch on the computer's time-zone setting, pointed at a folder of the
// test's own: which entries wake it and which do not. The kernel queues its
// news before the call that made the entry returns, so a look without a
// wait tells at once. The reload itself, and a change of the real
// /etc/localtime, are the zone-change process tests' (they need root).
class TestTimeZoneWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void wakesAtEachChangeOfTheSetting_data();
    void wakesAtEachChangeOfTheSetting();
    void otherNamesWakeNothing_data();
    void otherNamesWakeNothing();
    void followsTheSettingFromChangeToChange();

private:
    QByteArray path(const char *name) const
    {
        return QFile::encodeName(m_folder->filePath(QString::fromLatin1(name)));
    }
    void linkTo(const char *zone, const char *name = "localtime") const;
    void writeInto(const char *name, const QByteArray &bytes) const;

    // Replaced in init(), which Qt Test runs before each data row, so entries left by one row
    // never reach the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {

// How the setting stands when the watch starts.
enum class Start { LinkToZoneFile, PlainFile, Missing };
// An entry made in the test's folder.
using Entry = void (*)(const QDir &folder);

QByteArray at(const QDir &folder, const char *name)
{
    return QFile::encodeName(folder.filePath(QString::fromLatin1(name)));
}

// Creates the file if it is missing, otherwise empties and refills the same file, which keeps its
// inode; replacing a file takes a write under another name and then move(). The file is closed on
// return, so the whole write is over before a caller polls.
void writeFile(const QByteArray &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(path));
    // A failed check in a helper like this returns from the helper alone: the test is marked as
    // failed, but its caller runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The link holds the full path of the zone file. symlink() fails if the name is taken, so changes
// that put a link over an existing entry make it under a second name and move it there.
void link(const QDir &folder, const char *zone, const char *name)
{
    QCOMPARE(::symlink(at(folder, zone).constData(), at(folder, name).constData()), 0);
}

void move(const QDir &folder, const char *from, const char *to)
{
    QCOMPARE(::rename(at(folder, from).constData(), at(folder, to).constData()), 0);
}

// Looks without waiting and takes nothing from the queue, so it keeps answering true until
// takeChanges() has read the news.
bool readable(const Clock::TimeZoneWatch &watch)
{
    pollfd news{watch.descriptor(), POLLIN, 0};
    return ::poll(&news, 1, 0) == 1 && (news.revents & POLLIN);
}

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Entry)

void TestTimeZoneWatch::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Both zone files exist before a watch starts: Berlin is what the first link leads to,
    // New_York the other zone to switch to or to touch as an unrelated file.
    writeInto("Berlin", "Berlin's rules");
    writeInto("New_York", "New York's rules");
}

void TestTimeZoneWatch::linkTo(const char *zone, const char *name) const
{
    link(QDir(m_folder->path()), zone, name);
}

void TestTimeZoneWatch::writeInto(const char *name, const QByteArray &bytes) const
{
    writeFile(path(name), bytes);
}

void TestTimeZoneWatch::wakesAtEachChangeOfTheSetting_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Entry>("change");

    QTest::newRow("a new link renamed over the link, as timedatectl makes it")
        << Start::LinkToZoneFile << Entry([](const QDir &folder) {
               link(folder, "New_York", "localtime.new");
               move(folder, "localtime.new", "localtime");
           });
    // The entry localtime itself isn't touched here; the news can come only by way of the file the
    // link leads to.
    QTest::newRow("the zone file it links to rewritten in place")
        << Start::LinkToZoneFile
        << Entry([](const QDir &folder) { writeFile(at(folder, "Berlin"), "rewritten"); });
    QTest::newRow("the zone file it links to replaced by a new one, as tzdata's update does")
        << Start::LinkToZoneFile << Entry([](const QDir &folder) {
               writeFile(at(folder, "Berlin.new"), "updated rules");
               move(folder, "Berlin.new", "Berlin");
           });
    QTest::newRow("a plain file rewritten in place")
        << Start::PlainFile
        << Entry([](const QDir &folder) { writeFile(at(folder, "localtime"), "New York's"); });
    QTest::newRow("a plain file replaced by a link")
        << Start::PlainFile << Entry([](const QDir &folder) {
               link(folder, "New_York", "localtime.new");
               move(folder, "localtime.new", "localtime");
           });
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // watch that opened the new entry that way would hang the test.
    QTest::newRow("a FIFO renamed over the link")
        << Start::LinkToZoneFile << Entry([](const QDir &folder) {
               QCOMPARE(::mkfifo(at(folder, "localtime.new").constData(), 0644), 0);
               move(folder, "localtime.new", "localtime");
           });
    QTest::newRow("the link removed") << Start::LinkToZoneFile << Entry([](const QDir &folder) {
        QCOMPARE(::unlink(at(folder, "localtime").constData()), 0);
    });
    QTest::newRow("the plain file moved away")
        << Start::PlainFile
        << Entry([](const QDir &folder) { move(folder, "localtime", "localtime.old"); });
    QTest::newRow("a link made where it was missing")
        << Start::Missing << Entry([](const QDir &folder) { link(folder, "Berlin", "localtime"); });
    // The name appears through a rename, not through the making of an entry as in the row before.
    QTest::newRow("a file renamed to its name where it was missing")
        << Start::Missing << Entry([](const QDir &folder) {
               writeFile(at(folder, "localtime.new"), "Berlin's");
               move(folder, "localtime.new", "localtime");
           });
}

void TestTimeZoneWatch::wakesAtEachChangeOfTheSetting()
{
    QFETCH(Start, start);
    QFETCH(Entry, change);

    // Start::Missing matches neither branch and leaves the name free.
    if (start == Start::LinkToZoneFile)
        linkTo("Berlin");
    else if (start == Start::PlainFile)
        writeInto("localtime", "Berlin's rules");
    Clock::TimeZoneWatch watch(path("localtime"));
    QVERIFY(watch.descriptor() >= 0);
    // Quiet before the change, so that the news found after it can only come from the change.
    QVERIFY(!readable(watch));
    change(QDir(m_folder->path()));
    QVERIFY(readable(watch));
    watch.takeChanges();
    // Any delay will do, zero included; -1 is the answer when no reload is due, as the test of
    // other names expects.
    QVERIFY(watch.millisecondsUntilReload() >= 0);
}

void TestTimeZoneWatch::otherNamesWakeNothing_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Entry>("entry");

    // Two starts with six entries each give twelve rows. Start::Missing isn't among them, so these
    // rows promise quiet only while the setting exists.
    const Start starts[] = {Start::LinkToZoneFile, Start::PlainFile};
    for (const Start start : starts) {
        const char *setting = start == Start::PlainFile ? "a plain file" : "a link";
        QTest::addRow("%s; a file made beside it", setting)
            << start
            << Entry([](const QDir &folder) { writeFile(at(folder, "ld.so.cache"), "x"); });
        QTest::addRow("%s; a file renamed beside it", setting)
            << start << Entry([](const QDir &folder) {
                   writeFile(at(folder, "passwd+"), "x");
                   move(folder, "passwd+", "passwd");
               });
        QTest::addRow("%s; a file removed beside it", setting)
            << start << Entry([](const QDir &folder) {
                   QCOMPARE(::unlink(at(folder, "New_York").constData()), 0);
               });
        // This name begins with the setting's own, so a comparison by prefix would wake the watch
        // wrongly.
        QTest::addRow("%s; a link made beside it", setting)
            << start
            << Entry([](const QDir &folder) { link(folder, "New_York", "localtime.dpkg-new"); });
        QTest::addRow("%s; a folder made beside it", setting)
            << start << Entry([](const QDir &folder) {
                   QVERIFY(folder.mkdir(QStringLiteral("alternatives")));
               });
        // Neither start leads to New_York: the link goes to Berlin, and the plain file is a copy
        // of its own.
        QTest::addRow("%s; a zone file it does not lead to rewritten", setting)
            << start << Entry([](const QDir &folder) { writeFile(at(folder, "New_York"), "x"); });
    }
}

void TestTimeZoneWatch::otherNamesWakeNothing()
{
    QFETCH(Start, start);
    QFETCH(Entry, entry);

    if (start == Start::LinkToZoneFile)
        linkTo("Berlin");
    else
        writeInto("localtime", "Berlin's rules");
    Clock::TimeZoneWatch watch(path("localtime"));
    QVERIFY(watch.descriptor() >= 0);
    entry(QDir(m_folder->path()));
    QVERIFY(!readable(watch));
    QCOMPARE(watch.millisecondsUntilReload(), -1);
}

// The steps build on each other. Step 1 moves the link from Berlin to New_York, so step 2, a
// rewrite of New_York, is seen only if the watch has followed the link. Step 3 removes the name,
// step 4 brings it back as a link to Berlin, step 5 puts a plain file there and step 6 rewrites
// that file.
void TestTimeZoneWatch::followsTheSettingFromChangeToChange()
{
    // Each change sets the watches again on what now has the name: the
    // next change is seen too, and, while the name is there, still no
    // entry under another name.
    const Entry changes[] = {
        [](const QDir &folder) {
            link(folder, "New_York", "localtime.new");
            move(folder, "localtime.new", "localtime");
        },
        [](const QDir &folder) { writeFile(at(folder, "New_York"), "New York's new rules"); },
        [](const QDir &folder) { QCOMPARE(::unlink(at(folder, "localtime").constData()), 0); },
        [](const QDir &folder) { link(folder, "Berlin", "localtime"); },
        [](const QDir &folder) {
            // Without this removal the write would go through the link and rewrite Berlin, leaving
            // localtime a link.
            QCOMPARE(::unlink(at(folder, "localtime").constData()), 0);
            writeFile(at(folder, "localtime"), "Berlin's rules copied");
        },
        [](const QDir &folder) { writeFile(at(folder, "localtime"), "New York's rules copied"); },
    };
    const QDir testFolder(m_folder->path());
    linkTo("Berlin");
    Clock::TimeZoneWatch watch(path("localtime"));
    int step = 0;
    for (const Entry change : changes) {
        ++step;
        change(testFolder);
        QVERIFY2(readable(watch), qPrintable(QStringLiteral("change %1 is seen").arg(step)));
        // The watches given up tell of their end once more.
        while (readable(watch))
            watch.takeChanges();
        // lstat() asks about the name itself and doesn't follow a link. It fails after step 3,
        // where the name is gone, and the check on other names is skipped.
        struct stat setting = {};
        if (::lstat(path("localtime").constData(), &setting) != 0)
            continue;
        // Made new after step 1 and rewritten in place after later steps. The check that follows
        // also makes sure that no news is left over to pass for the next step's change.
        writeInto("other", "an entry under another name");
        QVERIFY2(!readable(watch), qPrintable(QStringLiteral("after change %1 another name "
                                                             "wakes nothing")
                                                  .arg(step)));
    }
}

QTEST_GUILESS_MAIN(TestTimeZoneWatch)
#include "tst_timezonewatch.moc"
