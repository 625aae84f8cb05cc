/*
 * Runs SettingsStore's reads, saves and clean-ups on real files in temporary folders and compares
 * the outcome byte for byte, entry by entry and by kind of file. init() points QSettings and
 * XDG_RUNTIME_DIR at new folders before every test and every data row, so no row sees what another
 * left. A function ending in _data supplies the rows for the test of the same name. A typical test
 * puts a state in place, often with writeStoreFile(), makes one call on the store, and then checks
 * both the store and the folders around it, since a stray draft or scratch folder counts as a
 * failure too.
 */
#include "heldlock.h"
#include "scopedvariable.h"
#include "settingsstore.h"
#include "storename.h"

#include "readonlyfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What can stand in the store's place besides a file.
enum class Placeholder {
    Fifo,
    // The FIFO lies in another folder, so looking at the entry itself shows just a link; what it
    // leads to has to be looked at before it is opened.
    LinkToAFifo,
    Folder,
    // The link leads to /dev/null, which takes any write and gives nothing back: a save written
    // through it would seem to work and lose the location.
    LinkToADevice,
};

// The usual state before a save. The keys stand in the order in which QSettings writes them, so
// that whole files can be compared.
const QByteArray berlinFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
// What the store must hold, to the byte, after saving Asia, Tokyo and 540 over berlinFile.
const QByteArray tokyoFile("[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");

// Lists names, hidden ones included, sorted by QDir. The System flag matters: without it QDir
// leaves out FIFOs and dangling links, and the tests that compare the entries before and after a
// call would not notice them come or go.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// What a link says, word for word.
QString linkText(const QString &path)
{
    // readlink() writes no closing NUL and returns the length, so the text is built from both. A
    // negative length, for a path that is missing or no link, becomes an empty text.
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, length));
}

// The type bits of the entry itself: lstat() does not follow a link, so a link to a FIFO gives
// S_IFLNK and not S_IFIFO. That shows a link replaced by a file. 0 means that nothing is there.
mode_t kindOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

} // namespace

// What happens to the store while an edit of this program's is made.
enum class Meanwhile {
    // Another process saves a location in the middle of the edit.
    AnotherProcessSaves,
    // The file was changed by hand after it was last read, before the edit.
    ChangedSinceRead,
    // Another program holds the lock on the store and never lets go.
    LockNeverFree,
};

// The enums travel from addColumn() to QFETCH as meta types. The macro has to stand outside any
// namespace and after the definition of the enum.
Q_DECLARE_METATYPE(Placeholder)
Q_DECLARE_METATYPE(Meanwhile)

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void emptyStoreReadsEmptyTexts();
    void savedLocationLivesInTheOrganizationFile();
    void meetCitiesLiveBesideTheLocation();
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
    void saveKeepsHandWrittenKeysAndTheirValues();
    void nothingIsReadFromAStoreThatIsNoFile_data();
    void nothingIsReadFromAStoreThatIsNoFile();
    void saveLeavesAStoreThatIsNoFileInPlace_data();
    void saveLeavesAStoreThatIsNoFileInPlace();
    void saveWritesADanglingLinksTarget_data();
    void saveWritesADanglingLinksTarget();
    void saveGoesOnWhileAnotherProgramHoldsTheLock_data();
    void saveGoesOnWhileAnotherProgramHoldsTheLock();
    void leftoversOfAKilledSaveGoAtStart_data();
    void leftoversOfAKilledSaveGoAtStart();
    void readingChangesNothingInTheFolder();
    void saveTakesTheNextPlaceThatCanHoldItsScratchFolder_data();
    void saveTakesTheNextPlaceThatCanHoldItsScratchFolder();
    void scratchFoldersOfKilledSavesGo_data();
    void scratchFoldersOfKilledSavesGo();
    void editIsOneStepUnderTheLock_data();
    void editIsOneStepUnderTheLock();

