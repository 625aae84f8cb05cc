/*
 * Checks that the chime's on or off state comes back from the settings store, goes into it when
 * confirmed, and is announced when it changes. init() gives each data row a temporary store of its
 * own, so nothing saved in one row reaches the next. A test brings the store to its starting
 * state, restores the chime from it, and then compares the chime's state, the stored text and the
 * number of signals.
 */
#include "currentchime.h"
#include "readonlyfolder.h"
#include "settingsstore.h"
#include "tempstore.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The chime's one owner in a run: what it restores from the store, what the
// user's choice saves, and when the tray's entry and the chime hear of it.
class TestCurrentChime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_store = std::make_unique<TempStore>(); }
    void cleanup() { m_store.reset(); }

    void restoresTheSavedChoice_data();
    void restoresTheSavedChoice();
    void choiceIsSavedAndTold_data();
    void choiceIsSavedAndTold();
    void choiceTheStoreRefusesLeavesItAsItWas();

private:
    std::unique_ptr<TempStore> m_store;
};

void TestCurrentChime::restoresTheSavedChoice_data()
{
    QTest::addColumn<QString>("saved"); // empty: no key
    QTest::addColumn<bool>("on");
    QTest::newRow("nothing saved") << QString() << false;
    QTest::newRow("on saved") << u"on"_s << true;
    QTest::newRow("off saved") << u"off"_s << false;
    QTest::newRow("another text saved") << u"yes"_s << false;
}

void TestCurrentChime::restoresTheSavedChoice()
{
    QFETCH(QString, saved);
    QFETCH(bool, on);
    if (!saved.isEmpty())
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, saved));
    CurrentChime chime;
    // The spy is in place before restore(), as the signal under test is sent during that call. A
    // new chime is off, so of the saved texts just "on" is a change.
    QSignalSpy changed(&chime, &CurrentChime::chimeChanged);
    chime.restore();
    QCOMPARE(chime.isOn(), on);
    QCOMPARE(changed.count(), on ? 1 : 0);
    // Restored again with nothing changed in the store, nobody is told.
    chime.restore();
    QCOMPARE(changed.count(), on ? 1 : 0);
}

void TestCurrentChime::choiceIsSavedAndTold_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("told");
    QTest::newRow("turned on") << false << true << u"on"_s << 1;
    QTest::newRow("turned off") << true << false << u"off"_s << 1;
    QTest::newRow("on again, saved all the same") << true << true << u"on"_s << 0;
}

void TestCurrentChime::choiceIsSavedAndTold()
{
    QFETCH(bool, before);
    QFETCH(bool, chosen);
    QFETCH(QString, stored);
    QFETCH(int, told);
    QVERIFY(SettingsStore::save(SettingsStore::chimeKey, before ? u"on"_s : u"off"_s));
    CurrentChime chime;
    chime.restore();
    // Set up after restore(), so the signal from restoring a saved "on" is not counted; turning
    // that chime off then gives exactly 1.
    QSignalSpy changed(&chime, &CurrentChime::chimeChanged);
    QVERIFY(chime.confirm(chosen));
    QCOMPARE(chime.isOn(), chosen);
    QCOMPARE(m_store->stored(SettingsStore::chimeKey), stored);
    QCOMPARE(changed.count(), told);
}

void TestCurrentChime::choiceTheStoreRefusesLeavesItAsItWas()
{
    CurrentChime chime;
    chime.restore();
    QSignalSpy changed(&chime, &CurrentChime::chimeChanged);
    // Made after restore() and before confirm(), so it is the save that meets the read-only
    // folder. Some users, such as root, can write there all the same, hence the skip.
    const ReadOnlyFolder readOnly(m_store->folder());
    if (!readOnly.isReadOnly())
        QSKIP("this machine cannot make the store's folder read-only");
    QVERIFY(!chime.confirm(true));
    QVERIFY(!chime.isOn());
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestCurrentChime)
#include "tst_currentchime.moc"
