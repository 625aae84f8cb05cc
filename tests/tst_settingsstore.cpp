/*
 * Runs SettingsStore against real files in a temporary folder and checks what it reads, what bytes
 * it writes and what it leaves alone. init gives each test and each data row its own folder and
 * points QSettings' user path there; storeFile, writeStoreFile and storeBytes reach the same file
 * without going through the store. A typical test puts a file in place, saves a location, then
 * compares the bytes and the texts read back. The path set in QSettings belongs to the process, so
 * a test that moves it relies on the next init to set it back.
 */
#include "settingsstore.h"
#include "storename.h"

#include "hostile/readonlyfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void emptyStoreReadsEmptyTexts();
    void savedLocationLivesInTheOrganizationFile();
    void textsComeBackExactly_data();
    void textsComeBackExactly();
    void handEditedListStillReadsAsText();
    void failedSaveKeepsTheOldFile();
    void saveOnADamagedFileSucceeds_data();
    void saveOnADamagedFileSucceeds();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void saveKeepsWhatElseTheFileHolds();
    void saveKeepsALinkedFileLinked();
    void saveCreatesTheConfigurationFolder();
    void saveWritesTheFileAsQSettingsWritesIt_data();
    void saveWritesTheFileAsQSettingsWritesIt();
    void saveKeepsThePermissions_data();
    void saveKeepsThePermissions();
    void saveClearsWhatADeadSaveLeft_data();
    void saveClearsWhatADeadSaveLeft();

private:
    QString storeFile() const { return m_folder->filePath(storeName); }
    // The file is closed when the helper returns, so the bytes are written before the store looks.
    // A failed check leaves only the helper; the calling test goes on, though marked as failed.
    void writeStoreFile(const QByteArray &contents) const
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    // A missing file and a folder in its place both come back as empty bytes, like an empty file;
    // a test that must tell them apart needs another check.
    QByteArray storeBytes() const
    {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void compareStored(const QString &land, const QString &city, const QString &zone) const
    {
        QCOMPARE(SettingsStore::read(SettingsStore::landKey), land);
        QCOMPARE(SettingsStore::read(SettingsStore::cityKey), city);
        QCOMPARE(SettingsStore::read(SettingsStore::zoneKey), zone);
    }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSettingsStore::init()
{
    // The new folder is made before the old one is deleted, so the two paths differ and nothing
    // QSettings may still hold for the old file can answer for the new one.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
}

void TestSettingsStore::emptyStoreReadsEmptyTexts()
{
    for (const auto key : {SettingsStore::landKey, SettingsStore::cityKey, SettingsStore::zoneKey})
        QCOMPARE(SettingsStore::read(key), QString());
    // Reading creates nothing.
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

void TestSettingsStore::savedLocationLivesInTheOrganizationFile()
{
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"Berlin"_s, u"60"_s));

    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The keys stand in alphabetical order, not in the order land, city, zone in which
    // saveLocation takes them.
    QCOMPARE(contents, "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    QCOMPARE(SettingsStore::read(SettingsStore::landKey), u"Europe"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::zoneKey), u"60"_s);
}

void TestSettingsStore::textsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("case and spaces") << u"  eUrOpE  "_s;
    // Several of these texts carry signs with a meaning in the INI form: a bare comma splits a
    // value into a list, a semicolon starts a comment, and a leading @ announces an encoded type.
    // They have to be quoted or escaped on the way out and restored on the way in.
    QTest::newRow("comma") << u"60, 70"_s;
    QTest::newRow("quotes") << u"\"Berlin\""_s;
    QTest::newRow("backslash") << u"a\\b"_s;
    QTest::newRow("at sign first") << u"@Variant(x)"_s;
    QTest::newRow("newline") << u"line\nline"_s;
    QTest::newRow("semicolon and hash") << u"; # ="_s;
    QTest::newRow("not latin") << u"\u0666\u0660 Zürich"_s;
}

void TestSettingsStore::textsComeBackExactly()
{
    QFETCH(QString, text);
    QVERIFY(SettingsStore::saveLocation(text, text, text));
    // A fresh process would read the file, not this process's cache.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    for (const auto key : {SettingsStore::landKey, SettingsStore::cityKey, SettingsStore::zoneKey})
        QCOMPARE(SettingsStore::read(key), text);
}