private:
    // Worked out anew at each call, so it follows the folder that init() made last. A test that
    // sends QSettings to another folder has to build its own path.
    QString storeFile() const { return m_folder->filePath(storeName); }
    // Replaces the whole file in place and takes no lock, as an editor might. A failed check in
    // here returns from this helper alone: the test is marked as failed but its next lines still
    // run.
    void writeStoreFile(const QByteArray &contents) const
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    // A missing file, a folder in its place and an empty file all give empty bytes. Where the
    // difference matters, entriesOf() or kindOf() has to be checked as well.
    QByteArray storeBytes() const
    {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Asks SettingsStore and not the file, so it also shows whether something of a failed save
    // would still be read in this process.
    void compareStored(const QString &continent, const QString &city, const QString &offset) const
    {
        QCOMPARE(SettingsStore::read(SettingsStore::continentKey), continent);
        QCOMPARE(SettingsStore::read(SettingsStore::cityKey), city);
        QCOMPARE(SettingsStore::read(SettingsStore::offsetKey), offset);
    }
    // Puts something other than a plain file at path, where nothing may stand yet: mkfifo(),
    // mkdir() and link() fail on a name that is taken. For the linked FIFO the target is made in
    // elsewhere, which must live as long as the link is used.
    void makePlaceholder(Placeholder kind, const QString &path, QTemporaryDir &elsewhere) const
    {
        switch (kind) {
        case Placeholder::Fifo:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Placeholder::LinkToAFifo: {
            const QString fifo = elsewhere.filePath(u"fifo"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
            break;
        }
        case Placeholder::Folder:
            QVERIFY(QDir().mkdir(path));
            break;
        case Placeholder::LinkToADevice:
            QVERIFY(QFile::link(u"/dev/null"_s, path));
            break;
        }
    }
    // Shared by the reading and the saving test, so that both meet the same kinds of entry. A new
    // Placeholder needs a row here and a case in makePlaceholder().
    void addPlaceholderRows() const
    {
        QTest::addColumn<Placeholder>("placeholder");
        QTest::newRow("FIFO") << Placeholder::Fifo;
        QTest::newRow("link to a FIFO") << Placeholder::LinkToAFifo;
        QTest::newRow("folder") << Placeholder::Folder;
        QTest::newRow("link to a device") << Placeholder::LinkToADevice;
    }
    // The start of a scratch folder's name, with the effective user's number in it: for user 1000
    // it is tempelo-save-1000-. It has to match the prefix that the store sweeps for, or the
    // folders planted by the tests would be left lying.
    QString scratchPrefix() const { return u"tempelo-save-%1-"_s.arg(::geteuid()); }

    // The folder that QSettings is pointed at, so the store file lies directly in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Where saves make their scratch folders: the runtime folder, and the
    // temporary folder where a test points TMPDIR at it.
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_temporary;
};

void TestSettingsStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Counts for QSettings objects made from here on, so it has to come before the first call on
    // SettingsStore in a test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // Saves make their scratch folder under this path. TMPDIR is left as it is: m_temporary comes
    // into play where a test sets that variable itself.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
}

void TestSettingsStore::emptyStoreReadsEmptyTexts()
{
    // QCOMPARE takes a null and an empty QString for equal, so this asks for no text, whichever of
    // the two it is.
    for (const auto key :
         {SettingsStore::continentKey, SettingsStore::cityKey, SettingsStore::offsetKey})
        QCOMPARE(SettingsStore::read(key), QString());
    // Nothing stored is no fault of the store's.
    QVERIFY(SettingsStore::readLocation().fault == SettingsStore::ReadFault::None);
    // Reading creates nothing.
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

void TestSettingsStore::savedLocationLivesInTheOrganizationFile()
{
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"Berlin"_s, u"60"_s));

    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The whole file is fixed here: the continent is stored as land, the city as city and the
    // offset as zone, in the group Tempelo.
    QCOMPARE(contents, "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    QCOMPARE(SettingsStore::read(SettingsStore::continentKey), u"Europe"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::offsetKey), u"60"_s);
    // Nothing else is left behind, in the settings folder or elsewhere.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{storeName});
    QCOMPARE(entriesOf(m_runtime->path()), QStringList());
}

void TestSettingsStore::meetCitiesLiveBesideTheLocation()
{
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"Berlin"_s, u"60"_s));
    // Saves a single key. The bars are plain text to the store, which gives the list back as one
    // string, and the three keys of the location must outlast this write.
    QVERIFY(SettingsStore::save(SettingsStore::meetKey, u"Berlin|New York|Europe/Kyiv"_s));
    // A fresh process would read the file, not this process's cache.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    QCOMPARE(SettingsStore::read(SettingsStore::meetKey), u"Berlin|New York|Europe/Kyiv"_s);
    compareStored(u"Europe"_s, u"Berlin"_s, u"60"_s);
    // The location saved again keeps the cities.
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    QCOMPARE(SettingsStore::read(SettingsStore::meetKey), u"Berlin|New York|Europe/Kyiv"_s);
    QCOMPARE(entriesOf(m_folder->path()), QStringList{storeName});
}

// Texts that mean something else in an INI file unless they are quoted or escaped: a bare comma
// makes a list, a newline ends the entry, a semicolon can start a comment, and a leading at sign
// marks an encoded value.
void TestSettingsStore::textsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("case and spaces") << u"  eUrOpE  "_s;
    QTest::newRow("comma") << u"60, 70"_s;
    QTest::newRow("quotes") << u"\"Berlin\""_s;
    QTest::newRow("backslash") << u"a\\b"_s;
    QTest::newRow("at sign first") << u"@Variant(x)"_s;
    QTest::newRow("newline") << u"line\nline"_s;
    QTest::newRow("semicolon and hash") << u"; # ="_s;
    QTest::newRow("not latin") << u"\u0666\u0660 Zürich"_s;
}

// One text goes into all three keys, so none of them may trim it, change its case or read it as a
// number.
void TestSettingsStore::textsComeBackExactly()
{
    QFETCH(QString, text);
    QVERIFY(SettingsStore::saveLocation(text, text, text));
    // A fresh process would read the file, not this process's cache.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    for (const auto key :
         {SettingsStore::continentKey, SettingsStore::cityKey, SettingsStore::offsetKey})
        QCOMPARE(SettingsStore::read(key), text);
}

