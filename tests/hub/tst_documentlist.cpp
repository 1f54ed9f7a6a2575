// The open workspace's document list and its sorted view: the upload and failure counters with
// the divider row, the order (a strict weak ordering), the writes a row refuses, the lookups of
// the screens, the file-name length check, and roles that hand out the row's own objects. The
// list and the proxy run under QAbstractItemModelTester throughout.

#include "hub/DocumentModelList.h"
#include "hub/DocumentSortProxyModel.h"
#include "tests/common/ModelTesters.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/LiveObjects.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using State = DocumentModel::DocumentState;

// Maps the state words of the test steps to the enum. The words must be spelled exactly as here:
// the callers look them up with QMap::value(), which answers a missing key with the enum's zero
// value instead of an error, so a misspelt word would run the step with another state.
const QMap<QString, State>& stateNames()
{
    static const QMap<QString, State> names {
        { "NONE", DocumentModel::DOCUMENT_STATE_NONE },
        { "WAITING", DocumentModel::DOCUMENT_STATE_WAITING },
        { "UPLOADING", DocumentModel::DOCUMENT_STATE_UPLOADING },
        { "PROCESSING", DocumentModel::DOCUMENT_STATE_PROCESSING },
        { "CANCELLED", DocumentModel::DOCUMENT_STATE_CANCELLED },
        { "UPLOADED", DocumentModel::DOCUMENT_STATE_UPLOADED },
        { "FAILED", DocumentModel::DOCUMENT_STATE_FAILED },
        { "DELETING", DocumentModel::DOCUMENT_STATE_DELETING },
        { "DELETE_FAILED", DocumentModel::DOCUMENT_STATE_DELETE_FAILED },
    };
    return names;
}

// Builds a row with just the fields the tests look at. The name is the uid plus ".pdf", so "a" is
// found as "a.pdf" by the lookups by name. The size is not set and reads 0, which uploadProgress()
// counts on when an update is refused.
DocumentModel document(const QString& uid, State state, qint64 creationTs)
{
    DocumentModel model;
    model.setFileUid(uid);
    model.setName(uid + QStringLiteral(".pdf"));
    model.setMimeType(QStringLiteral("pdf"));
    model.setState(state);
    model.setCreationTs(creationTs);
    return model;
}

} // namespace

// QtTest calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so a case starts from an empty list and proxy. Most cases bring the list to a
// state with run() and then compare the counters, order() or the answers of the proxy.
class TestDocumentList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentModelList> m_list;
    std::unique_ptr<DocumentSortProxyModel> m_proxy;
    // Runs the model checks on both models while a test changes them, so a wrong row signal can
    // fail a test that does not look at signals itself.
    ModelTesters m_testers;

    // The proxy's rows by file uid, "|" for the divider.
    QString order() const
    {
        // Reads through the proxy, so the result is the sorted order and not the order of the
        // list. The divider is an ordinary row with a uid of its own: a waiting b above a stored a
        // reads "b,|,a". No rows give an empty string.
        QStringList uids;
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QString uid = m_proxy->fileUid(row).toString();
            uids.append(uid == DocumentModelList::dividerFileUid ? QStringLiteral("|") : uid);
        }
        return uids.join(QLatin1Char(','));
    }

    // Runs steps written as "add uid STATE time", "state uid STATE", "remove uid",
    // "update uid STATE", "clear", "removeFailed".
    void run(const QStringList& steps)
    {
        // Words are split at single blanks, so a uid must hold none. "add" and "update" both read
        // a fourth word, the creation time. A failed QVERIFY or QFAIL leaves run() but not the
        // test that called it: the test is marked as failed, the steps left are skipped, and the
        // caller still goes on to its own checks.
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.value(0);
            if (verb == "add")
                QVERIFY(m_list->addDocument(document(words.at(1), stateNames().value(words.at(2)), words.at(3).toLongLong()), true));
            else if (verb == "state")
                QVERIFY(m_list->setDocumentState(words.at(1), stateNames().value(words.at(2))));
            else if (verb == "remove")
                QVERIFY(m_list->removeDocument(words.at(1)));
            else if (verb == "update")
                QVERIFY(m_list->updateDocument(document(words.at(1), stateNames().value(words.at(2)), words.at(3).toLongLong())));
            else if (verb == "clear")
                m_list->clearDocuments();
            else if (verb == "removeFailed")
                m_list->removeFailedDocuments();
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }

