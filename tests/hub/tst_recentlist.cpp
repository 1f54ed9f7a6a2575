// The recent hubs: files of this and earlier versions read newest first, one entry per hub, ids
// that are not digits refused with a log line, and the file written owner-only and never through
// a symbolic link. The clock is the test's.

#include "hub/RecentDataObject.h"
#include "hub/RecentListControl.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// The entries as "id:name:time", newest first.
QStringList entries(const RecentListControl& control)
{
    QStringList list;
    for (QObject* object : control.entries()) {
        const auto* entry = qobject_cast<RecentDataObject*>(object);
        // The two strings go in with one call; the time is a number, so it needs a call of its
        // own, which fills the lowest marker left, %3.
        list.append(QStringLiteral("%1:%2:%3").arg(entry->hubId(), entry->hubName()).arg(entry->timestamp()));
    }
    return list;
}

// The groups of the file that hold the hub id's text.
int groupsHolding(const QString& path, const QString& hubId)
{
    // Ids are compared as text here, not by value, so "555" and "0555" are counted apart.
    // addEntry() relies on that to see which spelling is in the file.
    QSettings file(path, QSettings::IniFormat);
    int count = 0;
    for (const QString& group : file.childGroups())
        if (file.value(group + QStringLiteral("/HubId")).toString() == hubId)
            ++count;
    return count;
}

// Uses lstat, so a symbolic link is described itself and not followed to its target. A file that
// cannot be examined gives 0, which no comparison with 0600 can pass.
uint mode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? uint(info.st_mode & 07777) : 0u;
}

} // namespace

// The slots run in the order they are declared and share one clock, which is not reset between
// them. idsThatAreNotDigitsAreRefused() expects 1700003000, the time addEntry() leaves behind, so
// moving a slot or changing a time can alter what a later one sees.
class TestRecentList : public QObject
{
    Q_OBJECT

private:
    // Raised before use, so the folders are data-1, data-2 and so on, and no two tests of a run
    // share a history file.
    int m_folders = 0;
    // In seconds. It starts later than the times expected from the fixtures, the latest being
    // 1700000500, so an entry added by a test sorts first.
    qint64 m_now = 1700001000;

    // A fresh data folder, holding the fixture as RecentHistory.dat when one is named.
    QString dataFolder(const QString& fixture = QString())
    {
        const QString folder = TestEnvironment::instance().root() + QStringLiteral("/data-%1").arg(++m_folders);
        QDir().mkpath(folder);
        // Without a fixture the folder is left with no history file. An empty return value means
        // that the fixture was not found or could not be copied.
        if (!fixture.isEmpty()) {
            const QString source = QFINDTESTDATA("data/recent/" + fixture);
            if (source.isEmpty() || !QFile::copy(source, folder + "/RecentHistory.dat"))
                return QString();
        }
        return folder;
    }

    // There is no QML context here, so the list is looked at through entries() alone. The clock
    // reads m_now at the time of the call, so a test moves time by assigning to m_now, even after
    // the control is made.
    std::unique_ptr<RecentListControl> control(const QString& folder)
    {
        auto made = std::make_unique<RecentListControl>(nullptr, folder);
        made->setClock([this] { return m_now; });
        return made;
    }

private slots:
    void load_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("refused");