void TestSettingsStore::handEditedListStillReadsAsText()
{
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The city is not quoted, so QSettings reads it as a list of two, Berlin and Germany. The
    // store has to join them again, with the comma and the space, instead of giving back an empty
    // text.
    file.write("[Tempelo]\nland=Europe\ncity=Berlin, Germany\nzone=60\n");
    file.close();
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin, Germany"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::offsetKey), u"60"_s);
}

void TestSettingsStore::failedSaveKeepsTheOldFile()
{
    // A folder where the file should be: no user, not even root, can
    // write there.
    QVERIFY(QDir(m_folder->path()).mkdir(storeName));
    // This also checks that the warning comes: a message announced with ignoreMessage() that never
    // appears fails the test. It has to be announced before the call that gives it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    QVERIFY(!SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QVERIFY(QFileInfo(storeFile()).isDir());
}

void TestSettingsStore::saveOnADamagedFileSucceeds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QByteArray noise;
    // The bytes look random but are the same on every run. As 7919 is odd, 256 steps in a row meet
    // each byte value once, beginning 13, 252, 235; the 4096 bytes hold sixteen such rounds.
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
    // The result does not matter. The read makes QSettings parse the damaged file first, so that
    // the save comes after an error has already been met.
    SettingsStore::read(SettingsStore::offsetKey);
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Looks for the location's group within the file and not for the whole file, since what else a
    // save keeps of the damaged contents differs from row to row.
    QVERIFY(storeBytes().contains("[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n"));
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
}

void TestSettingsStore::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("folder in the file's place") << storeName;
    // The store's lock is on its folder and names no file: a folder named
    // as a lock file beside the store is one more entry that a failed save
    // leaves as it was.
    QTest::newRow("folder in the lock's place") << storeName + u".lock"_s;
    // The row without a name puts nothing in the way: here the folder's permissions alone make the
    // save fail.
    QTest::newRow("read-only folder") << QString();
}

void TestSettingsStore::failedSaveChangesNothing()
{
    QFETCH(QString, blocker);
    // True when a folder takes the place of the store file. Then there is no earlier location: the
    // bytes before and after are empty, and reads must give empty texts.
    const bool fileInPlace = blocker == storeName;
    if (!fileInPlace)
        writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    if (!blocker.isEmpty())
        QVERIFY(QDir(m_folder->path()).mkdir(blocker));
    const QByteArray before = storeBytes();
    // Listed before the folder is made read-only and before the save, so it holds the store file
    // and the blocker of the row and nothing else.
    const QStringList entries = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden);
    {
        // The block ends the life of readOnly before the last comparisons, so that these run with
        // the folder as it was before.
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
    // A draft, a scratch folder or a lock file left by the failed save would show up here as one
    // entry more.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    // Once the way is clear the next read still writes nothing.
    if (!fileInPlace)
        compareStored(u"Europe"_s, u"Berlin"_s, u"60"_s);
    QCOMPARE(storeBytes(), before);
}

void TestSettingsStore::saveKeepsWhatElseTheFileHolds()
{
    // Keys differ by case, so Zone and zone are two settings even in one group: the save may
    // replace zone=60 but must keep Zone=99, and Zone=12 in the other group.
    writeStoreFile("[General]\ntheme=dark\n\n[Other]\nZone=12\n\n"
                   "[Tempelo]\nZone=99\nzone=60\n");
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder->path());
    QSettings store(storeFile(), QSettings::IniFormat);
    // QSettings treats General as the group of keys without a group, so the theme is asked for by
    // its bare name.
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
    // Renaming a finished file onto the store's own path would put a plain file where the link was
    // and leave the synced one old. The save has to work on the path the link leads to.
    QVERIFY(QFileInfo(storeFile()).isSymLink());
    // Opened again by its path, so it reads whichever file bears the name now, also when the save
    // has put a new one there.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
}

void TestSettingsStore::saveCreatesTheConfigurationFolder()
{
    // Three levels are missing, not just the last, so making a single folder would not be enough.
    const QString folder = m_folder->filePath(u"not/there/yet"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"London"_s, u"0"_s));
    // Built from the folder set above, because storeFile() still points into m_folder.
    QFile file(folder + u'/' + storeName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=London\nland=Europe\nzone=0\n");
}