void TestSettingsStore::handEditedListStillReadsAsText()
{
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Tempelo]\nland=Europe\ncity=Berlin, Germany\nzone=60\n");
    file.close();
    // QSettings takes the unquoted comma for a list of two, Berlin and Germany, and such a list
    // does not convert to a text by itself; read has to give the parts joined again.
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin, Germany"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::zoneKey), u"60"_s);
}

void TestSettingsStore::failedSaveKeepsTheOldFile()
{
    // A folder where the file should be: no user, not even root, can
    // write there.
    QVERIFY(QDir(m_folder->path()).mkdir(storeName));
    // Has to be set up before the save. It also demands the warning: if no message matches, the
    // test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    QVERIFY(!SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QVERIFY(QFileInfo(storeFile()).isDir());
}

void TestSettingsStore::saveOnADamagedFileSucceeds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QByteArray noise;
    // The bytes look random but are the same on each run. 7919 is odd, so each round of 256 steps
    // takes all 256 byte values once, and the 4096 bytes are 16 such rounds, with NUL, brackets
    // and line ends among them.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    QTest::newRow("random bytes") << noise;
    QTest::newRow("section never closed") << QByteArray("[Tempelo\nzone=60\n");
    QTest::newRow("line without equals sign") << QByteArray("[Tempelo]\nzone\nsome words\n");
    QTest::newRow("NUL byte") << QByteArray("[Tempelo]\nzone=6\0"
                                            "0\n",
                                            17);
    QTest::newRow("invalid UTF-8") << QByteArray("[Tempelo]\nland=\xff\xfe\xc3\n");
}

void TestSettingsStore::saveOnADamagedFileSucceeds()
{
    // QSettings reports a line it cannot read at any later write, also one
    // that worked; the save must say what happened to the texts.
    QFETCH(QByteArray, contents);
    writeStoreFile(contents);
    // The result is not wanted. The read makes this process meet the damaged lines before the
    // save, so an error noted then is already there when the save runs.
    SettingsStore::read(SettingsStore::zoneKey);
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Only the section is looked for, since other lines of the damaged file may be kept around it.
    QVERIFY(storeBytes().contains("[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n"));
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
}

void TestSettingsStore::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("folder in the file's place") << storeName;
    // The store's lock is no file any more: here the folder of the old lock
    // file's name is one more entry that a failed save leaves as it was.
    QTest::newRow("folder in the lock's place") << storeName + u".lock"_s;
    QTest::newRow("read-only folder") << QString();
}

void TestSettingsStore::failedSaveChangesNothing()
{
    QFETCH(QString, blocker);
    // With a folder in the file's place there is no old location, so reads must give empty texts;
    // in the other rows they must give Berlin.
    const bool fileInPlace = blocker == storeName;
    if (!fileInPlace)
        writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    if (!blocker.isEmpty())
        QVERIFY(QDir(m_folder->path()).mkdir(blocker));
    // Both snapshots are taken before the save. With a folder in the file's place the bytes are
    // empty before and after, so there the list of entries carries the check; Hidden makes it show
    // names with a leading dot too.
    const QByteArray before = storeBytes();
    const QStringList entries = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden);
    {
        // The file and the blocker have to be in place before this guard starts, and its block
        // ends before the last checks, so that they run without it.
        ReadOnlyFolder readOnly(m_folder->path());
        if (blocker.isEmpty() && !readOnly.isReadOnly())
            QSKIP("this machine cannot make a folder read-only for the user running the tests");

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
        // OK does not wait on a lock that never goes away.
        QCOMPARE_LT(clock.elapsed(), 5000);
        // Nothing of the failed save lingers for later reads in this run.
        if (fileInPlace)
            compareStored(QString(), QString(), QString());
        else
            compareStored(u"Europe"_s, u"Berlin"_s, u"60"_s);
    }
    QCOMPARE(storeBytes(), before);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    // Once the way is clear the next read still writes nothing.
    if (!fileInPlace)
        compareStored(u"Europe"_s, u"Berlin"_s, u"60"_s);
    QCOMPARE(storeBytes(), before);
}

