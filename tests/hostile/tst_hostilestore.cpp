// The real windows on settings the program did not write itself: files
// edited by hand, broken by a crashed editor or a sync tool, folders in the
// file's place, and a second copy of the program saving at the same time.
// Whatever the file holds, the program starts, shows a count only for an
// offset it can compute, opens Setup, and writes nothing before an OK.
#include "heldlock.h"
#include "readonlyfolder.h"
#include "scopedvariable.h"
#include "settingsstore.h"
#include "storename.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How the settings file's place is spoiled besides what it holds.
enum class Obstacle {
    None,
    FolderInTheFilesPlace,
    FileWithoutReadPermission,
    ReadOnlyFolder,
    FolderInTheLocksPlace,
};

bool runsAsRoot()
{
    return geteuid() == 0;
}

QByteArray storeWith(const QByteArray &continent, const QByteArray &city, const QByteArray &offset)
{
    return "[Tempelo]\nland=" + continent + "\ncity=" + city + "\nzone=" + offset + "\n";
}

// The lines a save of this location writes, in the order the file keeps.
QByteArray savedLines(const QString &continent, const QString &city, const QString &offset)
{
    return "city=" + city.toUtf8() + "\nland=" + continent.toUtf8() + "\nzone=" + offset.toUtf8() +
           "\n";
}

// The exact file such a save leaves in an otherwise empty store.
QByteArray savedFile(const QString &continent, const QString &city, const QString &offset)
{
    return "[Tempelo]\n" + savedLines(continent, city, offset);
}

// The environment of a save helper with a library loaded ahead of the C
// library.
QProcessEnvironment preloading(const char *library)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QString::fromUtf8(library));
    // A sanitized build wants its runtime first among the libraries; the
    // preloaded one comes before it and asks for nothing it provides.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s, (sanitizer.isEmpty() ? QString() : sanitizer + u':') +
                                              u"verify_asan_link_order=0"_s);
    return environment;
}

// Whether no save holds the store folder's lock, as a save's helper does
// until it has put the new file in place.
bool noSaveRunsIn(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

QString countTitle(const QString &count)
{
    return count.isEmpty() ? u"Tempelo V1.2"_s : count + u" Beats (Tempelo V1.2)"_s;
}

} // namespace

Q_DECLARE_METATYPE(Obstacle)

class TestHostileStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsSetsUpAndSavesWhateverTheFileHolds_data();
    void startsSetsUpAndSavesWhateverTheFileHolds();
    void twoCopiesSavingAtOnceLeaveOneWholeLocation();
    void savesCutOffAtAnyMomentLeaveOnlyTheStore_data();
    void savesCutOffAtAnyMomentLeaveOnlyTheStore();
    void groupKillBetweenNamingAndRenamingStillSaves();
    void savesAtOnceWhereTheFolderCannotBeLocked_data();
    void savesAtOnceWhereTheFolderCannotBeLocked();
    void startsAndSavesPastAFifoInTheStoresPlace_data();
    void startsAndSavesPastAFifoInTheStoresPlace();
    void startRemovesTheDraftOfASaveCutOff();
    void savesPastFullScratchPlaces_data();
    void savesPastFullScratchPlaces();

private:
    QString storeFile() const { return m_fixture->storeFile(); }
    QByteArray storeBytes() const { return m_fixture->storeBytes(); }
    QStringList folderEntries() const { return m_fixture->folderEntries(); }
    QString folder() const { return m_fixture->folder(); }
    SetupWindow *dialog() const { return m_fixture->dialog(); }

    std::unique_ptr<WindowFixture> m_fixture;
};

void TestHostileStore::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void TestHostileStore::cleanup()
{
    QFile::setPermissions(storeFile(), QFile::ReadOwner | QFile::WriteOwner);
    m_fixture.reset();
}