void TestSettingsStore::saveWritesTheFileAsQSettingsWritesIt_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("text");
    // Whether every key has a name that QSettings gives back: then a new file
    // holding the same settings, written by QSettings, has the same bytes.
    QTest::addColumn<bool>("keysNamed");
    const QByteArray berlin("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    QTest::newRow("empty store") << QByteArray() << u"Tokyo"_s << true;
    QTest::newRow("saved location") << berlin << u"Tokyo"_s << true;
    QTest::newRow("spaces around") << berlin << u"  eUrOpE  "_s << true;
    QTest::newRow("comma, semicolon, equals sign") << berlin << u"a,b; c=d"_s << true;
    QTest::newRow("quotes and backslash") << berlin << u"\"a\\b\""_s << true;
    QTest::newRow("at sign first") << berlin << u"@Variant(x)"_s << true;
    // The text is split after \x01 because the f that follows is a hex digit: in one piece the
    // compiler would read \x01f as a single character.
    QTest::newRow("control characters") << berlin
                                        << u"a\nb\tc\rd\ae\x01"
                                           "f\x7f"_s
                                        << true;
    // The length 6 is given because the text holds a NUL, at which a search for its end would
    // stop. The b, c and 9 after it could be taken for further digits of an escape; the g could
    // not.
    QTest::newRow("NUL before hex digits") << berlin << QString::fromUtf16(u"a\0bc9g", 6) << true;
    QTest::newRow("not latin") << berlin << u"\u0666\u0660 Zürich \U0001F600"_s << true;
    // A backslash in a key parts groups, so sub\key under Other is the setting Other/sub/key. The
    // percent signs stand for characters that QSettings encodes in names, and %General is how it
    // writes a group really called General.
    QTest::newRow("other groups and keys")
        << QByteArray("[General]\ntheme=dark\n\n[Other]\nZone=12\nsub\\key=1\n\n"
                      "[%General]\nx=1\n\n[Tempelo]\nZone=99\nzone=60\n\n[a%20b]\n%E4=%U4E2D\n")
        << u"Tokyo"_s << true;
    // Three ways to write a value with commas: bare they part a list, quoted they belong to the
    // text. The one in "x, " must stay a single text and not become a list with an empty end.
    QTest::newRow("lists")
        << QByteArray(
               "[Tempelo]\nlist=a, b, \"c,d\"\none=\"x, \"\nmixed=@Invalid(), @ByteArray(q)\n")
        << u"Tokyo"_s << true;
    // Values that QSettings marks with an at sign because they are no plain text. A save that
    // passed them through QString would change their type and their bytes.
    QTest::newRow("encoded values")
        << QByteArray("[Tempelo]\nbytes=@ByteArray(\\0\\xff\\x7f)\nrect=@Rect(1 2 3 4)\n"
                      "size=@Size(5 6)\npoint=@Point(-7 8)\nnone=@Invalid()\n"
                      "text=@@at\nwithnul=@String(a\\0b)\n"
                      "variant=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQDate\\0\\0%\\x86\\xe3)\"\n")
        << u"Tokyo"_s << true;
    // Keys written by hand whose names QSettings reads but cannot name back:
    // only QSettings writing the file itself keeps their values.
    QTest::newRow("key ending in two slashes") << berlin + "\n[hand]\nk2//=v2\n"
                                               << u"Tokyo"_s << false;
    QTest::newRow("key beginning with a slash") << berlin + "\n[hand]\n/lead=v3\n"
                                                << u"Tokyo"_s << false;
    QTest::newRow("key with an escaped backslash") << berlin + "\n[hand]\nnested\\\\key=v\n"
                                                   << u"Tokyo"_s << false;
    QTest::newRow("all three in the location's group")
        << QByteArray("[Tempelo]\nk2//=v2\n/lead=v3\nnested\\\\key=v\nzone=60\n") << u"Tokyo"_s
        << false;
}

void TestSettingsStore::saveWritesTheFileAsQSettingsWritesIt()
{
    // What QSettings itself writes for the same save is the form readers
    // expect, byte for byte: into a copy of the file, and, where it can name
    // every key, into a new file holding the same settings.
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    QFETCH(bool, keysNamed);
    // Without contents no store file is written at all, so the save has to make it, while the copy
    // below starts as an empty file. Both must end up the same.
    if (!contents.isEmpty())
        writeStoreFile(contents);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString inPlaceFile = elsewhere.filePath(u"in place.conf"_s);
    {
        QFile copy(inPlaceFile);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(contents), contents.size());
    }
    {
        // The first reference: QSettings opens the copy and sets the same three keys. The block
        // closes it before the file is read.
        QSettings inPlace(inPlaceFile, QSettings::IniFormat);
        inPlace.setValue(u"Tempelo/land"_s, text);
        inPlace.setValue(u"Tempelo/city"_s, text);
        inPlace.setValue(u"Tempelo/zone"_s, text);
        inPlace.sync();
        QCOMPARE(inPlace.status(), QSettings::NoError);
    }
    const QString expectedFile = elsewhere.filePath(u"expected.conf"_s);
    {
        // The second reference needs the settings as they were, so it reads the store before
        // saveLocation() changes it. Being const, this object can read but not set values.
        const QSettings earlier(QSettings::NativeFormat, QSettings::UserScope,
                                SettingsStore::organization);
        QSettings expected(expectedFile, QSettings::IniFormat);
        const QStringList keys = earlier.allKeys();
        // Moves every setting by its name, which works as long as allKeys() gives names that lead
        // back to the same values; keysNamed says whether they do.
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
    QFile inPlace(inPlaceFile);
    QVERIFY(inPlace.open(QIODevice::ReadOnly));

    QVERIFY(SettingsStore::saveLocation(text, text, text));
    // Holds for every row, also for keys that cannot be named. The comparison with the new file is
    // left out for those.
    QCOMPARE(storeBytes(), inPlace.readAll());
    if (keysNamed)
        QCOMPARE(storeBytes(), expected.readAll());
}