        QTest::newRow("no file") << QString() << QStringList() << QStringList();
        QTest::newRow("an earlier version's file, the newer group of a hub wins")
            << "earlier-version.dat"
            << QStringList { "222:Beta:1700000200", "111:Alpha Renamed:1700000100", "333:Gamma:1699990000" } << QStringList();
        QTest::newRow("groups without a name or an id are skipped")
            << "first-group-without-name.dat" << QStringList { "222:Beta:1700000200", "111:Alpha:1700000000" } << QStringList();
        // Alpha and Gamma share the time 1700000500, so this row also fixes the order of that tie.
        // deleteEntry() uses the same file and counts on Beta being last.
        QTest::newRow("both layouts, the newest entry of each hub")
            << "both-layouts.dat"
            << QStringList { "111:Alpha:1700000500", "333:Gamma:1700000500", "222:Beta Newer:1700000300" } << QStringList();
        QTest::newRow("ids of the same value are one hub")
            << "leading-zeros.dat" << QStringList { "123:Plain:1700000100" } << QStringList();
        // The long id goes far beyond 64 bits and must still be kept, so an id cannot be handled
        // by converting it to an integer. The refused values are listed with the quotes they have
        // in the log, which makes the blank in " 77" visible.
        QTest::newRow("ids and times that are not numbers")
            << "hostile/ids-and-times.dat"
            << QStringList { "99999999999999999999999999999999:Long Id:1700000006", "888:Kept:1700000005" }
            << QStringList { "\"abc\"", "\"12a\"", "\"-5\"", "\" 77\"", "\"1e3\"", "\"yesterday\"", "\"soon\"", "\"99999999999999\"" };
    }

    void load()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, refused);

        const QString folder = dataFolder(fixture);
        QVERIFY(!folder.isEmpty());
        // Must exist before the control, since the refusals are logged while the file is loaded.
        MessageCapture messages;
        const auto recent = control(folder);
        QCOMPARE(entries(*recent), expected);
        for (const QString& text : refused)
            QVERIFY2(messages.contains(text), qPrintable(text + " not in " + messages.messages().join('\n')));
        // One message for each refused value and nothing more, so the rows with an empty list also
        // demand a silent load.
        QCOMPARE(messages.messages().size(), refused.size());
    }

    void addEntry()
    {
        const QString folder = dataFolder("earlier-version.dat");
        auto recent = control(folder);
        const QString path = recent->filePath();
        // Watches this control object and not the file. It tells nothing about the second control
        // made further down.
        QSignalSpy updated(recent.get(), &RecentListControl::modelUpdated);

        // Nothing without a name or an id.
        recent->addEntry("444", "");
        recent->addEntry("", "Delta");
        QCOMPARE(updated.count(), 0);

        // A listed hub a second later: one group for it, first in the list.
        m_now = 1700002000;
        recent->addEntry("111", "Alpha");
        QCOMPARE(updated.count(), 1);
        QCOMPARE(entries(*recent).first(), QString("111:Alpha:1700002000"));
        // The file began with an older group for this hub under another name; adding the hub again
        // must leave no second group behind.
        QCOMPARE(groupsHolding(path, "111"), 1);

        // The same hub again in the same second changes nothing.
        recent->addEntry("111", "Alpha Again");
        // The clock has not moved, so the call is dropped whole: no signal, and the new name is
        // not taken over either.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(entries(*recent).first(), QString("111:Alpha:1700002000"));

        // Two other hubs in that same second are both kept, in the file too.
        recent->addEntry("444", "Delta");
        recent->addEntry("555", "Epsilon");
        QCOMPARE(updated.count(), 3);
        // Three hubs from the fixture and the two just added; 111 was already among the three.
        QCOMPARE(entries(*recent).size(), 5);
        // The first control is destroyed before another opens the same folder, so the list below
        // comes from what was stored.
        recent.reset();
        recent = control(folder);
        const QStringList reread = entries(*recent);
        QCOMPARE(reread.size(), 5);
        // Three entries now share the time 1700002000, so they are looked for by content and not
        // by position. Gamma, the oldest, has a certain place.
        QVERIFY(reread.contains("444:Delta:1700002000"));
        QVERIFY(reread.contains("555:Epsilon:1700002000"));
        QVERIFY(reread.contains("111:Alpha:1700002000"));
        QCOMPARE(reread.last(), QString("333:Gamma:1699990000"));

        // "0555" is the same hub as "555": its old group goes.
        m_now = 1700003000;
        recent->addEntry("0555", "Epsilon");
        // The id is stored as it was given, leading zero included, while the match with the old
        // entry goes by value. The list therefore stays at five.
        QCOMPARE(groupsHolding(path, "555"), 0);
        QCOMPARE(groupsHolding(path, "0555"), 1);
        QCOMPARE(entries(*recent).first(), QString("0555:Epsilon:1700003000"));
        QCOMPARE(entries(*recent).size(), 5);
    }

    void idsThatAreNotDigitsAreRefused_data()
    {
        QTest::addColumn<QString>("hubId");
        QTest::newRow("letters") << "room-a";
        // Number parsers such as QString::toLongLong accept a leading plus, so a check that merely
        // tries a conversion would let this id through.
        QTest::newRow("a sign") << "+12";
        QTest::newRow("a blank") << "12 3";
        // Unicode counts these as decimal digits and QChar::isDigit says yes to them, so the check
        // has to be for 0 to 9.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662");
    }

    void idsThatAreNotDigitsAreRefused()
    {
        QFETCH(QString, hubId);
        const QString folder = dataFolder();
        auto recent = control(folder);
        // A valid entry goes in first, so the test can show that a refused id leaves both the list
        // and the file as they were.
        recent->addEntry("1", "One");
        MessageCapture messages;
        QSignalSpy updated(recent.get(), &RecentListControl::modelUpdated);
        recent->addEntry(hubId, "Room");
        QCOMPARE(updated.count(), 0);
        QCOMPARE(entries(*recent), QStringList { "1:One:1700003000" });
        QVERIFY(messages.contains("is not a string of decimal digits"));
        // The group is named "hub-" followed by the id. A second name here would mean that the
        // refused id had reached the file.
        QCOMPARE(QSettings(recent->filePath(), QSettings::IniFormat).childGroups(), QStringList { "hub-1" });
    }

    void deleteEntry()
    {
        const QString folder = dataFolder("both-layouts.dat");
        auto recent = control(folder);
        QSignalSpy updated(recent.get(), &RecentListControl::modelUpdated);
        // Three entries have the indexes 0 to 2, so 3 is the first one past the end and must do
        // nothing.
        recent->deleteEntry(3);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(entries(*recent).size(), 3);

        // Beta is last: both of its groups go.
        recent->deleteEntry(2);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(entries(*recent), QStringList({ "111:Alpha:1700000500", "333:Gamma:1700000500" }));
        QCOMPARE(groupsHolding(recent->filePath(), "222"), 0);
        // Loading shows one entry per hub but leaves older groups in the file. Deleting Beta must
        // not touch the two groups of Alpha.
        QCOMPARE(groupsHolding(recent->filePath(), "111"), 2);
        recent.reset();
        QCOMPARE(entries(*control(folder)).size(), 2);
    }

    void publishedOnTheContext()
    {
        // Declared before the control so that it is destroyed after it; the control is given the
        // engine's root context.
        QQmlEngine engine;
        const QString folder = dataFolder("earlier-version.dat");
        RecentListControl recent(engine.rootContext(), folder);
        recent.setClock([this] { return m_now; });
        // The property holds a copy of the list, so it is fetched anew at each call. A list taken
        // before addEntry() would not show the new hub.
        const auto published = [&] { return engine.rootContext()->contextProperty("RECENTS_LIST_MODEL").value<QList<QObject*>>(); };
        QCOMPARE(published(), recent.entries());
        QCOMPARE(published().size(), 3);
        m_now += 10;
        recent.addEntry("999", "Omega");
        QCOMPARE(published().size(), 4);
        QCOMPARE(qobject_cast<RecentDataObject*>(published().first())->hubName(), QString("Omega"));
    }

    // The file is its owner's alone, and a link in its place is neither read nor written through.
    void fileIsPrivate()
    {
        const QString folder = dataFolder("earlier-version.dat");
        // Qt keeps one hex digit each for owner, user, group and others, so 0x6644 is mode 0644.
        // The file starts out readable by others, and the 0600 below has to come from the control.
        QVERIFY(QFile::setPermissions(folder + "/RecentHistory.dat", QFileDevice::Permissions(0x6644)));
        {
            // The block ends the control's life before the mode is read, so anything written on
            // destruction is covered too.
            auto recent = control(folder);
            recent->addEntry("1", "One");
        }
        QCOMPARE(mode(folder + "/RecentHistory.dat"), 0600u);

        const QString linked = dataFolder();
        const QString target = TestEnvironment::instance().root() + "/elsewhere.dat";
        QVERIFY(QFile::copy(QFINDTESTDATA("data/recent/earlier-version.dat"), target));
        const QByteArray before = readWholeFile(target);
        QVERIFY(QFile::link(target, linked + "/RecentHistory.dat"));
        MessageCapture messages;
        {
            auto recent = control(linked);
            QCOMPARE(entries(*recent), QStringList());
            recent->addEntry("1", "One");
            // The list in memory still takes the entry, although nothing may be stored through the
            // link.
            QCOMPARE(entries(*recent).size(), 1);
        }
        QVERIFY(messages.contains("not a regular file"));
        QCOMPARE(readWholeFile(target), before);
        // The link must also still be a link: replacing it with a regular file would leave the
        // target unchanged and yet fail here.
        QVERIFY(QFileInfo(linked + "/RecentHistory.dat").isSymLink());
    }

    // A file with lines that cannot be read keeps what can be read and is copied aside first.
    void fileWithAFormatError()
    {
        const QString folder = dataFolder("hostile/format-error.dat");
        MessageCapture messages;
        auto recent = control(folder);
        // Nothing has been asked of the control yet, so the file is already read while it is
        // constructed.
        QVERIFY(messages.contains("cannot be read"));
        const QStringList copies = QDir(folder).entryList({ "RecentHistory.dat.unreadable-*" });
        QCOMPARE(copies.size(), 1);
        // Byte for byte the fixture, so the copy was made before anything rewrote the file.
        QCOMPARE(readWholeFile(folder + "/" + copies.first()), readWholeFile(QFINDTESTDATA("data/recent/hostile/format-error.dat")));
        QCOMPARE(entries(*recent), QStringList { "999:Broken:1700000007" });
        recent->addEntry("5", "Five");
        // The time is left out because it depends on how far the earlier slots have moved the
        // clock.
        QVERIFY(entries(*recent).first().startsWith("5:Five:"));
    }
};

// A QCoreApplication is enough, as no window is opened. The class has Q_OBJECT and is defined in a
// .cpp file, so its moc output is included below, after the definition.
TESSARY_TEST_MAIN(TestRecentList, QCoreApplication)
#include "tst_recentlist.moc"
