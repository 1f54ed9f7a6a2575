#include "tests/common/TestEnvironment.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/surface/HeldUpdates.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using Reason = HeldUpdates::Reason;

namespace {

HeldUpdates::Entry update(Reason reason, qint64 version)
{
    return HeldUpdates::Entry::update(reason, QJsonObject { { "v", double(version) } }, version);
}

HeldUpdates::Entry deletion()
{
    return HeldUpdates::Entry::loadDeletion();
}

void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The board's one queue of other hubs' changes that wait: one entry per record and reason.
class TestHeldUpdates : public QObject
{
    Q_OBJECT

private slots:
    // A newer entry of a record takes the place of the one held for the same reason, and comes
    // last; what a record waits for otherwise stays.
    void oneEntryPerRecordAndReason()
    {
        HeldUpdates held;
        held.hold("a", update(Reason::Load, 1));
        held.hold("b", deletion());
        held.hold("a", update(Reason::Writes, 7));
        held.hold("c", update(Reason::Load, 3));
        held.hold("a", update(Reason::Load, 2));
        QCOMPARE(held.count(Reason::Load), 3);
        const QList<QPair<QString, HeldUpdates::Entry>> load = held.takeAll(Reason::Load);
        QCOMPARE(load.size(), 3);
        QCOMPARE(load.at(0).first, QString("b"));
        QVERIFY(load.at(0).second.deletion);
        QCOMPARE(load.at(1).first, QString("c"));
        QCOMPARE(load.at(2).first, QString("a"));
        QCOMPARE(load.at(2).second.version, 2);
        QCOMPARE(held.count(Reason::Load), 0);
        const std::optional<HeldUpdates::Entry> writes = held.take("a", Reason::Writes);
        QVERIFY(writes);
        QCOMPARE(writes->content.value("v").toDouble(), 7.0);
        QVERIFY(!held.take("a", Reason::Writes));
    }

    // The models of held updates are the queue's: one replaced or dropped goes, one taken is the
    // taker's.
    void modelsGoWithTheirEntries()
    {
        HeldUpdates held;
        QPointer<ShapeModel> first = new PenModel;
        QPointer<ShapeModel> second = new PenModel;
        QPointer<ShapeModel> third = new PenModel;
        HeldUpdates::Entry hold;
        hold.reason = Reason::Hold;
        hold.model = first;
        held.hold("a", hold);
        hold.model = second;
        held.hold("a", hold);
        hold.model = third;
        held.hold("b", hold);
        held.hold("b", update(Reason::Load, 4));
        deleteLaterNow();
        QVERIFY(!first);
        QVERIFY(second && third);
        std::optional<HeldUpdates::Entry> taken = held.take("a", Reason::Hold);
        QVERIFY(taken && taken->model == second);
        held.drop(Reason::Hold);
        deleteLaterNow();
        QVERIFY(!third);
        QVERIFY(held.holds("b", Reason::Load));
        held.dropAll();
        QVERIFY(!held.holds("b", Reason::Load));
        QVERIFY(second);
        delete second;
    }
};

TESSARY_TEST_MAIN(TestHeldUpdates, QCoreApplication)
#include "tst_heldupdates.moc"