void TestSettingsStore::saveKeepsThePermissions_data()
{
    QTest::addColumn<bool>("existing");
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
    // A fixed umask makes the result the same for every user running the tests. Under 022 a file
    // created in the ordinary way gets 0644, so the 0600 of a new store shows that the save
    // narrows it itself.
    const mode_t mask = ::umask(022);
    if (existing) {
        writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
        QCOMPARE(::chmod(QFile::encodeName(storeFile()).constData(), mode_t(mode)), 0);
    }
    // The result is kept and checked after the umask is put back, because a failed QVERIFY would
    // return first and leave 022 to the tests that follow.
    const bool done = SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    ::umask(mask);
    QVERIFY(done);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &status), 0);
    // Compares the permission bits together with set-user-ID, set-group-ID and sticky, and leaves
    // out the bits for the kind of file.
    QCOMPARE(int(status.st_mode & 07777), saved);
}

void TestSettingsStore::saveClearsWhatADeadSaveLeft_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("stays");
    // A save killed after naming its finished file, or a power cut then.
    QTest::newRow("draft of a killed save") << storeName + u".tempelo-save"_s << false << false;
    // The store's lock names no file; whatever bears a lock file's name is
    // another program's and stays.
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
        // Broken off in the middle of a city, as a killed save could leave it. If a save took this
        // for data or added to it, the comparison of the bytes below would fail.
        file.write("[Tempelo]\ncity=Lon");
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Half a second is far more than a save needs and less than a wait for a lock would take, so
    // this shows that the entry is not waited for.
    QCOMPARE_LT(clock.elapsed(), 500);
    QCOMPARE(storeBytes(), "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
    QStringList expected{storeName};
    if (stays)
        expected.append(entry);
    // entryList() gives sorted names, so the expected ones are sorted as well.
    expected.sort();
    QCOMPARE(
        QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        expected);
}

void TestSettingsStore::saveKeepsHandWrittenKeysAndTheirValues()
{
    writeStoreFile("[hand]\nk2//=v2\n/lead=v3\nnested\\\\key=v\n");
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // QSettings writes the slash in a name as a backslash: /lead becomes \lead and k2// becomes k2
    // with two backslashes. The spelling and the order change, but v2, v3 and v stay with their
    // keys.
    QCOMPARE(storeBytes(),
             "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n\n[hand]\n\\lead=v3\nk2\\\\=v2\n"
             "nested\\\\key=v\n");
}

void TestSettingsStore::nothingIsReadFromAStoreThatIsNoFile_data()
{
    addPlaceholderRows();
}

void TestSettingsStore::nothingIsReadFromAStoreThatIsNoFile()
{
    // Opened for reading, a FIFO would hold the program at its start for
    // as long as no one writes into it.
    QFETCH(Placeholder, placeholder);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    makePlaceholder(placeholder, storeFile(), elsewhere);
    const mode_t kind = kindOf(storeFile());
    const QStringList entries = entriesOf(m_folder->path());

    const SettingsStore::Saved saved = SettingsStore::readLocation();
    QCOMPARE(saved.continent, QString());
    QCOMPARE(saved.city, QString());
    QCOMPARE(saved.offset, QString());
    // Tells this apart from an empty store, which gives the same empty texts with the fault None.
    QVERIFY(saved.fault == SettingsStore::ReadFault::NotAFile);
    QCOMPARE(SettingsStore::read(SettingsStore::offsetKey), QString());
    // The sweep at the start must also leave the entry alone, so the kind and the entries are
    // compared after it and not just after the reads.
    SettingsStore::removeLeftovers();
    QCOMPARE(kindOf(storeFile()), kind);
    QCOMPARE(entriesOf(m_folder->path()), entries);
}

void TestSettingsStore::saveLeavesAStoreThatIsNoFileInPlace_data()
{
    addPlaceholderRows();
}

void TestSettingsStore::saveLeavesAStoreThatIsNoFileInPlace()
{
    QFETCH(Placeholder, placeholder);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    makePlaceholder(placeholder, storeFile(), elsewhere);
    const mode_t kind = kindOf(storeFile());
    const QStringList entries = entriesOf(m_folder->path());
    // A save that followed the link could leave a draft beside the FIFO, so the folder it leads to
    // is compared as well.
    const QStringList entriesElsewhere = entriesOf(elsewhere.path());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    // Also a guard against hanging: opening a FIFO for writing waits for a reader, and there is
    // none here.
    QCOMPARE_LT(clock.elapsed(), 1000);
    QCOMPARE(kindOf(storeFile()), kind);
    QCOMPARE(entriesOf(m_folder->path()), entries);
    QCOMPARE(entriesOf(elsewhere.path()), entriesElsewhere);
    QCOMPARE(entriesOf(m_runtime->path()), QStringList());
}

