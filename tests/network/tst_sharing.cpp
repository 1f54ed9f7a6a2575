#include "network/rest/responses/FeedbackResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/ThumbnailDownloadResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Plovant;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Returns the path so that a call can stand where a file name is needed, or a null string if the
// file cannot be opened or takes fewer bytes than given. The QFile is closed on return, so the
// content is on disk before the client opens the file. An existing file of that name is replaced.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

// Thumbnails, sharing a workspace by e-mail and feedback against the cloud stand-in.
class TestSharing : public RestTest
{
    Q_OBJECT

private:
    // Shared by all test functions and removed with the test object. Names such as "export.pdf"
    // recur, so each function writes the files it relies on itself.
    QTemporaryDir m_folder;
    // Both ids are set again by init(); a value kept from an earlier test function would name a
    // workspace of the state before the reset.
    QString m_workspace;
    QString m_board;
    QString path(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_fixture.start());
    }

    // Runs before each test function and each data row. The tests that count requests rely on the
    // record starting without those of the previous run.
    void init()
    {
        m_fixture.resetWithWorkspace(&m_workspace, &m_board);
    }

    void thumbnailUploadAndDownload()
    {
        // The length is given explicitly because the signature is binary data. With the 3000
        // filler bytes the image has 3008 bytes, the size the model must report.
        const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x7f');
        const QString file = writeFile(path("board 1.png"), image);

        ThumbnailUploadResponse* upload = api().uploadThumbnail(file, m_workspace, m_board);
        // The spy has to exist before answerOf() waits, since progress is reported while the
        // upload runs and would otherwise be missed.
        QSignalSpy progress(upload, &ThumbnailUploadResponse::uploadProgress);
        Answer answer = answerOf(upload);
        QCOMPARE(answer.signal, QByteArray("thumbnailUploaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        const auto model = answer.argument(1).value<ThumbnailUploadResponseModel>();
        QCOMPARE(model.name(), QString("board 1.png"));
        QCOMPARE(model.fileSize(), image.size());
        QCOMPARE(model.md5Sum(), QString(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));
        // How many progress steps there are depends on how the data is handed to the socket, so
        // just their presence is checked.
        QVERIFY(progress.count() > 0);

        // Read before the download below, which adds a second request to the record.
        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path,
                 "PUT /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/boards/" + m_board.toUtf8() + "/thumbnails");
        // The file name as it stands, not percent-encoded.
        QCOMPARE(sent.header("X-File-Name"), QByteArray("board 1.png"));
        QCOMPARE(sent.parts.size(), 1);
        // The part carries a fixed file name; the real one travels in the X-File-Name header.
        QCOMPARE(sent.parts.first().filename, QString("blob"));

        const QString target = path("thumbnail.png");
        answer = answerOf(api().downloadThumbnail(m_workspace, m_board, QUrl::fromLocalFile(target)));
        QCOMPARE(answer.signal, QByteArray("thumbnailDownloaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(readWholeFile(target), image);
    }

    void thumbnailFailures()
    {
        // A board without a thumbnail: the local file stays as it was.
        const QString target = writeFile(path("kept.png"), "old picture");
        // Lives to the end of the function, so it also collects the warning of the upload that is
        // answered with plain text further down.
        MessageCapture warnings;
        Answer answer = answerOf(api().downloadThumbnail(m_workspace, m_board, QUrl::fromLocalFile(target)));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(warnings.contains("Impossible to download thumbnail:"));
        QCOMPARE(readWholeFile(target), QByteArray("old picture"));

        const QString image = writeFile(path("t.png"), "png");
        // Status 200 alone is no success: this object has no checksum among its fields, and the
        // caller must get false with an empty model instead of the name sent here.
        standIn().script({ { "method", "PUT" }, { "pathPrefix", "/sec/hub/" }, { "status", 200 },
                           { "json", QJsonObject { { "name", "t%20.png" }, { "url", "u" }, { "mimeType", "image/png" }, { "creationTs", 1 },
                                                   { "lastModificationTs", 2 }, { "fileSize", 3 } } } });
        answer = answerOf(api().uploadThumbnail(image, m_workspace, m_board));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(answer.argument(1).value<ThumbnailUploadResponseModel>().name(), QString());

        standIn().script({ { "method", "PUT" }, { "pathPrefix", "/sec/hub/" }, { "status", 200 }, { "body", "done" } });
        answer = answerOf(api().uploadThumbnail(image, m_workspace, m_board));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(warnings.contains(" No object in thumbnail upload response"));
        // A file that cannot be read gives a null pointer and no response object, so callers have
        // to test the result before connecting to its signals.
        QVERIFY(!api().uploadThumbnail(path("absent.png"), m_workspace, m_board));
    }

    void shareSendsTheFileAndThreeFields()
    {
        const QByteArray pdf = "%PDF-1.4 board export";
        const QString file = writeFile(path("export.pdf"), pdf);
        // Quotes, a line break and characters outside ASCII must arrive unchanged in the part's
        // body; the recorded bytes are compared with the UTF-8 form.
        const QString message = QString::fromUtf8("Hello \"team\" – ✓\nsee attached");
        ShareWorkspaceResponse* response = api().shareWorkspace(m_workspace, "someone@example.test", message, file,
                                                                "Board 1 (export).pdf", QString::fromUtf8("Salle É"));
        const Answer answer = answerOf(response);
        QCOMPARE(answer.signal, QByteArray("workspaceShared"));
        QCOMPARE(answer.argument(0).toBool(), true);

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/share");
        QCOMPARE(sent.header("X-File-Name"), QByteArray("Board 1 (export).pdf"));
        QCOMPARE(sent.parts.size(), 4);
        // The list comparison also fixes the order of the headers: the type comes before the
        // disposition here. The parentheses keep the preprocessor from splitting the macro
        // argument at the commas inside the braces.
        QCOMPARE(sent.parts.at(0).headers, (Headers { { "Content-Type", "application/octet-stream" },
                                                      { "Content-Disposition", R"(form-data; name="file"; filename="blob")" } }));
        QCOMPARE(sent.parts.at(0).text, pdf);
        const QStringList names { "destination", "message", "senderName" };
        const QList<QByteArray> values { "someone@example.test", message.toUtf8(), QString::fromUtf8("Salle É").toUtf8() };
        for (int i = 0; i < 3; ++i) {
            // Part 0 is the file, so text field i is part i + 1: "destination" is part 1 and
            // "senderName" is part 3.
            const RecordedPart part = sent.parts.at(i + 1);
            QCOMPARE(part.headers, (Headers { { "Content-Type", "text/plain" }, { "Content-Disposition", "form-data; name=" + names.at(i).toUtf8() } }));
            QCOMPARE(part.text, values.at(i));
        }
        const QJsonObject share = m_fixture.state().value("shares").toArray().first().toObject();
        QCOMPARE(share.value("fileName").toString(), QString("Board 1 (export).pdf"));
        QCOMPARE(share.value("message").toString(), message);
    }

    void cancellingAShare()
    {
        const QString file = writeFile(path("export.pdf"), "pdf");
        standIn().script({ { "pathPrefix", "/sec/hub/" }, { "action", "stall" } });
        ShareWorkspaceResponse* response = api().shareWorkspace(m_workspace, "a@b.test", "", file, "export.pdf", "Room");
        QSignalSpy shared(response, &ShareWorkspaceResponse::workspaceShared);
        QVERIFY(standIn().waitForRequests(1));

        MessageCapture warnings;
        QPointer<ShareWorkspaceResponse> alive(response);
        api().cancelShareWorkspace(response);
        // No event loop runs between the cancel call and this line: the failure is signalled from
        // within cancelShareWorkspace().
        QCOMPARE(shared.count(), 1);
        QCOMPARE(shared.first().at(0).toBool(), false);
        QVERIFY(warnings.contains("Error when sharing workspace:"));
        QVERIFY(warnings.contains("Body: "));
        // Answered, then deleted by the client: nothing is left to cancel or to answer again.
        QTRY_VERIFY(alive.isNull());
        api().cancelShareWorkspace(response);
        QCOMPARE(shared.count(), 1);

        QVERIFY(!api().shareWorkspace(m_workspace, "a@b.test", "", path("absent.pdf"), "x.pdf", "Room"));
    }

    void redirectsAreFailures()
    {
        const QString target = writeFile(path("kept.png"), "26 bytes of an old picture");
        const QString file = writeFile(path("export.pdf"), "pdf");
        // With "times" at -1 the rule stays in force for the four different calls below, whose
        // paths share the prefix. The empty body matters for the download: writing it out would
        // leave the kept picture empty.
        standIn().script({ { "pathPrefix", "/sec/hub/" }, { "status", 302 }, { "times", -1 },
                           { "headers", QJsonObject { { "Location", "https://elsewhere.test/moved" } } }, { "body", "" } });
        Answer answer = answerOf(api().downloadThumbnail(m_workspace, m_board, QUrl::fromLocalFile(target)));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(readWholeFile(target), QByteArray("26 bytes of an old picture"));
        answer = answerOf(api().uploadThumbnail(file, m_workspace, m_board));
        QCOMPARE(answer.argument(0).toBool(), false);
        answer = answerOf(api().shareWorkspace(m_workspace, "a@b.test", "", file, "export.pdf", "Room"));
        QCOMPARE(answer.signal, QByteArray("workspaceShared"));
        QCOMPARE(answer.argument(0).toBool(), false);
        answer = answerOf(api().submitFeedback("A", "B", "a@b.test", "c", QString()));
        QCOMPARE(answer.signal, QByteArray("feedbackError"));
        // Feedback reports the status itself, while the other three report a bool.
        QCOMPARE(answer.argument(0).toInt(), 302);
    }

    // A connection that closes before any answer leaves the request undone or done: a request that
    // creates something goes out once and fails rather than risk doing it twice.
    void sharingAndFeedbackGoOutOnce_data()
    {
        QTest::addColumn<bool>("feedback");
        QTest::newRow("share") << false;
        QTest::newRow("feedback") << true;
    }

    void sharingAndFeedbackGoOutOnce()
    {
        QFETCH(bool, feedback);
        // The rule never runs out, so a repeated attempt would be dropped too and would show up as
        // a second recorded request.
        standIn().script({ { "method", "POST" }, { "pathPrefix", "/sec/hub/" }, { "action", "drop" }, { "times", -1 } });
        const QString file = writeFile(path("export.pdf"), "pdf");
        const Answer answer = feedback ? answerOf(api().submitFeedback("A", "B", "a@b.test", "c", file))
                                       : answerOf(api().shareWorkspace(m_workspace, "a@b.test", "", file, "export.pdf", "Room"));
        QCOMPARE(answer.answers, 1);
        // The first argument differs in type: feedback gives an error code, 0 where no HTTP status
        // arrived, and sharing gives a bool. QVariant lets one line compare either.
        QCOMPARE(answer.argument(0), feedback ? QVariant(0) : QVariant(false));
        QCOMPARE(standIn().requests().size(), 1);
    }

    void feedbackParts_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("without a log package") << false;
        QTest::newRow("with a log package") << true;
    }

    void feedbackParts()
    {
        QFETCH(bool, withLog);
        const QByteArray log = "[ \"2026/01/01 10:00:00.000\" ] [ INFO ] started\n";
        // A null path stands for feedback without a log package, which leaves out the fifth part.
        const QString logFile = withLog ? writeFile(path("logs.txt"), log) : QString();
        const Answer answer = answerOf(api().submitFeedback("Ana", QString::fromUtf8("Núñez"), "ana@example.test", "It \"works\"\n✓", logFile));
        QCOMPARE(answer.signal, QByteArray("feedbackOk"));
        QCOMPARE(answer.answers, 1);

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, QByteArray("POST /canvas/api/sec/hub/feedback"));
        // The boundary is generated for the request, so the comparison stops in front of it.
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.parts.size(), withLog ? 5 : 4);
        const QStringList names { "firstName", "lastName", "email", "comments" };
        const QList<QByteArray> values { "Ana", QString::fromUtf8("Núñez").toUtf8(), "ana@example.test", QString::fromUtf8("It \"works\"\n✓").toUtf8() };
        for (int i = 0; i < 4; ++i) {
            // Unlike the text parts of a share, these put the disposition first and quote the
            // field name.
            QCOMPARE(sent.parts.at(i).headers,
                     (Headers { { "Content-Disposition", "form-data; name=\"" + names.at(i).toUtf8() + '"' }, { "Content-Type", "text/plain" } }));
            QCOMPARE(sent.parts.at(i).text, values.at(i));
        }
        if (withLog) {
            QCOMPARE(sent.parts.at(4).filename, QString("blob"));
            QCOMPARE(sent.parts.at(4).text, log);
        }
    }

    void feedbackOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        // Makes a rule that answers the feedback path with the given status and an empty body.
        auto status = [](int code) { return QJsonObject { { "path", "/sec/hub/feedback" }, { "status", code }, { "body", "" } }; };
        QTest::newRow("200 is no success") << status(200) << 0 << 200;
        QTest::newRow("refused form") << status(FeedbackResponse::INVALID_FORM) << 0 << 400;
        QTest::newRow("log package too large") << QJsonObject() << 10 << int(FeedbackResponse::MAX_FILE_SIZE);
        QTest::newRow("unsupported log package") << status(FeedbackResponse::UNSUPPORTED_MEDIA) << 0 << 415;
        QTest::newRow("unreachable") << QJsonObject { { "path", "/sec/hub/feedback" }, { "action", "drop" }, { "times", -1 } } << 0 << 0;
    }

    void feedbackOutcomes()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(int, limit);
        QFETCH(int, expected);
        if (!rule.isEmpty())
            standIn().script(rule);
        if (limit)
            standIn().control("POST", "/config", QJsonObject { { "feedbackFileLimit", limit } });
        const QString logFile = writeFile(path("logs.txt"), QByteArray(100, 'x'));
        const Answer answer = answerOf(api().submitFeedback("A", "B", "a@b.test", "c", logFile));
        QCOMPARE(answer.signal, QByteArray("feedbackError"));
        QCOMPARE(answer.argument(0).toInt(), expected);
    }

    void feedbackWithAnUnreadableLogIsNotSent()
    {
        MessageCapture warnings;
        QVERIFY(!api().submitFeedback("A", "B", "a@b.test", "c", path("absent.log")));
        QVERIFY(warnings.contains("Couldn't open file "));
        // The log is opened before anything goes out, so the user's text is not sent without its
        // package.
        QCOMPARE(standIn().requests().size(), 0);
    }
};

TESSARY_TEST_MAIN(TestSharing, QCoreApplication)
#include "tst_sharing.moc"