void TestSettingsStore::saveKeepsWhatElseTheFileHolds()
{
    // Zone and zone in one section differ only in case. Saving zone must leave Zone=99 as it is,
    // and the Zone of [Other] as well.
    writeStoreFile("[General]\ntheme=dark\n\n[Other]\nZone=12\n\n"
                   "[Tempelo]\nZone=99\nzone=60\n");
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    QSettings store(storeFile(), QSettings::IniFormat);
    QCOMPARE(store.value(u"theme"_s).toString(), u"dark"_s);
    QCOMPARE(store.value(u"Other/Zone"_s).toString(), u"12"_s);
    QCOMPARE(store.value(u"Tempelo/Zone"_s).toString(), u"99"_s);
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
}

void TestSettingsStore::saveKeepsALinkedFileLinked()
{
    // A store linked into a folder that is synced between machines.
    QTemporaryDir synced;
    QVERIFY(synced.isValid());
    const QString target = synced.filePath(storeName);
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    file.close();
    QVERIFY(QFile::link(target, storeFile()));

    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Moving a finished file over the link would turn it into a plain file and leave the synced
    // copy old, so both the link and the target's bytes are checked.
    QVERIFY(QFileInfo(storeFile()).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
}

void TestSettingsStore::saveCreatesTheConfigurationFolder()
{
    const QString folder = m_folder->filePath(u"not/there/yet"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"London"_s, u"0"_s));
    QFile file(folder + u'/' + storeName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=London\nland=Europe\nzone=0\n");
}

void TestSettingsStore::saveWritesTheFileAsQSettingsWritesIt_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("text");
    const QByteArray berlin("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    QTest::newRow("empty store") << QByteArray() << u"Tokyo"_s;
    QTest::newRow("saved location") << berlin << u"Tokyo"_s;
    QTest::newRow("spaces around") << berlin << u"  eUrOpE  "_s;
    QTest::newRow("comma, semicolon, equals sign") << berlin << u"a,b; c=d"_s;
    QTest::newRow("quotes and backslash") << berlin << u"\"a\\b\""_s;
    QTest::newRow("at sign first") << berlin << u"@Variant(x)"_s;
    // The literal is cut after \x01 because C++ would read a following f as one more hex digit.
    QTest::newRow("control characters") << berlin
                                        << u"a\nb\tc\rd\ae\x01"
                                           "f\x7f"_s;
    // The length 6 is given because the text has a NUL inside. After the escaped NUL, the hex
    // digits b, c and 9 could be read as part of the escape, so QSettings escapes them too; g
    // cannot and stays plain.
    QTest::newRow("NUL before hex digits") << berlin << QString::fromUtf16(u"a\0bc9g", 6);
    QTest::newRow("not latin") << berlin << u"\u0666\u0660 Zürich \U0001F600"_s;
    // QSettings keeps keys without a group under [General], so a group really named General is
    // written [%General]. Special characters in names are percent-encoded, and a backslash in a
    // key marks a subgroup.
    QTest::newRow("other groups and keys")
        << QByteArray("[General]\ntheme=dark\n\n[Other]\nZone=12\nsub\\key=1\n\n"
                      "[%General]\nx=1\n\n[Tempelo]\nZone=99\nzone=60\n\n[a%20b]\n%E4=%U4E2D\n")
        << u"Tokyo"_s;
    QTest::newRow("lists")
        << QByteArray(
               "[Tempelo]\nlist=a, b, \"c,d\"\none=\"x, \"\nmixed=@Invalid(), @ByteArray(q)\n")
        << u"Tokyo"_s;
    // A leading @ names the type of a value, while @@ begins a plain text that starts with @. The
    // save must keep both the types and that difference.
    QTest::newRow("encoded values")
        << QByteArray("[Tempelo]\nbytes=@ByteArray(\\0\\xff\\x7f)\nrect=@Rect(1 2 3 4)\n"
                      "size=@Size(5 6)\npoint=@Point(-7 8)\nnone=@Invalid()\n"
                      "text=@@at\nwithnul=@String(a\\0b)\n"
                      "variant=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQDate\\0\\0%\\x86\\xe3)\"\n")
        << u"Tokyo"_s;
}

void TestSettingsStore::saveWritesTheFileAsQSettingsWritesIt()
{
    // What QSettings itself writes for the same settings into a new file
    // is the form readers expect, byte for byte.
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    if (!contents.isEmpty())
        writeStoreFile(contents);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString expectedFile = elsewhere.filePath(u"expected.conf"_s);
    {
        // This reads the store before saveLocation changes it. Its keys and values, with the three
        // new texts set on top, make up the expected file.
        const QSettings earlier(QSettings::NativeFormat, QSettings::UserScope,
                                SettingsStore::organization);
        QSettings expected(expectedFile, QSettings::IniFormat);
        const QStringList keys = earlier.allKeys();
        for (const QString &name : keys)
            expected.setValue(name, earlier.value(name));
        expected.setValue(u"Tempelo/land"_s, text);
        expected.setValue(u"Tempelo/city"_s, text);
        expected.setValue(u"Tempelo/zone"_s, text);
        expected.sync();
        QCOMPARE(expected.status(), QSettings::NoError);
    }
    QFile expected(expectedFile);
    QVERIFY(expected.open(QIODevice::ReadOnly));

    QVERIFY(SettingsStore::saveLocation(text, text, text));
    QCOMPARE(storeBytes(), expected.readAll());
}

void TestSettingsStore::saveKeepsThePermissions_data()
{
    QTest::addColumn<bool>("existing");
    // Modes are octal. The row without a file does not use this column.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("saved");
    // A new store is the user's alone.
    QTest::newRow("new store") << false << 0 << 0600;
    QTest::newRow("readable by all") << true << 0644 << 0644;
    QTest::newRow("readable by the group") << true << 0640 << 0640;
    QTest::newRow("the user's alone") << true << 0600 << 0600;
}

void TestSettingsStore::saveKeepsThePermissions()
{
    QFETCH(bool, existing);
    QFETCH(int, mode);
    QFETCH(int, saved);
    // A fixed mask makes the result independent of the user's own. With 022 a file created with
    // the usual 0666 ends up as 0644, so the rows that expect 0600 and 0640 cannot pass by that
    // default.
    const mode_t mask = ::umask(022);
    if (existing) {
        writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
        QCOMPARE(::chmod(QFile::encodeName(storeFile()).constData(), mode_t(mode)), 0);
    }
    // The result is checked only after the mask is back, since a failing check returns at once and
    // the mask belongs to the whole process.
    const bool done = SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    ::umask(mask);
    QVERIFY(done);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &status), 0);
    // Leaves out the file type bits: 0100644 becomes 0644.
    QCOMPARE(int(status.st_mode & 07777), saved);
}

