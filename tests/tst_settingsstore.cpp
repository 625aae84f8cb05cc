#include "settingsstore.h"

#include <QDir>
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

private:
    QString storeFile() const { return m_folder->filePath(u"Brennaforge.conf"_s); }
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

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