private slots:
    // The list and the proxy are told of each other, the proxy to read the rows and the list to
    // reach its sorted view. The testers come last, so that they watch the pair once it is wired
    // up.
    void init()
    {
        m_list = std::make_unique<DocumentModelList>();
        m_proxy = std::make_unique<DocumentSortProxyModel>();
        m_proxy->setDocumentModelList(m_list.get());
        m_list->setSortProxy(m_proxy.get());
        m_testers.watch({ m_list.get(), m_proxy.get() });
    }

    // Takes things down in the reverse order: the testers while both models still exist, then the
    // proxy before the list it reads. The deletions still pending are flushed last, so that they
    // do not fall into the object counts of a later test.
    void cleanup()
    {
        m_testers.clear();
        m_proxy.reset();
        m_list.reset();
        flushDeletions();
    }

    // Each row gives the steps, the two counters after them and the order as order() writes it.
    // Together the rows fix when the divider comes and goes: it comes when an upload is added
    // beside a stored document, and goes when either counter falls back to 0.
    void countersAndDivider_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("expectedOrder");

        QTest::newRow("an upload beside a stored document brings the divider")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200" } << 1 << 0 << "b,|,a";
        QTest::newRow("an upload into an empty list brings none")
            << QStringList { "add b WAITING 200" } << 1 << 0 << "b";
        QTest::newRow("a stored document added later brings none either")
            << QStringList { "add b WAITING 200", "add a UPLOADED 100" } << 1 << 0 << "b,a";
        // b is added last but is older than d (200 against 400), so it leads the uploads. Below
        // the divider the direction turns: c at 300 stands before a at 100.
        QTest::newRow("uploads wait oldest first, the rest newest first")
            << QStringList { "add a UPLOADED 100", "add c UPLOADED 300", "add d WAITING 400", "add b UPLOADING 200" }
            << 2 << 0 << "b,d,|,c,a";
        // With c failed the counters stand at 1 upload and 1 failure. b done brings the uploads to
        // 0 and the divider goes, though the failure count is still 1. Without the divider the
        // failed c sorts among the stored rows by time: 300, 200, 100.
        QTest::newRow("the last upload done takes the divider out despite failures")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200", "add c WAITING 300", "state c FAILED", "state b UPLOADED" }
            << 0 << 1 << "c,b,a";
        // The counterpart of the row before: removing c brings the failures from 1 to 0, and the
        // divider goes although b is still waiting.
        QTest::newRow("the last failure removed takes the divider out despite uploads")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200", "add c WAITING 300", "state c FAILED", "remove c" }
            << 1 << 0 << "b,a";
        QTest::newRow("waiting to failed counts as a failure")
            << QStringList { "add a WAITING 100", "state a FAILED" } << 0 << 1 << "a";
        // Just an upload that fails is counted. A document that was already stored and then fails
        // leaves both counters at 0.
        QTest::newRow("stored to failed does not")
            << QStringList { "add a UPLOADED 100", "state a FAILED" } << 0 << 0 << "a";
        // The failure first moves b from the upload count to the failure count, and the retry
        // moves it back, which ends at 1 upload and 0 failures.
        QTest::newRow("a retried failure is an upload again; the failures back at 0 take the divider out")
            << QStringList { "add a UPLOADED 100", "add b UPLOADING 200", "state b FAILED", "state b WAITING" }
            << 1 << 0 << "b,a";
        // Here the uploads also reach 0, but by a failure and not by a finished upload, so the
        // divider stays. The failed b has crossed to the lower side of it, which leaves the
        // divider as the first row.
        QTest::newRow("a failed upload keeps the divider through the failure count")
            << QStringList { "add a UPLOADED 100", "add b UPLOADING 200", "state b FAILED" } << 0 << 1 << "|,b,a";
        // An update replaces the whole row, state included, so it has to settle the counters just
        // as a change of state does: the uploads go from 1 to 0.
        QTest::newRow("the service's record replaces an upload")
            << QStringList { "add a UPLOADED 100", "add b UPLOADING 200", "update b UPLOADED 200" } << 0 << 0 << "b,a";
        QTest::newRow("the divider removed by its uid leaves the counters")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200", QString("remove ") + DocumentModelList::dividerFileUid }
            << 1 << 0 << "b,a";
        QTest::newRow("and comes back with the next upload")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200", QString("remove ") + DocumentModelList::dividerFileUid,
                             "add c WAITING 300" }
            << 2 << 0 << "b,c,|,a";
        // f never was an upload in this list, so adding it counts no failure. Its removal must
        // then not take one off, or the counter would end at -1.
        QTest::newRow("a failed row added as such never drives a counter below 0")
            << QStringList { "add a UPLOADED 100", "add f FAILED 50", "remove f" } << 0 << 0 << "a";
        QTest::newRow("failures removed together")
            << QStringList { "add a UPLOADED 100", "add b WAITING 200", "add c WAITING 300", "state b FAILED", "state c FAILED",
                             "removeFailed" }
            << 0 << 0 << "a";
        // Clearing takes the divider out along with the documents and sets the counters back, so
        // the order is the empty string.
        QTest::newRow("cleared") << QStringList { "add a UPLOADED 100", "add b WAITING 200", "clear" } << 0 << 0 << "";
    }

    // The counters are read from the list and again from the proxy, which has to pass on the same
    // numbers. The lengths are compared with each other and not with a fixed number, as the
    // divider is a row too.
    void countersAndDivider()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, uploads);
        QFETCH(int, failures);
        QFETCH(QString, expectedOrder);

        // A spy records just what is emitted after it is made, so it has to stand before the
        // steps. Each data row adds at least one document, which is why at least one signal can be
        // demanded at the end.
        QSignalSpy length(m_proxy.get(), &DocumentSortProxyModel::lengthChanged);
        run(steps);
        QCOMPARE(m_list->uploadCounter(), uploads);
        QCOMPARE(m_list->failedCounter(), failures);
        QCOMPARE(m_proxy->uploadCounter(), uploads);
        QCOMPARE(m_proxy->failedCounter(), failures);
        QCOMPARE(order(), expectedOrder);
        QCOMPARE(m_proxy->length(), m_list->length());
        QVERIFY(length.count() > 0);
    }

    // Every pair of rows, in every state and at equal and different times: the proxy's order is
    // irreflexive, asymmetric and transitive, and rows it cannot tell apart form classes.
    void orderIsStrictWeak()
    {
        // The state is an int so that the loop below can count through the enum and hand the
        // values on as they are.
        struct Row
        {
            int state;
            qint64 time;
        };
        QVector<Row> rows;
        // Four times for each state: 1 and 2 are plain neighbours, and the two limits of qint64
        // catch a comparison made by subtraction, since the highest minus the lowest overflows.
        // Equal times come about between rows of different states. A state added before
        // DOCUMENT_STATE_MAX is covered without a change here.
        for (int state = DocumentModel::DOCUMENT_STATE_NONE; state < DocumentModel::DOCUMENT_STATE_MAX; ++state)
            for (qint64 time : { qint64(1), qint64(2), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() })
                rows.append({ state, time });
        // sortsBefore() is static and works on bare states and times, so the order can be tested
        // without filling a list.
        const auto less = [](const Row& a, const Row& b) { return DocumentSortProxyModel::sortsBefore(a.state, a.time, b.state, b.time); };
        // Two rows count as the same when neither sorts before the other. This is how a sort
        // algorithm sees equality, and it need not mean equal states.
        const auto same = [&](const Row& a, const Row& b) { return !less(a, b) && !less(b, a); };
        for (const Row& a : rows) {
            QVERIFY(!less(a, a));
            for (const Row& b : rows) {
                // The message names the two states, because the loops run inside one test function
                // and no data row tells which pair failed.
                QVERIFY2(!(less(a, b) && less(b, a)), qPrintable(QStringLiteral("states %1 and %2").arg(a.state).arg(b.state)));
                for (const Row& c : rows) {
                    // Checks each triple. Sorting algorithms require this of a comparison; with a
                    // cycle such as a before b, b before c and c before a their result is
                    // undefined.
                    if (less(a, b) && less(b, c))
                        QVERIFY(less(a, c));
                    // The part that is easily lost when a rule for special states is added: if a
                    // ties with b and b with c, then a must tie with c, or rows would land in an
                    // order that depends on where they started.
                    if (same(a, b) && same(b, c))
                        QVERIFY(same(a, c));
                }
            }
        }
    }

    // A creation time written alone moves the row too.
    void creationTimeMovesTheRow()
    {
        // Index 0 is the row of a in the list, although the proxy shows a last. The new time of
        // 400 beats 300 and 200, so a has to move from the last place to the first, with no change
        // of state to cause a new sort.
        run({ "add a UPLOADED 100", "add b UPLOADED 200", "add c UPLOADED 300" });
        QCOMPARE(order(), QString("c,b,a"));
        QVERIFY(m_list->setData(m_list->index(0), 400, DocumentModelList::CreationTsRole));
        QCOMPARE(order(), QString("a,c,b"));
    }

    // Each row names a target row, a role, a value and whether the write is taken. Row -1 stands
    // for an invalid index. Row 2 is the third of three rows and is gone by the time of the write.
    void setData_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");

        // Static because the table keeps its address, and the test reads the table after this
        // function has returned.
        static QObject other;
        QTest::newRow("no row") << -1 << int(DocumentModelList::NameRole) << QVariant("x") << false;
        QTest::newRow("a row that has gone") << 2 << int(DocumentModelList::NameRole) << QVariant("x") << false;
        QTest::newRow("a name") << 0 << int(DocumentModelList::NameRole) << QVariant("Renamed.pdf") << true;
        QTest::newRow("no name at all") << 0 << int(DocumentModelList::NameRole) << QVariant() << false;
        QTest::newRow("a size") << 0 << int(DocumentModelList::SizeRole) << QVariant(2048) << true;
        QTest::newRow("a size that is no number") << 0 << int(DocumentModelList::SizeRole) << QVariant("big") << false;
        // The next three rows mark the borders of the range: 7 is still taken, 8 and -2 are not.
        // The numbers are written out, so a state added at the end of the enum means changing them
        // here.
        QTest::newRow("a state") << 0 << int(DocumentModelList::StateRole) << QVariant(7) << true;
        QTest::newRow("a state past the last") << 0 << int(DocumentModelList::StateRole) << QVariant(8) << false;
        QTest::newRow("a state below the first") << 0 << int(DocumentModelList::StateRole) << QVariant(-2) << false;
        QTest::newRow("open") << 0 << int(DocumentModelList::IsOpenRole) << QVariant(true) << true;
        QTest::newRow("open as a list") << 0 << int(DocumentModelList::IsOpenRole) << QVariant(QVariantList { 1 }) << false;
        QTest::newRow("a preview info") << 0 << int(DocumentModelList::PreviewInfoRole)
                                        << QVariant::fromValue(DocumentPreviewInfoModel()) << true;
        QTest::newRow("a preview info that is text") << 0 << int(DocumentModelList::PreviewInfoRole) << QVariant("pages") << false;
        QTest::newRow("a preview info that is another object") << 0 << int(DocumentModelList::PreviewInfoRole)
                                                              << QVariant::fromValue(&other) << false;
        QTest::newRow("the hubs, which only the controller sets") << 0 << int(DocumentModelList::HubsOnDocumentRole)
                                                                 << QVariant(QVariantList()) << true;
    }

    void setData()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);

        // An index kept from before a row went still names its old row.
        run({ "add a UPLOADED 100", "add b UPLOADED 200", "add c UPLOADED 300" });
        // The index has to be made before the row is removed. Asked for afterwards, index(2) would
        // be invalid, and the case would merely repeat the one without a row.
        const QModelIndex index = row >= 0 ? m_list->index(row) : QModelIndex();
        run({ "remove c" });
        // Read from row 0 also when the write aims elsewhere, so a refused write to a missing row
        // is shown not to land on the first one.
        const QVariant before = m_list->data(m_list->index(0), role);
        // Made after the setup, so that the signals of the adding and removing are not counted. A
        // write that is taken must announce itself exactly once, a refused one not at all.
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
        QCOMPARE(m_list->setData(index, value, role), accepted);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(m_list->data(m_list->index(0), role), before);
        QCOMPARE(m_list->uploadCounter(), 0);
    }

    // The limit is 100 characters counted in percent-encoded form, and most rows come in pairs on
    // either side of it. A blank becomes %20: 97 + 3 = 100. The letter U+00E9 has two bytes in
    // UTF-8 and becomes %C3%A9: 16 * 6 + 4 = 100.
    void checkFilenameLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");

        QTest::newRow("100 letters") << QString(100, 'a') << true;
        QTest::newRow("101 letters") << QString(101, 'a') << false;
        QTest::newRow("a blank counts three, to 100") << QString(97, 'a') + ' ' << true;
        QTest::newRow("a blank counts three, to 101") << QString(98, 'a') + ' ' << false;
        QTest::newRow("two-byte characters count six, to 100") << QString(16, QChar(0xe9)) + "abcd" << true;
        QTest::newRow("two-byte characters count six, to 101") << QString(16, QChar(0xe9)) + "abcde" << false;
        // The hyphen, dot, underscore and tilde are not escaped in percent-encoding, so 4 * 25
        // marks come to exactly 100.
        QTest::newRow("unreserved marks count one") << QString(25, '-') + QString(25, '.') + QString(25, '_') + QString(25, '~') << true;
        QTest::newRow("empty") << QString() << true;
    }

    void checkFilenameLength()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        // The QML text in qmlReadsTheRowsOwnObjects() calls this method by the same spelling. The
        // compiler does not check that string, so a rename has to change both.
        QCOMPARE(m_proxy->checkFilenameLenght(name), taken);
    }

    // What the screens ask of the proxy, on rows that exist and on rows that have gone.
    void lookups()
    {
        // The proxy shows the newest first, so b is its row 0 and a its row 1, the other way round
        // than they were added. The row numbers below are those of the proxy.
        run({ "add a UPLOADED 100", "add b UPLOADED 200" });
        m_list->addHubToDocument("a", DocumentModelPresences("h1", "Room 1"));
        m_list->addHubToDocument("a", DocumentModelPresences("h2", "Room 2"));
        m_list->addHubToDocument("b", DocumentModelPresences("h1", "Room 1"));

        QCOMPARE(m_proxy->name(0).toString(), QString("b.pdf"));
        QCOMPARE(m_proxy->state(1).toInt(), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        // Row 2 is one past the end and -1 one before the start. Both give an invalid QVariant and
        // not an empty text.
        QVERIFY(!m_proxy->url(2).isValid());
        QVERIFY(!m_proxy->fileUid(-1).isValid());
        QCOMPARE(m_proxy->hubConnectedByHubId("a", "h2").toString(), QString("Room 2"));
        // The hub lookups answer an unknown hub or an unknown document with an empty string
        // instead of an invalid value.
        QCOMPARE(m_proxy->hubConnectedByHubId("a", "h9").toString(), QString(""));
        QCOMPARE(m_proxy->hubConnectedByHubId("z", "h1").toString(), QString(""));
        QCOMPARE(m_proxy->hubConnectedExcludeHubId("a", "h1").toStringList(), QStringList { "Room 2" });
        QCOMPARE(m_proxy->hubConnectedExcludeHubId("b", "h1").toStringList(), QStringList());
        // Compared as a QVariant because the type matters: an unknown document gives an empty
        // string, while a known one without other hubs gives an empty list, as b does.
        QCOMPARE(m_proxy->hubConnectedExcludeHubId("z", "h1"), QVariant(QString("")));
        // Compares addresses: the proxy hands out the object the list holds, not a copy of it.
        QCOMPARE(m_proxy->documentModelByFileUid("a").value<DocumentModel*>(), m_list->documentByFileUid("a"));
        QVERIFY(!m_proxy->documentModelByFileUid("z").isValid());

        // Opened by row and read back by uid and by name, then closed by uid and read back by row,
        // so that the ways of reaching a document are checked against each other.
        m_proxy->setIsOpen(1, true);
        QCOMPARE(m_proxy->isOpenById("a"), QVariant(true));
        QCOMPARE(m_proxy->isOpenByName("a.pdf"), QVariant(true));
        QVERIFY(!m_proxy->isOpenByName("z.pdf").isValid());
        m_proxy->setIsOpenByFileUid("a", false);
        QCOMPARE(m_proxy->isOpen(1), QVariant(false));
        // Blanks around the name are left out of the comparison.
        QVERIFY(m_list->containsName("  a.pdf "));

        // The row of b has gone: its old position answers nothing and changes nothing.
        m_proxy->removeDocument("b");
        QCOMPARE(m_proxy->length(), 1);
        QVERIFY(!m_proxy->name(1).isValid());
        // With b gone, a has moved up to row 0 and row 1 is past the end. a was closed above, so
        // it must still read as closed after this call.
        m_proxy->setIsOpen(1, true);
        QCOMPARE(m_proxy->isOpenById("a"), QVariant(false));
        QVERIFY(!m_list->setDocumentState("b", DocumentModel::DOCUMENT_STATE_FAILED));
        QCOMPARE(m_list->stateByFileUid("b"), -1);

        // Without a list, nothing.
        DocumentSortProxyModel alone;
        QVERIFY(!alone.name(0).isValid());
        QVERIFY(!alone.isOpenById("a").isValid());
        QCOMPARE(alone.uploadCounter(), 0);
    }

    // The progress is a whole percentage, rounded down and held at 100: 1 of 3 gives 33, and 9000
    // of 5000 gives 100. For the exabytes, 4e18 and 8e18 fit into a qint64, but 4e18 * 100 does
    // not, so multiplying first in whole numbers would overflow. A total of 0 or less is refused,
    // as there is nothing to divide by.
    void uploadProgress_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("progress");

        QTest::newRow("a third") << qint64(1) << qint64(3) << true << qint64(33);
        QTest::newRow("all") << qint64(5000) << qint64(5000) << true << qint64(100);
        QTest::newRow("more than all") << qint64(9000) << qint64(5000) << true << qint64(100);
        QTest::newRow("a file of exabytes") << qint64(4) * 1000000000000000000LL << qint64(8) * 1000000000000000000LL << true << qint64(50);
        QTest::newRow("no total") << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("a total below 0") << qint64(1) << qint64(-5) << false << qint64(0);
    }

    void uploadProgress()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(bool, accepted);
        QFETCH(qint64, progress);
        run({ "add a UPLOADING 100" });
        QCOMPARE(m_list->setUploadProgress("a", sent, total), accepted);
        QCOMPARE(m_list->documentByFileUid("a")->uploadProgress(), progress);
        // A progress report that is taken also sets the size of the document to the total, not to
        // the bytes sent. A refused one leaves the 0 that document() started with.
        QCOMPARE(m_list->documentByFileUid("a")->size(), accepted ? total : 0);
        QVERIFY(!m_list->setUploadProgress("z", 1, 2));
    }

    // The hubs and the preview info of a row are the row's own objects: reading them, however
    // often, makes none.
    void rolesMakeNoObjects()
    {
        run({ "add a UPLOADED 100" });
        m_list->addHubToDocument("a", DocumentModelPresences("h1", "Room 1"));
        m_list->addHubToDocument("a", DocumentModelPresences("h2", "Room 2"));
        DocumentModel* row = m_list->documentByFileUid("a");
        // Both indexes stay good through the loop, since nothing in it adds, removes or moves a
        // row.
        const QModelIndex listIndex = m_list->index(0);
        const QModelIndex proxyIndex = m_proxy->index(0, 0);

        LiveObjects live;
        // Clears what is still waiting to be deleted before the first count. Otherwise those
        // objects would go during the test and could hide as many new ones.
        flushDeletions();
        const long before = LiveObjects::count();
        // With this many reads, one object left behind by each would show as a difference of
        // 10000. The hubs are read from the list and the preview through the proxy, which covers
        // both paths.
        for (int read = 0; read < 10000; ++read) {
            const QVariantList hubs = m_list->data(listIndex, DocumentModelList::HubsOnDocumentRole).toList();
            const QVariant preview = m_proxy->data(proxyIndex, DocumentModelList::PreviewInfoRole);
            if (read == 0) {
                QCOMPARE(hubs.size(), 2);
                // The parent shows who owns the hub object: it goes with its document, and the
                // reader has nothing to delete.
                QCOMPARE(hubs.at(0).value<QObject*>()->parent(), row);
                QCOMPARE(preview.value<DocumentPreviewInfoModel*>(), row->previewInfoObject());
            }
        }
        flushDeletions();
        QCOMPARE(LiveObjects::count(), before);
    }

    // What the document panel reads through DOCUMENT_MODEL_LIST: the listed document and its own
    // objects, which QML's collector leaves alone.
    void qmlReadsTheRowsOwnObjects()
    {
        run({ "add a UPLOADED 100" });
        m_list->addHubToDocument("a", DocumentModelPresences("h1", "Room 1"));
        DocumentPreviewInfoModel info;
        info.setNumberOfPages(3);
        QVERIFY(m_list->setDocumentPreviewInfo("a", info));
        DocumentModel* row = m_list->documentByFileUid("a");
        // A QPointer turns null when its object is deleted, so it can be tested after the garbage
        // collection, where a plain pointer would dangle.
        QPointer<QObject> hub = row->hubsOnDocumentToQml().first().value<QObject*>();

        QQmlEngine engine;
        // Has to be set before the component is created, as the bindings look the name up then.
        // The engine is local and goes before cleanup() deletes the proxy it refers to.
        engine.rootContext()->setContextProperty("DOCUMENT_MODEL_LIST", m_proxy.get());
        QQmlComponent component(&engine);
        // The later properties are bindings on document, so an object of the wrong type shows as a
        // wrong value below. QtQml is the sole import, which is why no graphical application is
        // needed.
        component.setData("import QtQml 2.15\n"
                          "QtObject {\n"
                          "  property var document: DOCUMENT_MODEL_LIST.documentModelByFileUid('a')\n"
                          "  property int pages: document.previewInfo.numberOfPages\n"
                          "  property int samePages: document.numberOfPages\n"
                          "  property string hub: document.hubsOnDocument[0].hubName\n"
                          "  property int state: document.state\n"
                          "  property bool fits: DOCUMENT_MODEL_LIST.checkFilenameLenght('Plan.pdf')\n"
                          "}",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("pages").toInt(), 3);
        QCOMPARE(object->property("samePages").toInt(), 3);
        QCOMPARE(object->property("hub").toString(), QString("Room 1"));
        QCOMPARE(object->property("state").toInt(), int(DocumentModel::DOCUMENT_STATE_UPLOADED));
        QVERIFY(object->property("fits").toBool());
        // The QML object goes first, so that no binding still holds the document. Then the
        // collector runs, and the flush carries out the deletions it leaves to the event loop. An
        // object the collector took for its own would be gone after these three steps.
        object.reset();
        engine.collectGarbage();
        flushDeletions();
        QCOMPARE(m_list->documentByFileUid("a"), row);
        QVERIFY(hub);
        QCOMPARE(row->previewInfoObject()->numberOfPages(), 3);
    }

    // A row taken out goes with its objects once the event loop has its turn.
    void removedRowsLeaveNoObjects()
    {
        LiveObjects live;
        flushDeletions();
        const long before = LiveObjects::count();
        for (int round = 0; round < 100; ++round) {
            // The same uids come back in each round, so clearing must also forget them. The
            // waiting b beside the stored a brings the divider, so that row is made and cleared
            // each time as well.
            run({ "add a UPLOADED 100", "add b WAITING 200" });
            m_list->addHubToDocument("a", DocumentModelPresences("h1", "Room 1"));
            m_list->clearDocuments();
        }
        // The objects of a cleared row may outlive the call until the event loop runs, so the
        // count is fair just after this.
        flushDeletions();
        QCOMPARE(LiveObjects::count(), before);
    }
};

// The class is declared in a source file, so its moc output has to be included after it.
TESSARY_TEST_MAIN(TestDocumentList, QCoreApplication)
#include "tst_documentlist.moc"