void TestSettingsStore::saveWritesADanglingLinksTarget_data()
{
    // How the link names a file that is not there yet (a synced folder not
    // filled yet, a dotfile manager's link), and whether its folder is.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("absolute link") << u"absolute"_s << true;
    QTest::newRow("relative link") << u"relative"_s << true;
    QTest::newRow("link to a dangling link") << u"chain"_s << true;
    QTest::newRow("link into a folder not there") << u"absolute"_s << false;
}

void TestSettingsStore::saveWritesADanglingLinksTarget()
{
    QFETCH(QString, how);
    QFETCH(bool, folderThere);
    const QString synced = m_folder->filePath(u"synced"_s);
    if (folderThere)
        QVERIFY(QDir().mkdir(synced));
    const QString target = synced + u"/tempelo.conf"_s;
    QString link = target;
    // A relative link counts from the folder it lies in, not from the working directory, so this
    // names the same file as the absolute path. A save that took the text as a path of its own
    // would write somewhere else.
    if (how == u"relative"_s)
        link = u"synced/tempelo.conf"_s;
    // Two steps: the store leads to middle, and middle to the file not there yet. A save that
    // followed just one would put its file in the place of middle.
    if (how == u"chain"_s) {
        link = m_folder->filePath(u"middle"_s);
        QVERIFY(QFile::link(target, link));
    }
    // symlink() stores the text as given and does not mind a missing target, so linkText() can
    // later show that the link still says the same.
    QCOMPARE(
        ::symlink(QFile::encodeName(link).constData(), QFile::encodeName(storeFile()).constData()),
        0);
    const QStringList entries = entriesOf(m_folder->path());

    if (!folderThere)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    // folderThere is also the expected result: a missing file is created through the link, but a
    // missing folder makes the save fail, unlike the configuration folder itself, which is
    // created.
    QCOMPARE(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s), folderThere);
    QVERIFY(QFileInfo(storeFile()).isSymLink());
    QCOMPARE(linkText(storeFile()), link);
    QCOMPARE(entriesOf(m_folder->path()), entries);
    if (!folderThere) {
        QVERIFY(!QFileInfo::exists(synced));
        return;
    }
    // Neither a draft nor a scratch folder may stay beside the target.
    QCOMPARE(entriesOf(synced), QStringList{u"tempelo.conf"_s});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), tokyoFile);
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
}

void TestSettingsStore::saveGoesOnWhileAnotherProgramHoldsTheLock_data()
{
    QTest::addColumn<bool>("draftLeft");
    QTest::newRow("lock held") << false;
    QTest::newRow("lock held, and a killed save's draft beside the store") << true;
}

void TestSettingsStore::saveGoesOnWhileAnotherProgramHoldsTheLock()
{
    // A save holds the folder's lock for milliseconds; one held longer is
    // not a save's, and OK must not freeze the window waiting for it.
    QFETCH(bool, draftLeft);
    writeStoreFile(berlinFile);
    if (draftLeft) {
        QFile draft(storeFile() + u".tempelo-save"_s);
        QVERIFY(draft.open(QIODevice::WriteOnly));
        draft.write("[Tempelo]\ncity=Lon");
    }
    // Taken on the folder and held until the test returns, so the save never gets the lock,
    // however long it tries.
    const HeldLock lock(m_folder->path());
    QVERIFY(lock.isHeld());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE_LT(clock.elapsed(), 500);
    QCOMPARE(storeBytes(), tokyoFile);
    // The draft has to go as well: a lock held by someone else must not keep the save from
    // clearing it.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{storeName});
}

void TestSettingsStore::leftoversOfAKilledSaveGoAtStart_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("lockHeld");
    QTest::addColumn<bool>("stays");
    const QString draft = storeName + u".tempelo-save"_s;
    QTest::newRow("draft of a killed save") << draft << false << false << false;
    // Held longer than a save holds it, the lock is no save's.
    QTest::newRow("draft, lock held by another program") << draft << false << true << false;
    // A draft is a plain file, so a folder of that name is not the store's and stays.
    QTest::newRow("folder of the draft's name") << draft << true << false << true;
    QTest::newRow("file of another name") << storeName + u".bak"_s << false << false << true;
}

void TestSettingsStore::leftoversOfAKilledSaveGoAtStart()
{
    QFETCH(QString, entry);
    QFETCH(bool, isFolder);
    QFETCH(bool, lockHeld);
    QFETCH(bool, stays);
    writeStoreFile(berlinFile);
    if (isFolder) {
        QVERIFY(QDir(m_folder->path()).mkdir(entry));
    } else {
        QFile file(m_folder->filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Tempelo]\ncity=Lon");
    }
    // Declared out here so that the lock lasts until the end of the test; inside the if it would
    // be let go before removeLeftovers() runs.
    std::optional<HeldLock> lock;
    if (lockHeld) {
        lock.emplace(m_folder->path());
        QVERIFY(lock->isHeld());
    }
    QElapsedTimer clock;
    clock.start();
    SettingsStore::removeLeftovers();
    QCOMPARE_LT(clock.elapsed(), 500);
    QStringList expected{storeName};
    if (stays)
        expected.append(entry);
    expected.sort();
    QCOMPARE(entriesOf(m_folder->path()), expected);
    // The sweep must not take the broken draft for a newer version of the store: Berlin stays, in
    // the file and in what is read.
    QCOMPARE(storeBytes(), berlinFile);
    compareStored(u"Europe"_s, u"Berlin"_s, u"60"_s);
}

