// The convergence test's scene of a shape stored twice whose two records two hubs hear of in
// opposite orders: every hub must keep the record the service stored first, whichever it heard of
// first.

#include "tests/hub/tst_convergence.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

// A rectangle whose creation the stand-in takes up only well after the drawer's deadline: the
// drawer finds no record of it on the board and creates it again, and the first attempt is stored
// after the second, so the service holds two records of it, each announced as it was stored.
// All three hubs are on the drawer's board; the hub server holds back one of the other two hubs'
// copy of the first announcement until the second one's has reached it, so that hub hears of the
// later record first and the third hub of the earlier record first. Tried with each hub in turn as
// the drawer; true once two hubs heard of the two records in opposite orders.
bool TestConvergence::recordsHeardInTwoOrders(int deadlineMs, QRandomGenerator& random)
{
    const int first = int(random.bounded(3));
    const int lateStep = 1 + int(random.bounded(2));
    const QPoint at(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    const QString tag = QStringLiteral("two orders");
    // The hubs first get through the commands sent them before, so that each comes to a board at
    // once when asked.
    for (int n = 0; n < 3; ++n)
        getThrough(n, 60000);
    for (int k = 0; k < 3; ++k) {
        const int drawer = (first + k) % 3;
        const int late = (drawer + lateStep) % 3;
        const QString board = dumpOf(drawer).value("board").toString();
        int away = board.isEmpty() ? drawer : -1;
        for (int n = 0; n < 3 && away < 0; ++n)
            if (n != drawer && dumpOf(n).value("board").toString() != board && !switchTo(n, board, 15000))
                away = n;
        if (away >= 0) {
            qInfo("hub %d did not show hub %d's board for a shape heard of in two orders", away + 1, drawer + 1);
            continue;
        }
        m_peers.cloud().script({ { "method", "POST" },
                                 { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                                 { "hub", m_accounts[drawer].id },
                                 { "delayMs", deadlineMs + 1500 },
                                 { "action", "pass" },
                                 { "tag", tag } });
        std::array<int, 3> watched;
        for (int n = 0; n < 3; ++n)
            watched[n] = m_hubs[n]->size();
        const int seq = sendTo(drawer, { { "op", "draw" }, { "n", ++m_drawn[drawer] }, { "x", at.x() }, { "y", at.y() } });
        const int made = waitForOutcome(
            drawer, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); }, 20000);
        const QString shape = made >= 0 ? m_hubs[drawer]->events().at(made).value("shape").toString() : QString();
        if (shape.isEmpty()) {
            m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", tag } });
            qInfo("hub %d drew no rectangle to be heard of in two orders: %s", drawer + 1,
                  made < 0 ? "no answer"
                           : QJsonDocument(m_hubs[drawer]->events().at(made)).toJson(QJsonDocument::Compact).constData());
            continue;
        }
        // Neither record is stored, or announced, before the drawer's deadline: well after this.
        m_peers.hubServer().script({ { "event", "item-created" },
                                     { "hub", m_accounts[late].id },
                                     { "contains", shape },
                                     { "holdMs", 2 * deadlineMs + 5000 },
                                     { "times", 1 },
                                     { "tag", tag } });
        // The records each hub heard created, in the order it heard of them.
        auto heard = [this, &watched, &shape](int n) {
            QStringList items;
            const QList<QJsonObject>& events = m_hubs[n]->events();
            for (int e = watched[n]; e < events.size(); ++e)
                if (events.at(e).value("heard").toString() == "created" && events.at(e).value("shape").toString() == shape
                    && !items.contains(events.at(e).value("item").toString()))
                    items.append(events.at(e).value("item").toString());
            return items;
        };
        // Every hub stays on the board until it has heard of both records (and settled them).
        QElapsedTimer waited;
        waited.start();
        while ((heard(0).size() < 2 || heard(1).size() < 2 || heard(2).size() < 2) && waited.elapsed() < 2 * deadlineMs + 6000)
            QTest::qWait(20);
        // A rule no request or event took (the shape not stored twice) goes: it would take a later
        // one. A copy still held goes with it.
        m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", tag } });
        m_peers.hubServer().control("DELETE", "/script", QJsonObject { { "tag", tag } });
        const QStringList orders[3] = { heard(0), heard(1), heard(2) };
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (orders[a].size() >= 2 && orders[b].size() >= 2 && orders[a].at(0) == orders[b].at(1)
                    && orders[a].at(1) == orders[b].at(0))
                    return true;
        qInfo("shape %s of hub %d was not heard of in two orders: hub 1 heard %s, hub 2 %s, hub 3 %s", qPrintable(shape),
              drawer + 1, qPrintable(orders[0].join(' ')), qPrintable(orders[1].join(' ')), qPrintable(orders[2].join(' ')));
    }
    return false;
}
