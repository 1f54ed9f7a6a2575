/*
 * Runs WorkspaceOperations against a scripted cloud service and checks the signals it emits, the
 * requests it sends and the files it leaves in the temporary folder. Before each test function or
 * data row, init() resets the service and builds a new operations object with an EmissionLog
 * watching it. A test then scripts an answer if it needs one, calls an operation, waits for the
 * traffic to end and compares the logged emissions in order. Table tests keep their cases in a
 * _data function, with expected signals written as text by described(). The last tests also use
 * TemporaryFolder directly and an operations object with its own messenger.
 */
#include "hub/WorkspaceOperations.h"

#include "app/StandardPaths.h"
#include "hub/TemporaryFolder.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "tests/common/EmissionLog.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

#include <sys/stat.h>

using namespace Plovant;

namespace {

const QString kHubId = QStringLiteral("hub-test-1");
const QString kHubName = QStringLiteral("Test hub");
// The PNG signature plus 2000 filler bytes, 2008 in all. It is no decodable picture, which is
// enough because the tests compare bytes and never render it.
const QByteArray kImage = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, '\x42');

QString temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

// The hub's files in the temporary folder.
QStringList temporaryFiles()
{
    // Hidden files are listed too, so a leftover whose name starts with a dot also counts.
    // Subfolders are not listed, and neither is what they hold.
    return QDir(temporaryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The file's permission bits.
int modeOf(const QString& path)
{
    struct stat info {};
    // The mask keeps the set-id and sticky bits as well as the nine permission bits, so a
    // comparison with 0600 also proves those are clear. A failed stat gives -1, which equals no
    // real mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Opening with WriteOnly truncates a file that already exists but keeps its permissions. A path
// reserved earlier with mode 0600 therefore stays private after the tests fill it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An emission as the tables name it: the signal, and its last argument when that is a number.
QString described(const EmissionLog::Emission& emission)
{
    // For a signal without arguments the index is -1, and value() then returns an invalid
    // QVariant, so just the name is used.
    const QVariant last = emission.arguments.value(emission.arguments.size() - 1);
    // Only an exact int is appended. A signal ending in a bool or a string stays a bare name, so
    // updateBoardError with a last argument of 412 reads "updateBoardError:412" while
    // workspaceUpdated with its flag reads "workspaceUpdated".
    if (last.userType() == QMetaType::Int)
        return QString::fromLatin1(emission.name) + QLatin1Char(':') + QString::number(last.toInt());
    return QString::fromLatin1(emission.name);
}

// Keeps the order of emission, so comparing the whole list catches a missing, an extra and a
// misplaced signal alike.
QStringList described(const EmissionLog& log)
{
    QStringList result;
    for (const EmissionLog::Emission& emission : log.emissions())
        result.append(described(emission));
    return result;
}

// An answer with the given status and an empty body for requests of one method. It names no path
// yet; script() adds that.
QJsonObject rule(const char* method, int status)
{
    return QJsonObject { { "method", method }, { "status", status }, { "body", "" } };
}

// Makes the service cut the connection instead of answering, so the client gets no HTTP status at
// all.
QJsonObject dropped(const char* method)
{
    // Every time: Qt sends a request that is not a POST again on a fresh connection.
    return QJsonObject { { "method", method }, { "action", "drop" }, { "times", -1 } };
}

} // namespace

// The workspace and board operations against the cloud stand-in: what each answer of the
// service makes of them, thumbnails in the private temporary folder, and sharing by e-mail.
class TestWorkspaceOperations : public RestTest
{
    Q_OBJECT

private:
    // Both ids are filled in by init() through the fixture, so they differ from one test to the
    // next and must not be kept across tests.
    QString m_workspace;
    QString m_board;
    std::unique_ptr<WorkspaceOperations> m_operations;
    // Watches m_operations, so it is declared after it and goes first, both in cleanup() and in
    // member destruction.
    std::unique_ptr<EmissionLog> m_log;

    // Runs the event loop until every request of the client has been answered.
    bool settled() { return QTest::qWaitFor([this] { return api().pendingCount() == 0; }, 20000); }

    // The rule's path: everything of the test's workspace.
    void script(QJsonObject rule)
    {
        // The argument is a copy, so the caller's rule stays as it was. The prefix covers boards,
        // thumbnails and shares under the workspace but not the plain workspace list, whose path
        // is shorter; workspaceOutcomes() scripts that one itself.
        rule.insert("pathPrefix", "/sec/hub/workspaces/" + m_workspace);
        standIn().script(rule);
    }

    // Requests of that kind ("<METHOD> <path>") the stand-in is still reading or answering.
    int active(const QString& kind)
    {
        // A kind the service has not seen yet is missing from the object, and the chain of
        // conversions then ends in 0. Callers can poll this before the request has arrived.
        return standIn().control("GET", "/concurrency").toObject().value(kind).toObject().value("active").toInt();
    }

    // Goes straight to the REST client instead of through m_operations, so preparing a board
    // leaves nothing in m_log. Returns the uuid the service gave the board.
    QString newBoard(const QString& title)
    {
        return answerOf(api().createBoard(m_workspace, title, QString())).argument(0).value<HubBoardInfo>().uuid();
    }

    // The picture lives in a folder that is deleted on return, so the answer has to be awaited in
    // here. A failed check leaves only this helper; the calling test goes on, already marked as
    // failed.
    void uploadThumbnail(const QString& board)
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("board.png");
        QVERIFY(writeFile(file, kImage));
        QCOMPARE(answerOf(api().uploadThumbnail(file, m_workspace, board)).argument(0).toBool(), true);
    }

    // Checks a downloaded thumbnail: the board's picture in an owner-only file of the temporary
    // folder whose name ends with the board's uuid.
    void checkThumbnail(const QVariantList& arguments, const QString& board)
    {
        // The signal's arguments are the workspace id, the board id and the path of the downloaded
        // file, in that order. The callers check the workspace id where they need it.
        QCOMPARE(arguments.value(1).toString(), board);
        const QString path = arguments.value(2).toString();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(temporaryFolder()).absoluteFilePath());
        QVERIFY2(QFileInfo(path).fileName().startsWith("Sarvik Hub."), qPrintable(path));
        QVERIFY2(path.endsWith(board + ".png"), qPrintable(path));
        // Owner read and write only: a board's picture must not be readable by other users of a
        // shared temporary folder.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(readWholeFile(path), kImage);
    }

private slots:
    // Starts the service once for the whole run. If this check fails, Qt Test runs none of the
    // test functions.
    void initTestCase() { QVERIFY(m_fixture.start()); }

    // Qt Test calls this before every data row too, so no row sees boards, rules or emissions of
    // the one before it. The null messenger is why boardRequests() builds its own operations
    // object.
    void init()
    {
        m_fixture.resetWithWorkspace(&m_workspace, &m_board);
        m_operations = std::make_unique<WorkspaceOperations>(&api(), nullptr, kHubId, kHubName, temporaryFolder());
        m_log = std::make_unique<EmissionLog>(m_operations.get());
    }

    void cleanup()
    {
        // The log goes before the object it watches, and the files go last, once no operation is
        // left that could write another. Leftovers would break the next test that expects an empty
        // folder.
        m_log.reset();
        m_operations.reset();
        for (const QString& name : temporaryFiles())
            QFile::remove(QDir(temporaryFolder()).filePath(name));
    }

    // One row per operation and answer. An empty rule lets the service answer by its own logic,
    // which is how the 412 rows work: they reuse a title that already exists. An empty expected
    // list means that the operation ends without any signal.
    void boardOutcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QStringList>("expected");

        // The workspace has "Board 1" and "Taken": a new board comes third.
        QTest::newRow("add: created") << "add" << "New" << QJsonObject()
                                      << QStringList { "boardCreated", "boardCreatedSuccesfully:3" };
        QTest::newRow("add: the name is taken (412)") << "add" << "Board 1" << QJsonObject() << QStringList { "boardNameExists" };
        // The three failing "add" rows expect silence. They still prove something, because
        // boardOutcomes() first waits for the request to reach the service.
        QTest::newRow("add: server error (500)") << "add" << "New" << rule("POST", 500) << QStringList();
        QTest::newRow("add: connection dropped") << "add" << "New" << dropped("POST") << QStringList();
        QTest::newRow("add: 204 without a board") << "add" << "New" << rule("POST", 204) << QStringList();
        QTest::newRow("duplicate: copied") << "duplicate" << "Copy" << QJsonObject()
                                           << QStringList { "boardCreated", "boardCreatedSuccesfully:3" };
        QTest::newRow("duplicate: the name is taken (412)") << "duplicate" << "Board 1" << QJsonObject()
                                                             << QStringList { "boardNameExists" };
        QTest::newRow("duplicate: server error (500)") << "duplicate" << "Copy" << rule("POST", 500) << QStringList();
        QTest::newRow("update: renamed") << "update" << "Renamed" << QJsonObject() << QStringList { "boardUpdated" };
        // A taken name gives two signals on update, the specific one first and then the general
        // error with its status. On add and duplicate it gives only boardNameExists.
        QTest::newRow("update: the name is taken (412)") << "update" << "Taken" << QJsonObject()
                                                          << QStringList { "boardNameExists", "updateBoardError:412" };
        QTest::newRow("update: server error (500)") << "update" << "Renamed" << rule("PUT", 500)
                                                     << QStringList { "updateBoardError:500" };
        // Without an HTTP answer the reported status is 0.
        QTest::newRow("update: connection dropped") << "update" << "Renamed" << dropped("PUT") << QStringList { "updateBoardError:0" };
        // A success status without a board in the body counts as a failure and is reported as 600,
        // not as the 204 that was received.
        QTest::newRow("update: 204 without a board") << "update" << "Renamed" << rule("PUT", 204)
                                                      << QStringList { "updateBoardError:600" };
        QTest::newRow("delete: deleted (204)") << "delete" << "" << QJsonObject() << QStringList { "boardDeleted" };
        QTest::newRow("delete: server error (500)") << "delete" << "" << rule("DELETE", 500) << QStringList { "boardCannotBeDeleted" };
        QTest::newRow("delete: connection dropped") << "delete" << "" << dropped("DELETE") << QStringList { "boardCannotBeDeleted" };
    }

    void boardOutcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QJsonObject, rule);
        QFETCH(QStringList, expected);
        // Created before the rule is scripted; otherwise a rule such as POST 500 would hit this
        // preparation instead of the operation under test.
        newBoard("Taken");
        // Drops the request that created "Taken", so the wait for one request below can only be
        // met by the operation itself.
        standIn().clearRequests();
        if (!rule.isEmpty())
            script(rule);

        if (operation == "add")
            m_operations->addBoard(m_workspace, name);
        else if (operation == "duplicate")
            m_operations->duplicateBoard(m_workspace, m_board, name);
        else if (operation == "update")
            m_operations->updateBoard(m_workspace, m_board, name, 0);
        else
            m_operations->deleteBoard(m_workspace, m_board);
        // The order matters: settled() is true at once when nothing is pending, so it could pass
        // before anything was sent. Seeing the request first proves the operation went out, which
        // the rows expecting no signal depend on.
        QVERIFY(standIn().waitForRequests(1));
        QVERIFY(settled());

        QCOMPARE(described(*m_log), expected);
        for (const EmissionLog::Emission& emission : m_log->emissions()) {
            // Every other signal in this table must carry the workspace id as its first argument;
            // these two are left out of that check.
            if (emission.name != "boardCreatedSuccesfully" && emission.name != "boardNameExists")
                QCOMPARE(emission.arguments.value(0).toString(), m_workspace);
        }
        if (m_log->count("updateBoardError"))
            QCOMPARE(m_log->first("updateBoardError").value(1).toString(), m_board);
        // Nothing was downloaded for a board without a thumbnail.
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // Same layout as the board table, without a name column. Codes after a colon are again the
    // signal's last int, so only workspaceUpdateError shows one here.
    void workspaceOutcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("remove: deleted") << "remove" << QJsonObject() << QStringList { "workspaceDeleted" };
        QTest::newRow("remove: server error (500)") << "remove" << rule("DELETE", 500) << QStringList { "workspaceDeleteError" };
        QTest::newRow("remove: connection dropped") << "remove" << dropped("DELETE") << QStringList { "workspaceDeleteError" };
        // This success has to be scripted: the test user owns the workspace, and as the next row
        // shows, the service refuses to let an owner leave.
        QTest::newRow("leave: left (204)") << "leave" << rule("DELETE", 204) << QStringList { "workspaceLeft" };
        QTest::newRow("leave: the owner cannot leave (409)") << "leave" << QJsonObject() << QStringList { "workspaceLeaveError" };
        QTest::newRow("save: saved") << "save" << QJsonObject() << QStringList { "workspaceSaved" };
        QTest::newRow("save: server error (500)") << "save" << rule("PUT", 500) << QStringList { "workspaceSaveError" };
        QTest::newRow("save: connection dropped") << "save" << dropped("PUT") << QStringList { "workspaceSaveError" };
        QTest::newRow("update: renamed") << "update" << QJsonObject() << QStringList { "workspaceUpdated" };
        QTest::newRow("update: server error (500)") << "update" << rule("PUT", 500) << QStringList { "workspaceUpdateError:500" };
        QTest::newRow("update: 204 without a workspace") << "update" << rule("PUT", 204) << QStringList { "workspaceUpdateError:600" };
        // Reading a workspace gives two signals, first the update that carries the data and then
        // the notice that the read is complete.
        QTest::newRow("information: read") << "information" << QJsonObject()
                                           << QStringList { "workspaceUpdated", "workspaceInformationRetrieved" };
        QTest::newRow("information: server error (500)") << "information" << rule("GET", 500)
                                                          << QStringList { "workspaceInformationRetrievedError" };
        QTest::newRow("information: connection dropped") << "information" << dropped("GET")
                                                          << QStringList { "workspaceInformationRetrievedError" };
        QTest::newRow("list: read") << "list" << QJsonObject() << QStringList { "workspacesRetrieved" };
        // For "list" the rule only marks the row as scripted. workspaceOutcomes() replaces it with
        // one for the list's own path.
        QTest::newRow("list: server error (500)") << "list" << rule("GET", 500) << QStringList();
    }

    void workspaceOutcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(QStringList, expected);
        if (!rule.isEmpty()) {
            if (operation == "list")
                standIn().script(QJsonObject { { "method", "GET" }, { "path", "/sec/hub/workspaces" }, { "status", 500 } });
            else
                script(rule);
        }

        if (operation == "remove")
            m_operations->removeWorkspace(m_workspace);
        else if (operation == "leave")
            m_operations->leaveWorkspace(m_workspace);
        else if (operation == "save")
            m_operations->saveWorkspace(m_workspace);
        else if (operation == "update")
            m_operations->updateWorkspace(m_workspace, "Renamed", "described");
        else if (operation == "information")
            m_operations->requestWorkspaceInformation(m_workspace);
        else
            m_operations->retrieveWorkspaces();
        QVERIFY(standIn().waitForRequests(1));
        QVERIFY(settled());

        QCOMPARE(described(*m_log), expected);
        for (const EmissionLog::Emission& emission : m_log->emissions()) {
            // The first argument differs by signal: a workspace id, a workspace, or a list of
            // workspaces. Each form must lead back to the test's workspace, and for a list the
            // first entry is compared.
            const QVariant subject = emission.arguments.value(0);
            if (subject.userType() == QMetaType::QString)
                QCOMPARE(subject.toString(), m_workspace);
            else if (subject.canConvert<HubWorkspaceInfo>())
                QCOMPARE(subject.value<HubWorkspaceInfo>().uuid(), m_workspace);
            else if (subject.canConvert<QList<HubWorkspaceInfo>>())
                QCOMPARE(subject.value<QList<HubWorkspaceInfo>>().value(0).uuid(), m_workspace);
        }
        if (operation == "update" && rule.isEmpty()) {
            // The new title must come back in the signal. The flag after it is false for an update
            // made here and true when the workspace was read by requestWorkspaceInformation(), as
            // the check below shows.
            QCOMPARE(m_log->first("workspaceUpdated").value(0).value<HubWorkspaceInfo>().title(), QString("Renamed"));
            QCOMPARE(m_log->first("workspaceUpdated").value(1).toBool(), false);
        }
        if (operation == "information" && rule.isEmpty())
            QCOMPARE(m_log->first("workspaceUpdated").value(1).toBool(), true);
    }

    // A workspace is saved only once the controller has closed it.
    void savingWaitsForTheWorkspaceToClose()
    {
        int status = 5; // open
        // The lambda captures the local by reference, so changing status later alters what the
        // next save sees without setting the source again.
        m_operations->setWorkspaceStatusSource([&status] { return status; });
        m_operations->saveWorkspace(m_workspace);
        // Nothing is pending, so this returns at once; the empty request list is the real proof
        // that a save with status 5 sends nothing.
        QVERIFY(settled());
        QCOMPARE(standIn().requests().size(), 0);
        status = -1;
        m_operations->saveWorkspace(m_workspace);
        QVERIFY(m_log->waitFor("workspaceSaved"));
        // Exactly one request in total: the refused save was dropped, not queued to be sent once
        // the workspace closed.
        QCOMPARE(standIn().requests().size(), 1);
    }

    // The thumbnails of a workspace's boards, each downloaded once the workspace has been read,
    // and of a board copy.
    void thumbnailsOfAWorkspace()
    {
        const QString second = newBoard("Second");
        // This board must cause no thumbnail signal, which the count of four emissions below
        // verifies: two for the workspace and one for each of the two pictures.
        newBoard("Without thumbnail");
        uploadThumbnail(m_board);
        uploadThumbnail(second);

        m_operations->requestWorkspaceInformation(m_workspace);
        QVERIFY(m_log->waitFor("boardThumnailChanged", 2));
        QVERIFY(settled());
        const QList<QByteArray> names = m_log->names();
        // Only the first two signals have a fixed order. The downloads may finish in either order,
        // so the thumbnails are collected by board id before they are checked.
        QCOMPARE(names.mid(0, 2), (QList<QByteArray> { "workspaceUpdated", "workspaceInformationRetrieved" }));
        QCOMPARE(names.size(), 4);
        QMap<QString, QVariantList> byBoard;
        for (const EmissionLog::Emission& emission : m_log->emissions()) {
            if (emission.name == "boardThumnailChanged") {
                QCOMPARE(emission.arguments.value(0).toString(), m_workspace);
                byBoard.insert(emission.arguments.value(1).toString(), emission.arguments);
            }
        }
        // Two distinct keys rule out the same board being reported twice, which the emission count
        // alone would not show.
        QCOMPARE(byBoard.keys().size(), 2);
        QVERIFY(byBoard.contains(m_board) && byBoard.contains(second));
        checkThumbnail(byBoard.value(m_board), m_board);
        checkThumbnail(byBoard.value(second), second);

        // A copy of a board with a thumbnail brings the copy's thumbnail.
        m_log->clear();
        m_operations->duplicateBoard(m_workspace, m_board, "Copy");
        QVERIFY(m_log->waitFor("boardThumnailChanged"));
        // boardCreated carries the workspace id first and the new board second. The copy needs a
        // uuid of its own, because its thumbnail file is named after it.
        const QString copy = m_log->first("boardCreated").value(1).value<HubBoardInfo>().uuid();
        QVERIFY(!copy.isEmpty() && copy != m_board);
        QCOMPARE(m_log->names(), (QList<QByteArray> { "boardCreated", "boardCreatedSuccesfully", "boardThumnailChanged" }));
        checkThumbnail(m_log->first("boardThumnailChanged"), copy);
    }

    // A thumbnail that cannot be downloaded is reported as such and leaves no file behind.
    void failedThumbnailDownloads_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("server error (500)") << rule("GET", 500);
        QTest::newRow("connection dropped") << dropped("GET");
        // Sends only the first 100 of the 2008 bytes, so the download starts well and fails
        // midway. This is the row where a partly written file could stay behind.
        QTest::newRow("body cut short") << QJsonObject { { "method", "GET" }, { "action", "truncate" },
                                                         { "bodyBase64", QString::fromLatin1(kImage.toBase64()) }, { "truncateAt", 100 } };
    }

    void failedThumbnailDownloads()
    {
        QFETCH(QJsonObject, rule);
        // Gives the board a real picture before the rule is set, so the failure comes from the
        // scripted answer and not from a missing thumbnail.
        uploadThumbnail(m_board);
        script(rule);
        m_operations->onBoardThumbnailGenerated(m_workspace, m_board, "https://thumbnails.test/board.png");
        QVERIFY(m_log->waitFor("boardThumbnailError"));
        QVERIFY(settled());
        QCOMPARE(m_log->names(), QList<QByteArray> { "boardThumbnailError" });
        QCOMPARE(m_log->first("boardThumbnailError"), (QVariantList { m_workspace, m_board }));
        QCOMPARE(temporaryFiles(), QStringList());
    }

    // Only a uuid names a thumbnail's file; any other board id is refused before a request.
    void boardIdsThatNameFiles_data()
    {
        // The id becomes part of a file name, so the rows try what could move or alter that name.
        // Two of them begin with a complete valid uuid, which a check of the start alone would
        // accept.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTest::addColumn<QString>("boardId");
        QTest::newRow("a path up the tree") << "../../../etc/passwd";
        QTest::newRow("a uuid, then a path") << uuid + "/../../x";
        QTest::newRow("a uuid with more after it") << uuid + "x";
        QTest::newRow("half a pair of braces") << "{" + uuid;
        QTest::newRow("a name with a slash") << "board/name";
        // Well formed, yet refused, so the format by itself is not enough.
        QTest::newRow("the null uuid") << QUuid().toString();
    }

    void boardIdsThatNameFiles()
    {
        QFETCH(QString, boardId);
        m_operations->onBoardThumbnailGenerated(m_workspace, boardId, "https://thumbnails.test/board.png");
        // Compared before the event loop runs: the refusal must be emitted during the call itself.
        // The lines after it confirm that no request or file follows later.
        QCOMPARE(m_log->names(), QList<QByteArray> { "boardThumbnailError" });
        QVERIFY(settled());
        QCOMPARE(standIn().requests().size(), 0);
        QCOMPARE(temporaryFiles(), QStringList());
        // An event without an address asks for nothing.
        m_log->clear();
        m_operations->onBoardThumbnailGenerated(m_workspace, m_board, QString());
        QCOMPARE(m_log->names(), QList<QByteArray>());
        QCOMPARE(standIn().requests().size(), 0);
    }

    // Cuts of the file name that goes with a shared workspace: never inside a character.
    void sharedFileNames_data()
    {
        // Lengths are in UTF-16 units. Up to 77 units pass unchanged; a longer name keeps at most
        // 74 and gets three dots, so the result never exceeds 77.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        const QString a73(73, 'a');
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        const QString accented = QStringLiteral("e\u0301");            // e and a combining acute accent
        const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"); // two regional indicators
        QTest::newRow("77 units go as they are") << QString(77, 'n') << QString(77, 'n');
        QTest::newRow("78 units are cut to 74 and an ellipsis") << QString(78, 'n') << QString(74, 'n') + "...";
        // The pair fills units 73 and 74, counted from 0, so a cut after 74 units would split it.
        // The cut moves back to 73, and the result has 76 units.
        QTest::newRow("a surrogate pair across the cut stays whole") << a73 + face + "zzzz" << a73 + "...";
        QTest::newRow("a combining accent stays with its letter") << a73 + accented + "zzzz" << a73 + "...";
        // The flag is four units, 72 to 75, and the cut at 74 falls between its two indicators.
        // Each is a valid code point, so looking for surrogates would not be enough; the cut has
        // to go back to 72.
        QTest::newRow("a flag stays whole") << QString(72, 'a') + flag + "zzzz" << QString(72, 'a') + "...";
        // 72 + 2 is exactly 74, so the pair ends at the cut and is kept. With the four letters the
        // name has 78 units, just one too many.
        QTest::newRow("a pair just before the cut is kept") << QString(72, 'a') + face + "zzzz" << QString(72, 'a') + face + "...";
        QTest::newRow("77 units ending in a pair go as they are") << QString(75, 'a') + face << QString(75, 'a') + face;
    }

    void sharedFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, sent);
        const QString shortened = WorkspaceOperations::shortenedFileName(name);
        QCOMPARE(shortened, sent);
        QVERIFY(shortened.size() <= WorkspaceOperations::kMaxSharedFileName);
    }

    // A share sends the PDF with its name cut where a character ends; the PDF made for it in the
    // temporary folder is removed once it is sent, one from elsewhere stays.
    void sharingByEmail()
    {
        // The path comes back with its file already created, which is why the mode can be checked
        // before anything is written.
        const QString pdf = m_operations->newSharePdfPath();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(modeOf(pdf), 0600);
        const QByteArray content = "%PDF-1.4\n" + QByteArray(40000, 'p');
        QVERIFY(writeFile(pdf, content));
        // 73 + 2 + 10 = 85 units, so the name is cut. The pair lies across the cut and goes too,
        // leaving 73 letters and the dots, without the ".pdf" ending.
        const QString name = QString(73, 'w') + QString::fromUtf8("\xF0\x9F\x98\x80") + "-board.pdf";

        m_operations->sendWorkspaceViaEmail(m_workspace, pdf, "someone@example.test", "Hello", name, "Tester");
        QVERIFY(m_log->waitFor("shareWorkspaceCompleted"));
        QCOMPARE(m_log->names(), (QList<QByteArray> { "shareWorkspaceUploaded", "shareWorkspaceCompleted" }));
        QCOMPARE(m_log->first("shareWorkspaceCompleted"), QVariantList { "someone@example.test" });
        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(QString::fromUtf8(sent.header("X-File-Name")), QString(73, 'w') + "...");
        // The first part of the request holds the whole PDF: 9 bytes of header and 40000 of
        // filler.
        QCOMPARE(sent.parts.value(0).length, content.size());
        QVERIFY(!QFileInfo::exists(pdf));

        // A PDF the user keeps elsewhere is only sent.
        QTemporaryDir elsewhere;
        const QString kept = elsewhere.filePath("kept.pdf");
        QVERIFY(writeFile(kept, content));
        m_log->clear();
        m_operations->sendWorkspaceViaEmail(m_workspace, kept, "someone@example.test", "", "kept.pdf", "Tester");
        QVERIFY(m_log->waitFor("shareWorkspaceCompleted"));
        QVERIFY(QFileInfo::exists(kept));
    }

    void failedAndCancelledShares()
    {
        // Refused by the service.
        QString pdf = m_operations->newSharePdfPath();
        QVERIFY(writeFile(pdf, QByteArray(1000, 'p')));
        script(rule("POST", 500));
        m_operations->sendWorkspaceViaEmail(m_workspace, pdf, "someone@example.test", "", "a.pdf", "Tester");
        QVERIFY(m_log->waitFor("shareWorkspaceFailed"));
        // shareWorkspaceUploaded only says that the file has left; the service's verdict comes
        // after it. A refusal therefore still follows an upload signal.
        QCOMPARE(m_log->names(), (QList<QByteArray> { "shareWorkspaceUploaded", "shareWorkspaceFailed" }));
        QVERIFY(!QFileInfo::exists(pdf));

        // A file that cannot be read fails at once.
        m_log->clear();
        m_operations->sendWorkspaceViaEmail(m_workspace, temporaryFolder() + "/missing.pdf", "someone@example.test", "",
                                            "a.pdf", "Tester");
        // No wait before this check: an unreadable file must be reported during the call, with no
        // upload signal.
        QCOMPARE(m_log->names(), QList<QByteArray> { "shareWorkspaceFailed" });

        // Cancelled while the service still reads it: one failure, and a second cancel does nothing.
        m_log->clear();
        pdf = m_operations->newSharePdfPath();
        QVERIFY(writeFile(pdf, QByteArray(64 * 1024, 'p')));
        // At 1000 bytes a second the 65536 bytes take over a minute to read, so the share is
        // certain to be in progress when it is cancelled.
        script(QJsonObject { { "method", "POST" }, { "action", "pass" }, { "readBytesPerSecond", 1000 } });
        m_operations->sendWorkspaceViaEmail(m_workspace, pdf, "someone@example.test", "", "a.pdf", "Tester");
        const QString share = "POST /sec/hub/workspaces/" + m_workspace + "/share";
        // Cancelling any sooner could hit a request that has not reached the service yet, which is
        // a different case.
        QVERIFY(QTest::qWaitFor([&] { return active(share) == 1; }, 10000));
        m_operations->cancelSendWorkspaceViaEmail();
        // The first cancel reports the failure immediately. The count is taken again after the
        // second cancel and once the client is idle, to catch a late duplicate from the aborted
        // request.
        QCOMPARE(m_log->count("shareWorkspaceFailed"), 1);
        m_operations->cancelSendWorkspaceViaEmail();
        QVERIFY(settled());
        // The file may have left the hub before the cancel, but the share never completes.
        QCOMPARE(m_log->count("shareWorkspaceFailed"), 1);
        QCOMPARE(m_log->names().last(), QByteArray("shareWorkspaceFailed"));
        QCOMPARE(m_log->count("shareWorkspaceCompleted"), 0);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // A share cancelled before its PDF was handed over (while the PDF was still being made)
    // leaves no private file behind; a later share's PDF is not touched by it.
    void shareCancelledBeforeItStarts()
    {
        // Two paths are reserved without a share being started, so one cancel has to remove both,
        // the empty file as well as the filled one.
        const QString first = m_operations->newSharePdfPath();
        const QString second = m_operations->newSharePdfPath();
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(writeFile(second, QByteArray(1000, 'p')));
        m_operations->cancelSendWorkspaceViaEmail();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        // No share was under way, so there is nothing to report as failed.
        QVERIFY(m_log->names().isEmpty());

        // Once handed over, the share owns it: a cancel of nothing pending keeps it until it ends.
        const QString sent = m_operations->newSharePdfPath();
        QVERIFY(writeFile(sent, QByteArray(1000, 'p')));
        m_operations->sendWorkspaceViaEmail(m_workspace, sent, "someone@example.test", "", "a.pdf", "Tester");
        QVERIFY(m_log->waitFor("shareWorkspaceCompleted"));
        QVERIFY(!QFileInfo::exists(sent));
        // A path reserved after a completed share is again pending, and a cancel removes it.
        const QString next = m_operations->newSharePdfPath();
        m_operations->cancelSendWorkspaceViaEmail();
        QVERIFY(!QFileInfo::exists(next));
    }

    // The temporary folder removes only its own regular files, judged on real paths.
    void removalStaysInsideTheTemporaryFolder_data()
    {
        // "where" selects how the path is built in the test below, and "removed" is both the
        // expected return value and whether the file is gone afterwards.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a file of the folder") << "inside" << true;
        QTest::newRow("a path that leaves the folder") << "dotdot" << false;
        QTest::newRow("a folder whose name starts the same") << "sibling" << false;
        QTest::newRow("a link inside to a file outside") << "link" << false;
        QTest::newRow("a relative path") << "relative" << false;
    }

    void removalStaysInsideTheTemporaryFolder()
    {
        QFETCH(QString, where);
        QFETCH(bool, removed);
        const TemporaryFolder folder(temporaryFolder());
        // Starts with the folder's full path as text, so a plain prefix comparison would wrongly
        // take its files for the folder's own.
        const QString sibling = temporaryFolder() + "-other";
        QVERIFY(QDir().mkpath(sibling));
        QTemporaryDir outside;
        const QString outsideFile = outside.filePath("keep.txt");
        QVERIFY(writeFile(outsideFile, "keep"));
        QString path;
        // The file whose fate is checked. It differs from path where path only leads to it,
        // through ".." or through a link.
        QString checked;
        if (where == "inside") {
            path = folder.reserve("t-", ".txt");
            checked = path;
        } else if (where == "dotdot") {
            QVERIFY(writeFile(sibling + "/x.txt", "x"));
            // Begins with the folder's path but resolves to the sibling, so it can only be refused
            // after the ".." has been worked out.
            path = temporaryFolder() + "/../" + QFileInfo(sibling).fileName() + "/x.txt";
            checked = sibling + "/x.txt";
        } else if (where == "sibling") {
            path = sibling + "/y.txt";
            QVERIFY(writeFile(path, "y"));
            checked = path;
        } else if (where == "link") {
            path = temporaryFolder() + "/link.txt";
            QVERIFY(QFile::link(outsideFile, path));
            checked = outsideFile;
        } else {
            path = "relative.txt";
            QVERIFY(writeFile(path, "r"));
            checked = path;
        }
        // Guards the checks below: had the file never existed, a refused removal and a wrong one
        // would look the same.
        QVERIFY(QFileInfo::exists(checked));
        QCOMPARE(folder.remove(path), removed);
        QCOMPARE(QFileInfo::exists(checked), !removed);
        // Removes what the refused rows leave behind. For the link this deletes the link itself,
        // not the file it points to.
        QFile::remove(temporaryFolder() + "/link.txt");
        QFile::remove("relative.txt");
        QDir(sibling).removeRecursively();
    }

    // Opening and closing a board: a missing workspace id is the caller's error; only a send the
    // messenger could not make is an XMPP failure.
    void boardRequests_data()
    {
        // All ids here are plain letters, since these calls end before any server could judge
        // them. The messenger is either absent or present but never connected.
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<QString>("boardId");
        QTest::addColumn<bool>("withMessenger");
        QTest::addColumn<QStringList>("expected");
        // A missing board id is silently ignored, whereas a missing workspace id is reported.
        QTest::newRow("open without a board id") << true << "w" << "" << true << QStringList();
        QTest::newRow("open without a workspace id") << true << "" << "b" << true << QStringList { "openBoardError" };
        QTest::newRow("close without a workspace id") << false << "" << "b" << true << QStringList { "closeBoardError" };
        QTest::newRow("open while not connected") << true << "w" << "b" << true << QStringList { "sendFailed" };
        QTest::newRow("close while not connected") << false << "w" << "b" << true << QStringList { "sendFailed" };
        // Without a messenger no send is attempted, so this is openBoardError and not sendFailed.
        QTest::newRow("open without a messenger") << true << "w" << "b" << false << QStringList { "openBoardError" };
    }

    void boardRequests()
    {
        QFETCH(bool, open);
        QFETCH(QString, workspaceId);
        QFETCH(QString, boardId);
        QFETCH(bool, withMessenger);
        QFETCH(QStringList, expected);
        // Declared before the operations that hold a pointer to it, so it is destroyed after them.
        // The log comes last and goes first for the same reason.
        XMPPMessenger messenger;
        WorkspaceOperations operations(&api(), withMessenger ? &messenger : nullptr, kHubId, kHubName, temporaryFolder());
        EmissionLog log(&operations);
        if (open)
            operations.openBoard(workspaceId, boardId);
        else
            operations.closeBoard(workspaceId, boardId);
        // No event loop runs in between, so every signal has to be emitted during the call.
        QCOMPARE(described(log), expected);
        // The open and close errors must return both ids as they were passed in, even an empty
        // one. sendFailed is left out of this check.
        if (!log.emissions().isEmpty() && log.names().first() != "sendFailed")
            QCOMPARE(log.emissions().first().arguments, (QVariantList { workspaceId, boardId }));
    }
};

// A QCoreApplication supplies the event loop that the requests and waits need, without any
// display. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
TESSARY_TEST_MAIN(TestWorkspaceOperations, QCoreApplication)

#include "tst_workspaceoperations.moc"