void TestHostileStore::startsSetsUpAndSavesWhateverTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QTime>("clock");
    // What the start leaves: the offset holder's text and the count shown
    // (empty: the display stays blank).
    QTest::addColumn<QString>("offsetHeld");
    QTest::addColumn<QString>("count");
    // What Setup then selects in the dialog.
    QTest::addColumn<QString>("setupContinent");
    QTest::addColumn<QString>("setupCity");

    const QTime afternoon(14, 0, 0);
    const QByteArray berlin = storeWith("Europe", "Berlin", "60");
    auto row = [&](const char *name, const QByteArray &contents, const QString &offsetHeld,
                   const QString &count, const QString &setupContinent = u"Europe"_s,
                   const QString &setupCity = u"Berlin"_s) {
        QTest::newRow(name) << contents << Obstacle::None << afternoon << offsetHeld << count
                            << setupContinent << setupCity;
    };
    auto offsetRow = [&](const char *name, const QByteArray &offset, const QString &offsetHeld,
                         const QString &count, QTime clock = QTime(14, 0, 0)) {
        QTest::newRow(name) << storeWith("Europe", "Berlin", offset) << Obstacle::None << clock
                            << offsetHeld << count << u"Europe"_s << u"Berlin"_s;
    };
    auto obstacleRow = [&](const char *name, Obstacle obstacle, const QString &offsetHeld,
                           const QString &count) {
        QTest::newRow(name) << berlin << obstacle << afternoon << offsetHeld << count << u"Europe"_s
                            << u"Berlin"_s;
    };

    row("saved location as the program writes it", berlin, u"60"_s, u"542"_s);
    row("empty file", QByteArray(), u"0"_s, QString());
    QByteArray noise;
    for (int i = 0; i < 8192; ++i)
        noise += char((i * 7919 + (i >> 5) * 104729) % 251);
    row("random bytes", noise, u"0"_s, QString());
    row("random bytes after the location", berlin + noise, u"60"_s, u"542"_s);
    row("invalid UTF-8 in the continent", storeWith("Eur\xc3ope", "Berlin", "60"), u"0"_s,
        QString());
    row("invalid UTF-8 in the offset", storeWith("Europe", "Berlin", "6\xff\xfe"),
        u"6\ufffd\ufffd"_s, QString());
    row("NUL byte in the city", storeWith("Europe", QByteArray("Ber\0lin", 7), "60"), u"0"_s,
        QString(), u"Europe"_s, u"Amsterdam"_s);
    row("line of a megabyte", berlin + QByteArray(1 << 20, 'x') + "\n", u"60"_s, u"542"_s);
    row("keys in other case", "[Tempelo]\nLand=Asia\nCity=Tokyo\nZone=540\n", u"0"_s, QString());
    row("group in other case", "[tempelo]\nland=Asia\ncity=Tokyo\nzone=540\n", u"0"_s, QString());
    row("group spelled differently", "[Tempello]\nland=Asia\ncity=Tokyo\nzone=540\n", u"0"_s,
        QString());
    row("group name with spaces around", "[ Tempelo ]\nland=Asia\ncity=Tokyo\nzone=540\n", u"540"_s,
        u"208"_s, u"Asia"_s, u"Tokyo"_s);
    row("continent of a megabyte", storeWith(QByteArray(1 << 20, 'E'), "Berlin", "60"), u"0"_s,
        QString());
    row("offset of a megabyte", storeWith("Europe", "Berlin", QByteArray(1 << 20, '6')),
        QString(1 << 20, u'6'), QString());
    row("values in quotes", storeWith("\"Europe\"", "\"Berlin\"", "\"60\""), u"60"_s, u"542"_s);
    row("comma in the offset", storeWith("Europe", "Berlin", "60,70"), u"60, 70"_s, QString());
    row("comma in the city", storeWith("Europe", "Berlin, Germany", "60"), u"0"_s, QString(),
        u"Europe"_s, u"Amsterdam"_s);
    row("backslash in the city", storeWith("Europe", "Ber\\\\lin", "60"), u"0"_s, QString(),
        u"Europe"_s, u"Amsterdam"_s);
    row("escaped newline in the offset", storeWith("Europe", "Berlin", "60\\n"), u"60\n"_s,
        QString());
    row("newline inside quotes", storeWith("Europe", "Berlin", "\"6\n0\""), u"6\n0"_s, QString());
    row("unbalanced quote", storeWith("\"Europe", "Berlin", "60"), u"0"_s, QString());

    offsetRow("offset 1e9", "1e9", u"1e9"_s, QString());
    offsetRow("offset 99999", "99999", u"99999"_s, QString());
    // The count leaves the 16-bit range late in the day at -45746 and
    // early in the day at 47187; one minute nearer it still fits.
    offsetRow("offset -45746 late in the day", "-45746", u"-45746"_s, QString(), QTime(23, 59, 59));
    offsetRow("offset -45745 late in the day", "-45745", u"-45745"_s, u"32767"_s,
              QTime(23, 59, 59));
    offsetRow("offset -45746 in the afternoon", "-45746", u"-45746"_s, u"32351"_s);
    offsetRow("offset 47187 at midnight", "47187", u"47187"_s, QString(), QTime(0, 0, 0));
    offsetRow("offset 47186 at midnight", "47186", u"47186"_s, u"-32768"_s, QTime(0, 0, 0));
    offsetRow("offset 0x3C", "0x3C", u"0x3C"_s, QString());
    offsetRow("offset with spaces around", "\"  60  \"", u"  60  "_s, u"542"_s);
    offsetRow("offset in Arabic-Indic digits", "\xd9\xa6\xd9\xa0", u"\u0666\u0660"_s, QString());
    offsetRow("offset of letters", "sixty", u"sixty"_s, QString());
    offsetRow("offset of only a sign", "-", u"-"_s, QString());
    offsetRow("offset 0 of a city on UTC", "0", u"0"_s, u"583"_s);

    // A known continent and city with an offset that is not one, and the
    // reverse.
    row("valid location with a broken offset", storeWith("Europe", "Berlin", "6O"), u"6O"_s,
        QString());
    row("unknown continent with a valid city and offset", storeWith("Atlantis", "Berlin", "60"),
        u"0"_s, QString());
    row("city of another continent", storeWith("Europe", "Tokyo", "540"), u"0"_s, QString(),
        u"Europe"_s, u"Amsterdam"_s);

    obstacleRow("folder in the file's place", Obstacle::FolderInTheFilesPlace, u"0"_s, QString());
    // Root reads a file whatever its permissions say.
    if (runsAsRoot())
        obstacleRow("file without read permission, read by root",
                    Obstacle::FileWithoutReadPermission, u"60"_s, u"542"_s);
    else
        obstacleRow("file without read permission", Obstacle::FileWithoutReadPermission, u"0"_s,
                    QString());
    obstacleRow("read-only folder", Obstacle::ReadOnlyFolder, u"60"_s, u"542"_s);
    obstacleRow("folder in the lock's place", Obstacle::FolderInTheLocksPlace, u"60"_s, u"542"_s);
}