void TestSettingsStore::saveClearsWhatADeadSaveLeft_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("stays");
    // A save killed after naming its finished file, or a power cut then.
    QTest::newRow("draft of a killed save") << storeName + u".tempelo-save"_s << false << false;
    // No lock file is used any more; whatever has that name is not ours.
    QTest::newRow("folder in the lock's place") << storeName + u".lock"_s << true << true;
    QTest::newRow("lock file of another program") << storeName + u".lock"_s << false << true;
}

void TestSettingsStore::saveClearsWhatADeadSaveLeft()
{
    QFETCH(QString, entry);
    QFETCH(bool, isFolder);
    QFETCH(bool, stays);
    writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    const QString path = m_folder->filePath(entry);
    if (isFolder) {
        QVERIFY(QDir(m_folder->path()).mkdir(entry));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Tempelo]\ncity=Lon");
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Half a second leaves little room for waiting on a leftover lock entry.
    QCOMPARE_LT(clock.elapsed(), 500);
    QCOMPARE(storeBytes(), "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
    QStringList expected{storeName};
    if (stays)
        expected.append(entry);
    // entryList returns sorted names, so the expected list is sorted alike. With stays false it
    // holds the store alone, so a draft left behind fails the comparison.
    expected.sort();
    QCOMPARE(
        QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        expected);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