void TestSettingsStore::readingChangesNothingInTheFolder()
{
    // What the terminal modes read must leave the folder as it was, byte
    // for byte: a draft there is for the next start of the window to remove.
    writeStoreFile(berlinFile);
    QFile draft(storeFile() + u".tempelo-save"_s);
    QVERIFY(draft.open(QIODevice::WriteOnly));
    draft.write("[Tempelo]\ncity=Lon");
    // Closed before the listing, so that the draft's text is on disk and can be compared after the
    // read.
    draft.close();
    const QStringList entries = entriesOf(m_folder->path());
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    QCOMPARE(saved.continent, u"Europe"_s);
    QCOMPARE(saved.city, u"Berlin"_s);
    QCOMPARE(saved.offset, u"60"_s);
    QCOMPARE(entriesOf(m_folder->path()), entries);
    QCOMPARE(storeBytes(), berlinFile);
    QVERIFY(draft.open(QIODevice::ReadOnly));
    QCOMPARE(draft.readAll(), "[Tempelo]\ncity=Lon");
    // Reading needs no scratch folder, so nothing may appear in the runtime folder either.
    QCOMPARE(entriesOf(m_runtime->path()), QStringList());
}

void TestSettingsStore::saveTakesTheNextPlaceThatCanHoldItsScratchFolder_data()
{
    // A runtime folder that cannot be written: read-only, full, or another
    // user's, as su and sudo -E leave it.
    QTest::addColumn<bool>("temporaryWritable");
    QTest::newRow("runtime folder read-only") << true;
    // Then a private folder beside the settings file serves.
    QTest::newRow("runtime and temporary folders read-only") << false;
}

void TestSettingsStore::saveTakesTheNextPlaceThatCanHoldItsScratchFolder()
{
    QFETCH(bool, temporaryWritable);
    writeStoreFile(berlinFile);
    const ScopedVariable temporary("TMPDIR", m_temporary->path());
    // The first entry is for the runtime folder, the second for the temporary one. The second
    // stays empty where that folder may be written, and the loop below passes over it.
    std::optional<ReadOnlyFolder> readOnly[2];
    readOnly[0].emplace(m_runtime->path());
    if (!temporaryWritable)
        readOnly[1].emplace(m_temporary->path());
    for (const auto &folder : readOnly) {
        if (folder && !folder->isReadOnly())
            QSKIP("this machine cannot make a folder read-only for the user running the tests");
    }
    // The save may not complain about the first place when the next one serves: such a warning
    // fails the test even if the file comes out right.
    QTest::failOnWarning(QRegularExpression(u"could not save the location"_s));
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE(storeBytes(), tokyoFile);
    // Where both other places are closed the scratch folder is made in here, so this also shows
    // that it was removed again.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{storeName});
    QCOMPARE(entriesOf(m_temporary->path()), QStringList());
    QCOMPARE(entriesOf(m_runtime->path()), QStringList());
}

void TestSettingsStore::scratchFoldersOfKilledSavesGo_data()
{
    // Who sweeps, and where the killed save had made its folder.
    QTest::addColumn<bool>("byStart");
    QTest::addColumn<QString>("place");
    QTest::newRow("the next save, in the runtime folder") << false << u"runtime"_s;
    // Without a runtime folder the system's temporary folder serves.
    QTest::newRow("the next save, in the temporary folder") << false << u"temporary"_s;
    QTest::newRow("the start, in the runtime folder") << true << u"runtime"_s;
    QTest::newRow("the start, in the temporary folder") << true << u"temporary"_s;
    QTest::newRow("the start, in the settings folder") << true << u"settings"_s;
}