void TestHostileStore::startsSetsUpAndSavesWhateverTheFileHolds()
{
    QFETCH(QByteArray, contents);
    QFETCH(Obstacle, obstacle);
    QFETCH(QTime, clock);
    QFETCH(QString, offsetHeld);
    QFETCH(QString, count);
    QFETCH(QString, setupContinent);
    QFETCH(QString, setupCity);

    if (obstacle == Obstacle::FolderInTheFilesPlace) {
        QVERIFY(QDir(folder()).mkdir(storeName));
    } else {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    if (obstacle == Obstacle::FileWithoutReadPermission)
        QVERIFY(QFile::setPermissions(storeFile(), QFile::WriteOwner));
    // The store's lock is on its folder and names no file, so a folder named
    // as a lock file beside the store blocks nothing by itself; held by something that never lets
    // go, the lock is waited for a moment, and OK then saves without it.
    std::optional<HeldLock> heldLock;
    if (obstacle == Obstacle::FolderInTheLocksPlace) {
        QVERIFY(QDir(folder()).mkdir(storeName + u".lock"_s));
        heldLock.emplace(folder());
        QVERIFY(heldLock->isHeld());
    }
    std::optional<ReadOnlyFolder> readOnly;
    if (obstacle == Obstacle::ReadOnlyFolder) {
        readOnly.emplace(folder());
        if (!readOnly->isReadOnly())
            QSKIP("this machine cannot make a folder read-only for the user running the tests");
    }
    const QByteArray before = storeBytes();
    const QStringList entriesBefore = folderEntries();

    // The program starts and shows what it can make of the file.
    m_fixture->now = clock;
    MainWindow &form1 = m_fixture->start();
    QCOMPARE(m_fixture->offsetText(), offsetHeld);
    QLabel *display = m_fixture->mainControl<QLabel>("countLabel");
    QVERIFY(display);
    QCOMPARE(display->text(), count);
    QCOMPARE(form1.windowTitle(), countTitle(count));
    QTimer *tick = m_fixture->mainControl<QTimer>("tickTimer");
    QVERIFY(tick && tick->isActive());
    QTimerEvent tickEvent(tick->timerId());
    QCoreApplication::sendEvent(tick, &tickEvent);
    QCOMPARE(display->text(), count);
    QCOMPARE(form1.windowTitle(), countTitle(count));

    // Setup opens the dialog on a location that can be confirmed.
    QPushButton *setup = m_fixture->mainControl<QPushButton>("setupButton");
    QVERIFY(setup);
    QTest::mouseClick(setup, Qt::LeftButton);
    SetupWindow *form2 = dialog();
    QVERIFY(form2);
    QCOMPARE(form2->parent(), &form1);
    QVERIFY(form2->isVisible());
    QCOMPARE(form2->continentText(), setupContinent);
    QCOMPARE(form2->cityText(), setupCity);

    // Nothing so far has written anything.
    QCOMPARE(storeBytes(), before);
    QCOMPARE(folderEntries(), entriesBefore);

    // OK confirms another location for this run whether or not it can be
    // saved.
    QVERIFY(form2->selectContinent(u"Asia"_s));
    QVERIFY(form2->selectCity(u"Tokyo"_s));
    const bool saveFails = obstacle == Obstacle::FolderInTheFilesPlace ||
                           obstacle == Obstacle::ReadOnlyFolder ||
                           (obstacle == Obstacle::FileWithoutReadPermission && !runsAsRoot());
    // One warning on standard error where the save fails, none where it
    // works.
    const QRegularExpression saveWarning(u"could not save the location"_s);
    if (saveFails)
        QTest::ignoreMessage(QtWarningMsg, saveWarning);
    QTest::failOnWarning(saveWarning);
    QPushButton *ok = m_fixture->dialogControl<QPushButton>("okButton");
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog());
    QCOMPARE(m_fixture->offsetText(), u"540"_s);

    if (saveFails) {
        QCOMPARE(storeBytes(), before);
        QCOMPARE(folderEntries(), entriesBefore);
        // The next Setup finds what the file still holds, not the location
        // that could not be saved.
        QTest::mouseClick(setup, Qt::LeftButton);
        QVERIFY(dialog());
        QCOMPARE(dialog()->continentText(), setupContinent);
        QCOMPARE(dialog()->cityText(), setupCity);
        QCOMPARE(storeBytes(), before);
        return;
    }
    QCOMPARE(SettingsStore::read(SettingsStore::continentKey), u"Asia"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Tokyo"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::offsetKey), u"540"_s);
    QVERIFY(storeBytes().contains(savedLines(u"Asia"_s, u"Tokyo"_s, u"540"_s)));
}

void TestHostileStore::twoCopiesSavingAtOnceLeaveOneWholeLocation()
{
    // Two copies press OK over and over, each with a location of its own,
    // while a third reads the file as often as it can: every read finds one
    // copy's three texts together, never a mixture or a part of a file.
    const QStringList first{u"Asia"_s, u"Tokyo"_s, u"540"_s};
    const QStringList second{u"North America"_s, u"Chicago"_s, u"-360"_s};
    const QByteArray firstFile = savedFile(first[0], first[1], first[2]);
    const QByteArray secondFile = savedFile(second[0], second[1], second[2]);
    const QString times = u"200"_s;

    QProcess copies[2];
    const QStringList *locations[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        copies[i].setProcessChannelMode(QProcess::ForwardedChannels);
        copies[i].start(QStringLiteral(TEMPELO_SAVE_HELPER),
                        QStringList{folder()} + *locations[i] + QStringList{times});
    }
    for (QProcess &copy : copies)
        QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));

    int reads = 0;
    int firstSeen = 0;
    int secondSeen = 0;
    auto running = [&] {
        return copies[0].state() != QProcess::NotRunning ||
               copies[1].state() != QProcess::NotRunning;
    };
    while (running()) {
        const QByteArray bytes = storeBytes();
        ++reads;
        if (bytes == firstFile)
            ++firstSeen;
        else if (bytes == secondFile)
            ++secondSeen;
        else
            QVERIFY2(bytes.isEmpty() && firstSeen + secondSeen == 0,
                     qPrintable(u"the store held: "_s + QString::fromUtf8(bytes)));
        for (QProcess &copy : copies)
            copy.waitForFinished(0);
    }
    for (QProcess &copy : copies) {
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        // Every save of both copies reached the disk.
        QCOMPARE(copy.exitCode(), 0);
    }
    const QByteArray last = storeBytes();
    QVERIFY(last == firstFile || last == secondFile);
    QVERIFY(reads > 0);
    // No lock or draft file is left behind.
    QCOMPARE(folderEntries(), QStringList{storeName});
}

