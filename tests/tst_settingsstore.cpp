#include "settingsstore.h"

#include "hostile/readonlyfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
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

private:
    QString storeFile() const { return m_folder->filePath(u"Brennaforge.conf"_s); }
    void writeStoreFile(const QByteArray &contents) const
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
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
    QCOMPARE(contents, "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    QCOMPARE(SettingsStore::read(SettingsStore::landKey), u"Europe"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::zoneKey), u"60"_s);
}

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
    QCOMPARE(SettingsStore::read(SettingsStore::cityKey), u"Berlin, Germany"_s);
    QCOMPARE(SettingsStore::read(SettingsStore::zoneKey), u"60"_s);
}

void TestSettingsStore::failedSaveKeepsTheOldFile()
{
    // A folder where the file should be: no user, not even root, can
    // write there.
    QVERIFY(QDir(m_folder->path()).mkdir(u"Brennaforge.conf"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not save the location"_s));
    QVERIFY(!SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QVERIFY(QFileInfo(storeFile()).isDir());
}

void TestSettingsStore::saveOnADamagedFileSucceeds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QByteArray noise;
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
    SettingsStore::read(SettingsStore::zoneKey);
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QVERIFY(storeBytes().contains("[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n"));
    compareStored(u"Asia"_s, u"Tokyo"_s, u"540"_s);
}

void TestSettingsStore::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("folder in the file's place") << u"Brennaforge.conf"_s;
    QTest::newRow("folder in the lock's place") << u"Brennaforge.conf.lock"_s;
    QTest::newRow("read-only folder") << QString();
}

void TestSettingsStore::failedSaveChangesNothing()
{
    QFETCH(QString, blocker);
    const bool fileInPlace = blocker == u"Brennaforge.conf"_s;
    if (!fileInPlace)
        writeStoreFile("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    if (!blocker.isEmpty())
        QVERIFY(QDir(m_folder->path()).mkdir(blocker));
    const QByteArray before = storeBytes();
    const QStringList entries = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden);
    {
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
    const QString target = synced.filePath(u"Brennaforge.conf"_s);
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n");
    file.close();
    QVERIFY(QFile::link(target, storeFile()));

    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QVERIFY(QFileInfo(storeFile()).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=Tokyo\nland=Asia\nzone=540\n");
}

void TestSettingsStore::saveCreatesTheConfigurationFolder()
{
    const QString folder = m_folder->filePath(u"not/there/yet"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QVERIFY(SettingsStore::saveLocation(u"Europe"_s, u"London"_s, u"0"_s));
    QFile file(folder + u"/Brennaforge.conf"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[Tempelo]\ncity=London\nland=Europe\nzone=0\n");
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