void TestSettingsStore::scratchFoldersOfKilledSavesGo()
{
    QFETCH(bool, byStart);
    QFETCH(QString, place);
    writeStoreFile(berlinFile);
    const ScopedVariable temporary("TMPDIR", m_temporary->path());
    std::optional<ScopedVariable> noRuntime;
    // A save that finds a runtime folder uses that one, so it is hidden here to send the save to
    // the temporary folder. The start is tested with both set and has to sweep both by itself.
    if (!byStart && place == u"temporary"_s)
        noRuntime.emplace("XDG_RUNTIME_DIR", QString());
    const QString parent = place == u"runtime"_s     ? m_runtime->path()
                           : place == u"temporary"_s ? m_temporary->path()
                                                     : m_folder->path();
    const QString prefix = scratchPrefix();
    // Left by a killed save: QSettings' file and its own temporary file.
    const QString dead = parent + u'/' + prefix + u"99999999-dead01"_s;
    // The name carries the process number 99999999, which is above the highest that Linux gives
    // out, so no running process can be taken for its owner. It is not locked either, so it has to
    // go.
    QVERIFY(QDir().mkdir(dead));
    for (const QString &name : {u"settings.conf"_s, u"settings.conf.aB3dE9"_s}) {
        QFile file(dead + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Tempelo]\nzone=60\n");
    }
    // Of a save still running where folders cannot be locked: not locked,
    // but its process is there.
    const QString unlocked = prefix + QString::number(::getpid()) + u"-fresh1"_s;
    // The number of the test's own process, which is certainly running, keeps this one even though
    // nobody holds a lock on it.
    QVERIFY(QDir(parent).mkdir(unlocked));
    // Of a save that is still running: it holds its folder's lock.
    const QString live = prefix + u"99999999-live01"_s;
    QVERIFY(QDir(parent).mkdir(live));
    // The folder's name has the same impossible process number as the dead one, so the lock alone
    // shows that it is in use.
    const HeldLock running(parent + u'/' + live);
    QVERIFY(running.isHeld());
    // Not ours: a link of the name (never followed) and another name.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QFile kept(elsewhere.filePath(u"kept"_s));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString link = prefix + u"link01"_s;
    // Following the link while clearing would delete the file kept in the other folder; the last
    // comparison shows that it is still there.
    QVERIFY(QFile::link(elsewhere.path(), parent + u'/' + link));
    // It begins like a scratch folder but has no user number, so a sweep for tempelo-save- alone
    // would wrongly take it.
    const QString other = u"tempelo-save-other"_s;
    QVERIFY(QDir(parent).mkdir(other));
    // Taken after everything is planted. The dead folder is the one entry to go; mid() cuts the
    // parent's path and the slash off, since entriesOf() gives bare names.
    QStringList expected = entriesOf(parent);
    expected.removeAll(dead.mid(parent.size() + 1));

    if (byStart) {
        SettingsStore::removeLeftovers();
        QCOMPARE(storeBytes(), berlinFile);
    } else {
        QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
        QCOMPARE(storeBytes(), tokyoFile);
    }
    QCOMPARE(entriesOf(parent), expected);
    QCOMPARE(entriesOf(elsewhere.path()), QStringList{u"kept"_s});
}

void TestSettingsStore::editIsOneStepUnderTheLock_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("saved");
    QTest::newRow("another process saves during the edit: it waits, both kept")
        << Meanwhile::AnotherProcessSaves << true;
    QTest::newRow("file changed since it was last read: the change kept")
        << Meanwhile::ChangedSinceRead << true;
    QTest::newRow("lock held by another program: nothing saved, and said")
        << Meanwhile::LockNeverFree << false;
}

void TestSettingsStore::editIsOneStepUnderTheLock()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, saved);
    writeStoreFile(berlinFile);
    const QString cities = u"Berlin|Kyiv"_s;
    QProcess other;
    // Passes the other process's output on to the test's own, so that its messages can be read
    // when the test fails.
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    std::optional<QFile> held;
    switch (meanwhile) {
    case Meanwhile::AnotherProcessSaves:
        break;
    case Meanwhile::ChangedSinceRead:
        // Read first, so that this process has already seen Berlin. The edit has to start from the
        // file as it stands when it is made, or it would put Berlin back over Tokyo.
        QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin"_s);
        writeStoreFile(tokyoFile);
        break;
    case Meanwhile::LockNeverFree:
        held.emplace(storeFile());
        QVERIFY(held->open(QIODevice::ReadOnly));
        // flock() belongs to the open file and not to the process, so this stands in for another
        // program although it is taken here. LOCK_NB makes the test fail at once, instead of
        // hanging, if the lock is not free.
        QCOMPARE(::flock(held->handle(), LOCK_EX | LOCK_NB), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"another program kept .* locked"_s));
        break;
    }
    const bool done = SettingsStore::saveEdited([&](QSettings &settings) {
        if (meanwhile == Meanwhile::AnotherProcessSaves) {
            other.start(QStringLiteral(TEMPELO_SAVE_HELPER),
                        {m_folder->path(), u"Asia"_s, u"Tokyo"_s, u"540"_s, u"1"_s});
            // A save takes milliseconds: given the time, one that does not
            // wait for this edit ends before it, from the file as it was.
            other.waitForFinished(500);
        }
        // Sets the cities and nothing else. The location must come from whatever the file holds,
        // which is how the last checks can tell whether the other change survived.
        settings.setValue(u"Tempelo/meet"_s, cities);
    });
    QCOMPARE(done, saved);
    if (meanwhile == Meanwhile::AnotherProcessSaves) {
        // waitForFinished() returns false for a process that has already ended, so its state is
        // asked first.
        QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished());
        QCOMPARE(other.exitCode(), 0);
    }
    if (!saved) {
        QCOMPARE(storeBytes(), berlinFile);
        return;
    }
    QCOMPARE(SettingsStore::read(SettingsStore::meetKey), cities);
    // Both changes have to be there, the cities from this edit and Tokyo from the other process or
    // the changed file. If one had been made from an outdated copy, it would have wiped out the
    // other.
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    QCOMPARE(entriesOf(m_folder->path()), QStringList{storeName});
}

// The class is declared in a source file, so the code that moc makes for its slots is included
// below, after the declaration.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