void TestHostileStore::savesCutOffAtAnyMomentLeaveOnlyTheStore_data()
{
    QTest::addColumn<bool>("wholeGroup");
    QTest::newRow("the copy killed") << false;
    // As the end of a session kills every process of the program's group.
    QTest::newRow("the copy's process group killed") << true;
}

void TestHostileStore::savesCutOffAtAnyMomentLeaveOnlyTheStore()
{
    // A copy of the program is killed outright (a crash, a logout, a power
    // cut) at a random moment of its save, again and again, each time from
    // the store the last one left. Afterwards the store holds one whole
    // location and the folder holds nothing else: no draft, no lock; nor is
    // any of the saves' scratch folders left once the next save has run.
    QFETCH(bool, wholeGroup);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    const QStringList locations[2] = {{u"Asia"_s, u"Tokyo"_s, u"540"_s},
                                      {u"North America"_s, u"Chicago"_s, u"-360"_s}};
    const QByteArray files[2] = {savedFile(locations[0][0], locations[0][1], locations[0][2]),
                                 savedFile(locations[1][0], locations[1][1], locations[1][2])};
    auto save = [&](const QStringList &location, const QString &times) {
        auto copy = std::make_unique<QProcess>();
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->setProcessEnvironment(environment);
        if (wholeGroup)
            copy->setChildProcessModifier([] { ::setpgid(0, 0); });
        copy->start(QStringLiteral(TEMPELO_SAVE_HELPER),
                    QStringList{folder()} + location + QStringList{times});
        return copy;
    };
    {
        const auto first = save(locations[0], u"1"_s);
        QVERIFY(first->waitForFinished());
        QCOMPARE(first->exitCode(), 0);
    }

    // A save that a killed copy began may still be finishing in a process of
    // its own; a later copy waits for it through the store's lock, as this
    // check does.
    const QByteArray folderName = QFile::encodeName(folder());
    auto waitForSavesToEnd = [&] {
        const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        for (int tries = 0; tries < 1000 && ::flock(folder, LOCK_EX | LOCK_NB) != 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(folder);
    };

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const int kills = 200;
    int runsLeavingSomething = 0;
    QStringList leftBehind;
    for (int run = 0; run < kills; ++run) {
        const int which = run % 2;
        const auto copy = save(locations[which], u"endless"_s);
        QVERIFY2(copy->waitForReadyRead(10000), "the saving copy did not begin to save");
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        const pid_t pid = pid_t(copy->processId());
        ::kill(wholeGroup ? -pid : pid, SIGKILL);
        QVERIFY(copy->waitForFinished());
        QCOMPARE(copy->exitStatus(), QProcess::CrashExit);
        waitForSavesToEnd();

        const QByteArray bytes = storeBytes();
        QVERIFY2(
            bytes == files[0] || bytes == files[1],
            qPrintable(u"after kill %1 the store held: "_s.arg(run) + QString::fromUtf8(bytes)));
        QStringList extra = folderEntries();
        extra.removeAll(storeName);
        if (!extra.isEmpty()) {
            ++runsLeavingSomething;
            leftBehind += extra;
            // Judge every run on its own.
            for (const QString &name : std::as_const(extra)) {
                const QString path = QDir(folder()).filePath(name);
                QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
            }
        }
    }
    QVERIFY2(runsLeavingSomething == 0,
             qPrintable(u"%1 of %2 killed saves left %3 entries beside the store, such as %4"_s
                            .arg(runsLeavingSomething)
                            .arg(kills)
                            .arg(leftBehind.size())
                            .arg(leftBehind.mid(0, 4).join(u", "))));

    // The next OK saves as if nothing had happened.
    const auto later = save(locations[1], u"1"_s);
    QVERIFY(later->waitForFinished());
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(storeBytes(), files[1]);
    QCOMPARE(folderEntries(), QStringList{storeName});
    QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestHostileStore::groupKillBetweenNamingAndRenamingStillSaves()
{
    // The end of a session kills the program's whole process group in the
    // very moment its save has named the finished file: the save's helper,
    // in a group of its own, still puts the file in place.
    QFile store(storeFile());
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write(savedFile(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    store.close();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString renaming = elsewhere.filePath(u"renaming"_s);
    QProcessEnvironment environment = preloading(TEMPELO_SLOW_RENAME);
    environment.insert(u"TEMPELO_RENAME_SEEN"_s, renaming);
    environment.insert(u"TEMPELO_RENAME_PAUSE_MS"_s, u"300"_s);

    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.setProcessEnvironment(environment);
    copy.setChildProcessModifier([] { ::setpgid(0, 0); });
    copy.start(QStringLiteral(TEMPELO_SAVE_HELPER),
               QStringList{folder(), u"North America"_s, u"Chicago"_s, u"-360"_s, u"1"_s});
    QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(renaming), 10000);
    // The moment is the one asked for: the draft has its name.
    QCOMPARE(folderEntries(), (QStringList{storeName, storeName + u".tempelo-save"_s}));
    ::kill(-pid_t(copy.processId()), SIGKILL);
    QVERIFY(copy.waitForFinished());
    QCOMPARE(copy.exitStatus(), QProcess::CrashExit);

    QTRY_VERIFY_WITH_TIMEOUT(noSaveRunsIn(folder()), 10000);
    QCOMPARE(storeBytes(), savedFile(u"North America"_s, u"Chicago"_s, u"-360"_s));
    QCOMPARE(folderEntries(), QStringList{storeName});
}

void TestHostileStore::savesAtOnceWhereTheFolderCannotBeLocked_data()
{
    // flock on a home on NFS, emulated by byte-range locks, fails on a
    // folder opened for reading.
    QTest::addColumn<int>("error");
    QTest::newRow("bad descriptor (EBADF)") << EBADF;
    QTest::newRow("no locks available (ENOLCK)") << ENOLCK;
    QTest::newRow("not supported (EOPNOTSUPP)") << EOPNOTSUPP;
}

void TestHostileStore::savesAtOnceWhereTheFolderCannotBeLocked()
{
    QFETCH(int, error);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString seen = elsewhere.filePath(u"flock refused"_s);
    QProcessEnvironment environment = preloading(TEMPELO_FLOCK_FAILS);
    environment.insert(u"TEMPELO_FLOCK_ERRNO"_s, QString::number(error));
    environment.insert(u"TEMPELO_FLOCK_SEEN"_s, seen);

    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    copy.start(QStringLiteral(TEMPELO_SAVE_HELPER),
               QStringList{folder(), u"Asia"_s, u"Tokyo"_s, u"540"_s, u"3"_s});
    QVERIFY2(copy.waitForFinished(), qPrintable(copy.errorString()));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);
    // Three saves, none of them waiting on the lock.
    QCOMPARE_LT(clock.elapsed(), 3000);
    QVERIFY2(QFile::exists(seen), "the library that makes flock fail was not in place");
    QCOMPARE(storeBytes(), savedFile(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE(folderEntries(), QStringList{storeName});
}

void TestHostileStore::startsAndSavesPastAFifoInTheStoresPlace_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("FIFO in the file's place") << false;
    QTest::newRow("link to a FIFO in the file's place") << true;
}

void TestHostileStore::startsAndSavesPastAFifoInTheStoresPlace()
{
    // Opened for reading, a FIFO would hold the program for as long as no
    // one writes into it: it is a store that cannot be read, and no save
    // replaces it.
    QFETCH(bool, linked);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString fifo = linked ? elsewhere.filePath(storeName) : storeFile();
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (linked)
        QVERIFY(QFile::link(fifo, storeFile()));
    const QStringList entriesBefore = folderEntries();
    auto isFifo = [&] {
        struct stat status;
        return ::stat(QFile::encodeName(storeFile()).constData(), &status) == 0 &&
               S_ISFIFO(status.st_mode);
    };

    auto &window = m_fixture->start();
    QCOMPARE(m_fixture->beatDisplay(), QString());
    QCOMPARE(window.windowTitle(), countTitle(QString()));
    QPushButton *setup = m_fixture->mainControl<QPushButton>("setupButton");
    QVERIFY(setup);
    QTest::mouseClick(setup, Qt::LeftButton);
    QVERIFY(dialog());
    QCOMPARE(dialog()->continentText(), u"Europe"_s);
    QCOMPARE(dialog()->cityText(), u"Berlin"_s);
    QVERIFY(dialog()->selectContinent(u"Asia"_s));
    QVERIFY(dialog()->selectCity(u"Tokyo"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    QPushButton *ok = m_fixture->dialogControl<QPushButton>("okButton");
    QVERIFY(ok);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE_LT(clock.elapsed(), 1000);
    m_fixture->settle();
    QVERIFY(!dialog());
    // The choice holds for this run all the same.
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), u"208"_s);
    QVERIFY(isFifo());
    QCOMPARE(QFileInfo(storeFile()).isSymLink(), linked);
    QCOMPARE(folderEntries(), entriesBefore);
}

void TestHostileStore::startRemovesTheDraftOfASaveCutOff()
{
    // A whole session killed between a save's naming of its new file and
    // the rename leaves that draft beside the store, and its scratch folder
    // with a copy of the settings in the runtime folder; the next start
    // takes the saved location and removes both.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const QString scratch = u"tempelo-save-%1-99999999-dead01"_s.arg(::geteuid());
    QVERIFY(QDir(runtime.path()).mkdir(scratch));
    QFile copy(runtime.filePath(scratch + u"/settings.conf"_s));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write("[Tempelo]\nzone=60\n");
    copy.close();
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    const QString draft = storeFile() + u".tempelo-save"_s;
    {
        QFile file(draft);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
    }
    m_fixture->start();
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s);
    QCOMPARE(folderEntries(), QStringList{storeName});
    QVERIFY(QDir(runtime.path()).isEmpty());
}

void TestHostileStore::savesPastFullScratchPlaces_data()
{
    QTest::addColumn<bool>("temporaryFull");
    QTest::newRow("runtime folder full") << false;
    // Then a private folder beside the settings file serves.
    QTest::newRow("runtime and temporary folders full") << true;
}

void TestHostileStore::savesPastFullScratchPlaces()
{
    // A copy saves with its runtime folder (and its temporary folder) a
    // full file system of its own, mounted where only it sees it.
    QFETCH(bool, temporaryFull);
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    QVERIFY(runtime.isValid() && temporary.isValid() && elsewhere.isValid());
    const QString mounted = elsewhere.filePath(u"mounted"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(u"TMPDIR"_s, temporary.path());
    environment.insert(u"FULL"_s,
                       temporaryFull ? runtime.path() + u' ' + temporary.path() : runtime.path());
    environment.insert(u"MOUNTED"_s, mounted);
    const QString fill = uR"(for folder in $FULL; do
        mount -t tmpfs -o size=64k tmpfs "$folder" || exit 1
        cat /dev/zero >"$folder/fill" 2>/dev/null
    done
    : >"$MOUNTED"
    exec "$@")"_s;
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.setProcessEnvironment(environment);
    copy.start(u"unshare"_s,
               {u"--mount"_s, u"sh"_s, u"-c"_s, fill, u"sh"_s, QStringLiteral(TEMPELO_SAVE_HELPER),
                folder(), u"Asia"_s, u"Tokyo"_s, u"540"_s, u"1"_s});
    copy.waitForFinished();
    if (!QFile::exists(mounted))
        QSKIP("no file system can be mounted here for one process alone (unshare, mount)");
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);
    QCOMPARE(storeBytes(), savedFile(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE(folderEntries(), QStringList{storeName});
    QCOMPARE(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

QTEST_MAIN(TestHostileStore)
#include "tst_hostilestore.moc"
