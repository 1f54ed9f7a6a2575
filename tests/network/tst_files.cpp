#include "network/rest/responses/FileDeleteResponse.h"
#include "network/rest/responses/FileDownloadResponse.h"
#include "network/rest/responses/FilePagePreviewResponse.h"
#include "network/rest/responses/FilePreviewInfoResponse.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "network/rest/responses/FilesUploadResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/TimedUploadSecResponse.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Plovant;

namespace {

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// A file of the given size with content that does not compress.
QString makeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    // Seeded with the size, so the same size gives the same bytes in each run and two files of one
    // size are identical.
    QRandomGenerator generator { quint32(size) };
    generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    // The block repeats until the size is reached and the last piece is cut: 3 MiB + 17 bytes
    // takes three full blocks and one of 17. A 10-byte file still fills the whole block but writes
    // only its first 10 bytes.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), qMin<qint64>(block.size(), size - written));
    return path;
}

// Limits the size of files this process may write, as a full file system would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with EFBIG instead and the client gets an error to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit holds for the whole process, so the object lives in a block around the one call it
    // is for.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous {};
};

} // namespace

// Files of a workspace, previews and the timed upload against the cloud stand-in.
class TestFiles : public RestTest
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_workspace;
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Uploads through the client and returns the record the service gave. A failure is logged and
    // not returned, so look for the warning when a test fails later on an empty record.
    FileUploadEditableResponseModel upload(const QString& filePath, bool overrideFile = false)
    {
        const Answer answer = answerOf(api().uploadEditableFile(filePath, m_workspace, overrideFile));
        if (answer.signal != "fileUploaded" || !answer.argument(0).toBool())
            qWarning() << "Upload failed:" << answer.signal << answer.arguments;
        return answer.argument(1).value<FileUploadEditableResponseModel>();
    }

    // Hidden files are listed too, so that a temporary file with a leading dot would show up. The
    // names come sorted, and folders are left out.
    QStringList folderEntries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_fixture.start());
    }

    void init()
    {
        m_fixture.reset();
        // Two stand-in pages for each document, there at once: the files uploaded here are not
        // real documents, and these tests are about the REST client, not the rendering.
        standIn().control("POST", "/config", QJsonObject { { "previewPages", 2 } });
        // createWorkspace clears the request record when done, so onlyRequest in a test sees that
        // test's traffic alone.
        m_workspace = m_fixture.createWorkspace().uuid();
        for (const QString& name : folderEntries())
            QFile::remove(path(name));
    }

    void editableUploadSendsOneFilePart()
    {
        const QString name = QString::fromUtf8("Quarterly report (final) é~_-.pdf");
        const QString file = makeFile(path(name), 100 * 1024);
        const FileUploadEditableResponseModel model = upload(file);
        QCOMPARE(model.name(), name);
        QCOMPARE(model.fileSize(), 100 * 1024);
        QCOMPARE(model.mimeType(), QString("pdf"));
        QVERIFY(!model.uuid().isEmpty());

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, "POST /canvas/api/sec/hub/workspaces/" + m_workspace.toUtf8() + "/files/editable");
        // Percent-encoded UTF-8: é becomes %C3%A9, space and parentheses are encoded, and the
        // unreserved ~ _ - . stay as they are.
        QCOMPARE(sent.header("X-File-Name"), QByteArray("Quarterly%20report%20%28final%29%20%C3%A9~_-.pdf"));
        QCOMPARE(sent.header("X-Override-File"), QByteArray("false"));
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QVERIFY(!sent.header("Content-Type").contains('"'));
        // The declared length covers the whole body with the part's framing, not just the 102400
        // bytes of the file.
        QCOMPARE(sent.header("Content-Length").toLongLong(), sent.bodyLength);
        QCOMPARE(sent.parts.size(), 1);
        const RecordedPart part = sent.parts.first();
        // The part carries a fixed name, "blob"; the real one travels in X-File-Name alone.
        // Comparing lists also fixes the order of the headers.
        QCOMPARE(part.headers, (QList<QPair<QByteArray, QByteArray>> { { "Content-Type", "application/octet-stream" },
                                                                      { "Content-Disposition", R"(form-data; name="file"; filename="blob")" } }));
        QCOMPARE(part.sha256, sha256Of(file));
    }

    void existingNameNeedsOverride()
    {
        const QString file = makeFile(path("notes.docx"), 2048);
        upload(file);
        // A taken name has a signal of its own rather than fileUploaded with false, so a caller
        // can tell it from a failed upload.
        Answer answer = answerOf(api().uploadEditableFile(file, m_workspace, false));
        QCOMPARE(answer.signal, QByteArray("fileAlreadyExist"));
        QCOMPARE(answer.answers, 1);
        answer = answerOf(api().uploadEditableFile(file, m_workspace, true));
        QCOMPARE(answer.signal, QByteArray("fileUploaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(standIn().requests().last().header("X-Override-File"), QByteArray("true"));
    }

    void fileNameHeaderIsAPlainName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QByteArray>("sent"); // empty: refused

        // Both kinds of separator count: "C:\Users\hub\a b.pdf" is cut to "a b.pdf". Unlike the
        // editable upload, nothing is percent-encoded here, so the space and the % go out bare.
        QTest::newRow("directories removed") << "sub/dir/plan.pdf" << QByteArray("plan.pdf");
        QTest::newRow("backslash path") << "C:\\Users\\hub\\a b.pdf" << QByteArray("a b.pdf");
        QTest::newRow("not percent-encoded") << "Board 1 (50%).pdf" << QByteArray("Board 1 (50%).pdf");
        // encodeName depends on the locale the test runs in, so the expected bytes are computed
        // the same way and not written out.
        QTest::newRow("accents in the local encoding") << QString::fromUtf8("Réunion.pdf") << QFile::encodeName(QString::fromUtf8("Réunion.pdf"));
        QTest::newRow("control character refused") << "bad\tname.pdf" << QByteArray();
        // A CR LF inside a header value would end the header and begin another one. The name is
        // refused before anything is sent, not shortened or repaired.
        QTest::newRow("line break refused") << "bad\r\nX-Injected: 1.pdf" << QByteArray();
    }

    void fileNameHeaderIsAPlainName()
    {
        QFETCH(QString, given);
        QFETCH(QByteArray, sent);
        // The share names its file by an argument of its own, sent as a plain name.
        const QString file = makeFile(path("upload.bin"), 10);
        const Answer answer = answerOf(api().shareWorkspace(m_workspace, "someone@example.test", "", file, given, "Room A"));
        if (sent.isEmpty()) {
            QCOMPARE(answer.argument(0).toBool(), false);
            QCOMPARE(standIn().requests().size(), 0);
        } else {
            QCOMPARE(answer.argument(0).toBool(), true);
            QCOMPARE(m_fixture.onlyRequest().header("X-File-Name"), sent);
            // The service takes the name as it stands.
            QCOMPARE(m_fixture.state().value("shares").toArray().first().toObject().value("fileName").toString(),
                     QFile::decodeName(sent));
        }
    }

    void fileList_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("warning");

        // Builds a record with the fields of a listed file; with withSize false only fileSize is
        // missing, so that alone decides the row.
        auto file = [](const QString& name, bool withSize = true) {
            QJsonObject object { { "uuid", "f-" + name }, { "name", name }, { "url", "https://x.test/f" }, { "mimeType", "application/pdf" },
                                 { "creationTs", 5 }, { "hubsInDocument", QJsonArray { QJsonObject { { "hubId", "h" }, { "hubName", "H" } } } } };
            if (withSize)
                object.insert("fileSize", 42);
            return object;
        };
        QTest::newRow("empty list") << QJsonValue(QJsonObject { { "files", QJsonArray() } }) << true << QStringList() << QString();
        // One incomplete record costs only itself: a.pdf and c.pdf are still listed, done stays
        // true, and a warning tells of the gap.
        QTest::newRow("one without fileSize is skipped")
            << QJsonValue(QJsonObject { { "files", QJsonArray { file("a.pdf"), file("b.pdf", false), file("c.pdf") } } }) << true
            << QStringList({ "a.pdf", "c.pdf" }) << "Some document is not well/full defined";
        // Decoding comes before the path is cut. "..%2F..%2Fetc%2Fpasswd" becomes
        // "../../etc/passwd" and then "passwd"; "%2E%2E" becomes "..", which names no file and
        // leaves an empty name. Cutting first would let the separators through.
        QTest::newRow("names are decoded and kept plain")
            << QJsonValue(QJsonObject { { "files", QJsonArray { file("my%20plan.pdf"), file("..%2F..%2Fetc%2Fpasswd"), file("%2E%2E") } } })
            << true << QStringList({ "my plan.pdf", "passwd", "" }) << QString();
        // Here the answer as a whole has the wrong shape, so it is a failure and not an empty
        // list.
        QTest::newRow("no files field") << QJsonValue(QJsonObject { { "documents", QJsonArray() } }) << false << QStringList()
                                        << " No files field on json received";
        QTest::newRow("not an object") << QJsonValue(QJsonArray()) << false << QStringList() << " No object in file upload response";
    }

    void fileList()
    {
        QFETCH(QJsonValue, body);
        QFETCH(bool, done);
        QFETCH(QStringList, names);
        QFETCH(QString, warning);
        standIn().script({ { "method", "GET" }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 200 }, { "json", body } });

        MessageCapture warnings;
        const Answer answer = answerOf(api().getFiles(m_workspace));
        QCOMPARE(answer.signal, QByteArray("filesUploaded"));
        QCOMPARE(answer.argument(0).toBool(), done);
        QStringList listed;
        for (const FileUploadEditableResponseModel& model : answer.argument(1).value<QList<FileUploadEditableResponseModel>>())
            listed.append(model.name());
        QCOMPARE(listed, names);
        if (!warning.isEmpty())
            QVERIFY2(warnings.contains(warning), qPrintable(warnings.messages().join('\n')));
    }

    void listDownloadAndDelete()
    {
        // The odd 17 bytes keep the size off any round buffer boundary.
        const QString file = makeFile(path("source.pdf"), 3 * 1024 * 1024 + 17);
        const FileUploadEditableResponseModel model = upload(file);

        Answer answer = answerOf(api().getFiles(m_workspace));
        const auto files = answer.argument(1).value<QList<FileUploadEditableResponseModel>>();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().uuid(), model.uuid());

        const QString target = path("downloaded.pdf");
        answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(target)));
        QCOMPARE(answer.signal, QByteArray("fileDownloaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(sha256Of(target), sha256Of(file));

        answer = answerOf(api().deleteFile(m_workspace, model.uuid()));
        QCOMPARE(answer.signal, QByteArray("fileDeleted"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(standIn().requests().last().method, QByteArray("DELETE"));
        QCOMPARE(answerOf(api().deleteFile(m_workspace, model.uuid())).argument(0).toBool(), false);

        // A failed download leaves what was there.
        answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(target)));
        // The document is gone from the service, so this download must fail; the target still
        // holds the copy from the first one.
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(sha256Of(target), sha256Of(file));
        QCOMPARE(folderEntries(), QStringList({ "downloaded.pdf", "source.pdf" }));
    }

    void downloadIntoAMissingFolder()
    {
        const FileUploadEditableResponseModel model = upload(makeFile(path("a.pdf"), 1000));
        MessageCapture warnings;
        // The document exists, so the folder is the only reason to fail. The client must not
        // create it: even the top folder stays absent.
        const Answer answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(path("missing/folder/a.pdf"))));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(warnings.contains("Imposible to create file"));
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void downloadOntoAFullFileSystem()
    {
        const FileUploadEditableResponseModel model = upload(makeFile(path("big.pdf"), 4 * 1024 * 1024));
        const QString target = path("copy.pdf");
        {
            // The block closes the file, so the old content is on disk before the download starts.
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("what was there before");
        }
        MessageCapture warnings;
        Answer answer;
        {
            // 4 MiB against a limit of 256 KiB: the write breaks off part-way. The limit ends with
            // the block, before the checks.
            FileSizeLimit full(256 * 1024);
            answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(target)));
        }
        QCOMPARE(answer.signal, QByteArray("fileDownloaded"));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(warnings.contains("Impossible to write"));
        // The old content can survive only if the client writes elsewhere and puts the result in
        // place when it is complete. The listing shows that the unfinished copy is removed as
        // well.
        QCOMPARE(readWholeFile(target), QByteArray("what was there before"));
        QCOMPARE(folderEntries(), QStringList({ "big.pdf", "copy.pdf" }));
    }

    void stalledDownloadEndsWithoutProgress()
    {
        const FileUploadEditableResponseModel model = upload(makeFile(path("a.pdf"), 1000));
        standIn().script({ { "method", "GET" }, { "pathPrefix", "/sec/hub/" }, { "action", "stall" } });
        auto settings = cloudClientSettings(standIn());
        // A client of its own gets the short time-out, so the fixture's keeps its normal one; it
        // reuses the fixture's token.
        settings.transferTimeoutMs = 400;
        PlovantAPI impatient(settings);
        impatient.setApiToken(m_fixture.token());
        QElapsedTimer clock;
        clock.start();
        const Answer answer = answerOf(impatient.downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(path("b.pdf"))));
        QCOMPARE(answer.argument(0).toBool(), false);
        // The lower bound shows that the stall ran into the time-out and did not fail for another
        // reason at once. It sits below 400 to allow for a timer that fires a little early.
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY(!QFileInfo::exists(path("b.pdf")));
    }

    void previews()
    {
        const FileUploadEditableResponseModel document = upload(makeFile(path("slides.pptx"), 5000));
        const FileUploadEditableResponseModel text = upload(makeFile(path("notes.txt"), 50));
        // Each record names the file's kind, as the hubs read it.
        QCOMPARE(document.mimeType(), QString("pptx"));
        QCOMPARE(text.mimeType(), QString("txt"));

        Answer answer = answerOf(api().getFilePreviewInfo(m_workspace, document.uuid()));
        QCOMPARE(answer.signal, QByteArray("filePreviewInfo"));
        QCOMPARE(answer.argument(0).toBool(), true);
        auto info = answer.argument(1).value<FilePreviewInfoResponseModel>();
        QCOMPARE(info.fileUid(), document.uuid());
        QCOMPARE(info.numberOfPages(), 2);
        QCOMPARE(info.pagesInfo().size(), 2);
        // Each entry pairs a page address with a page number. Numbers count from 1, so index 1
        // holds page 2.
        QCOMPARE(info.pagesInfo().at(1).second, 2);

        answer = answerOf(api().getFilePreviewInfo(m_workspace, text.uuid()));
        // Three cases to keep apart: a document has its page count, a text file succeeds with 0
        // pages, and an unknown file fails with -1.
        QCOMPARE(answer.argument(0).toBool(), true);
        QCOMPARE(answer.argument(1).value<FilePreviewInfoResponseModel>().numberOfPages(), 0);
        answer = answerOf(api().getFilePreviewInfo(m_workspace, "no-such-file"));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(answer.argument(1).value<FilePreviewInfoResponseModel>().numberOfPages(), -1);

        // A page on the service's own origin gets the token.
        standIn().clearRequests();
        const QString page = path("page1.png");
        answer = answerOf(api().downloadPagePreview(info.pagesInfo().at(0).first, page));
        QCOMPARE(answer.signal, QByteArray("pagePreviewDownloaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        // The eight bytes each PNG file begins with, so an error page saved as a picture would not
        // pass.
        QVERIFY(readWholeFile(page).startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(m_fixture.onlyRequest().header("X-Api-Token"), CloudStandIn::recordedSecret(m_fixture.token().toUtf8()));
    }

    void previewsOnAnotherHostGetNoToken()
    {
        const FileUploadEditableResponseModel document = upload(makeFile(path("report.pdf"), 5000));
        // A content server on another host, which takes a client certificate but does not need one.
        const QString content = QStringLiteral("localhost:%1").arg(standIn().contentPort());
        // Set before the preview information is asked for, because the page addresses come from
        // that answer.
        standIn().control("POST", "/config", QJsonObject { { "previewHost", content } });
        const Answer answer = answerOf(api().getFilePreviewInfo(m_workspace, document.uuid()));
        const QString pageUrl = answer.argument(1).value<FilePreviewInfoResponseModel>().pagesInfo().value(0).first;
        QVERIFY2(pageUrl.startsWith("https://" + content + "/"), qPrintable(pageUrl));

        standIn().clearRequests();
        QCOMPARE(answerOf(api().downloadPagePreview(pageUrl, path("page.png"))).argument(0).toBool(), true);
        const RecordedRequest sent = m_fixture.onlyRequest();
        // Confirms that the request really reached the content server; without it the missing
        // token would prove nothing.
        QCOMPARE(sent.listener, QString("content"));
        QVERIFY(!sent.hasHeader("X-Api-Token"));
        // Neither the token nor the hub's certificate goes to another host.
        QCOMPARE(sent.clientCertificate, QString());
        QCOMPARE(readWholeFile(path("page.png")).size(), 8 + 32 + 4096);
    }

    void redirectsAreFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("download") << "download";
        QTest::newRow("page preview") << "page";
        QTest::newRow("preview information") << "info";
        QTest::newRow("file list") << "list";
        QTest::newRow("file deletion") << "delete";
        QTest::newRow("timed upload") << "timed";
        QTest::newRow("editable upload") << "editable";
    }

    // Redirects are not followed: a 302 finishes without a network error, and is still no success.
    void redirectsAreFailures()
    {
        QFETCH(QString, operation);
        // The upload, the older file and the page address have to be ready before the rule below,
        // which redirects the requests under /.
        const FileUploadEditableResponseModel model = upload(makeFile(path("kept.pdf"), 5000));
        const QString target = path("local.pdf");
        const QByteArray before = "26 bytes of an older file.";
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(before) == 26);
        existing.close();
        const QString pageUrl = answerOf(api().getFilePreviewInfo(m_workspace, model.uuid())).argument(1)
                                    .value<FilePreviewInfoResponseModel>().pagesInfo().value(0).first;
        QVERIFY(!pageUrl.isEmpty());
        standIn().script({ { "pathPrefix", "/" }, { "status", 302 }, { "times", -1 },
                           { "headers", QJsonObject { { "Location", "https://elsewhere.test/moved" } } }, { "body", "" } });

        MessageCapture warnings;
        // What the folder must hold at the end: the two files made above. The upload cases add the
        // file they make themselves.
        QStringList expected { "kept.pdf", "local.pdf" };
        Answer answer;
        if (operation == "download") {
            answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(target)));
            QCOMPARE(readWholeFile(target), before);
        } else if (operation == "page") {
            answer = answerOf(api().downloadPagePreview(pageUrl, path("page.png")));
        } else if (operation == "info") {
            answer = answerOf(api().getFilePreviewInfo(m_workspace, model.uuid()));
            QCOMPARE(answer.argument(1).value<FilePreviewInfoResponseModel>().numberOfPages(), -1);
        } else if (operation == "list") {
            answer = answerOf(api().getFiles(m_workspace));
        } else if (operation == "delete") {
            answer = answerOf(api().deleteFile(m_workspace, model.uuid()));
        } else if (operation == "timed") {
            answer = answerOf(api().secTimedUpload(makeFile(path("p.png"), 10)));
            expected << "p.png";
        } else if (operation == "editable") {
            answer = answerOf(api().uploadEditableFile(makeFile(path("e.pdf"), 10), m_workspace, false));
            expected << "e.pdf";
        }
        QCOMPARE(answer.answers, 1);
        QCOMPARE(answer.argument(0).toBool(), false);
        if (operation != "editable")
            QVERIFY2(warnings.contains("302"), qPrintable(warnings.messages().join('\n')));
        // Nothing written: no picture, no leftover temporary file.
        expected.sort();
        // folderEntries comes sorted by name, so expected was sorted too: e.pdf was appended last
        // but belongs before kept.pdf.
        QCOMPARE(folderEntries(), expected);
    }

    void shortBodyReplacesNoFile()
    {
        const FileUploadEditableResponseModel model = upload(makeFile(path("a.pdf"), 1000));
        const QString target = path("local.pdf");
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("older") == 5);
        existing.close();
        // The service declares 1000 bytes and ends the connection after 400.
        standIn().script({ { "method", "GET" }, { "pathPrefix", "/sec/hub/" }, { "action", "truncate" },
                           { "bodyBase64", QString::fromLatin1(QByteArray(1000, 'x').toBase64()) }, { "truncateAt", 400 } });
        // The 400 bytes that did arrive must be thrown away: a body shorter than its declared
        // length is no file.
        const Answer answer = answerOf(api().downloadFile(m_workspace, model.uuid(), QUrl::fromLocalFile(target)));
        QCOMPARE(answer.argument(0).toBool(), false);
        QCOMPARE(readWholeFile(target), QByteArray("older"));
        QCOMPARE(folderEntries(), QStringList({ "a.pdf", "local.pdf" }));
    }

    void queriesStayOutOfTheLog_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("page not found") << 404;
        QTest::newRow("page moved") << 302;
    }

    // A content server's page address may carry a signature in its query.
    void queriesStayOutOfTheLog()
    {
        QFETCH(int, status);
        const FileUploadEditableResponseModel model = upload(makeFile(path("a.pdf"), 5000));
        const QString pageUrl = answerOf(api().getFilePreviewInfo(m_workspace, model.uuid())).argument(1)
                                    .value<FilePreviewInfoResponseModel>().pagesInfo().value(0).first;
        standIn().script({ { "pathPrefix", "/previews/" }, { "status", status }, { "body", "" } });
        MessageCapture warnings;
        const Answer answer = answerOf(api().downloadPagePreview(pageUrl + "?Signature=sig-SECRET-123&Expires=9", path("p.png")));
        QCOMPARE(answer.argument(0).toBool(), false);
        // Without this line an empty log would pass the next check.
        QVERIFY(warnings.contains("Impossible to download page preview:"));
        QVERIFY2(!warnings.messages().join('\n').contains("SECRET"), qPrintable(warnings.messages().join('\n')));
        // The service did get the query in full; only the log leaves it out.
        QVERIFY(standIn().requests().last().path.endsWith("?Signature=sig-SECRET-123&Expires=9"));
    }

    void pageAddressesOtherThanHttpAreRefused()
    {
        const QString secret = makeFile(path("secret.txt"), 64);
        // The source exists and is readable, so only its file: scheme can be the reason for the
        // refusal.
        const Answer answer = answerOf(api().downloadPagePreview(QUrl::fromLocalFile(secret).toString(), path("copy.txt")));
        QCOMPARE(answer.argument(0).toBool(), false);
        QVERIFY(!QFileInfo::exists(path("copy.txt")));
    }

    void timedUploadDeclaresTheRealLength()
    {
        const QString file = makeFile(path("picture 1.png"), 1000);
        const Answer answer = answerOf(api().secTimedUpload(file));
        QCOMPARE(answer.signal, QByteArray("timedUploaded"));
        QCOMPARE(answer.argument(0).toBool(), true);
        QVERIFY(answer.argument(1).toString().endsWith("/picture%201.png"));

        const RecordedRequest sent = m_fixture.onlyRequest();
        QCOMPARE(sent.method + ' ' + sent.path, QByteArray("POST /canvas/api/sec/hub/files/upload"));
        // The whole local path, in the local file-name encoding, not percent-encoded.
        QCOMPARE(sent.header("X-File-Name"), QFile::encodeName(file));
        QCOMPARE(sent.header("Content-Length").toLongLong(), sent.bodyLength);
        // The framing of the one part is over 200 bytes: a length of the file's size plus 200 would cut the body.
        QVERIFY2(sent.bodyLength > 1200, QByteArray::number(sent.bodyLength));
        QCOMPARE(sent.parts.value(0).sha256, sha256Of(file));
    }

    void timedUploadAnswers_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("warning");
        auto answer = [](const QJsonValue& body) {
            // Like answerRule, but with "path" in place of a prefix. A string goes out as plain
            // text, so "stored" is no JSON at all.
            QJsonObject rule { { "method", "POST" }, { "path", "/sec/hub/files/upload" }, { "status", 201 } };
            rule.insert(body.isString() ? "body" : "json", body);
            return rule;
        };
        // A 201 alone is not enough: the caller needs the address, so an answer without it counts
        // as a failure.
        QTest::newRow("object without url") << answer(QJsonObject { { "href", "x" } }) << false << " No url field in JSON received";
        QTest::newRow("not an object") << answer("stored") << false << " No object in timed upload response";
        QTest::newRow("refused with 413") << QJsonObject { { "path", "/sec/hub/files/upload" }, { "status", 413 }, { "body", "" } } << false
                                          << "Impossible to upload file:";
    }

    void timedUploadAnswers()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, done);
        QFETCH(QString, warning);
        standIn().script(rule);
        MessageCapture warnings;
        const Answer answer = answerOf(api().secTimedUpload(makeFile(path("p.png"), 10)));
        QCOMPARE(answer.argument(0).toBool(), done);
        QVERIFY(warnings.contains(warning));
    }

    void unreadableFilesAreNotSent()
    {
        MessageCapture warnings;
        // The calls return null instead of a response, so callers must check before connecting to
        // it.
        QVERIFY(!api().uploadEditableFile(path("absent.pdf"), m_workspace, false));
        QVERIFY(!api().secTimedUpload(path("absent.png")));
        QVERIFY(warnings.contains("Impossible to open " + path("absent.pdf")));
        QCOMPARE(standIn().requests().size(), 0);
    }

    void bigUploadWithProgressAndCancel()
    {
        const qint64 size = 50 * 1024 * 1024;
        const QString file = makeFile(path("big.pdf"), size);

        FileUploadEditableResponse* response = api().uploadEditableFile(file, m_workspace, false);
        // Connected before answerOf runs the event loop, so no step is missed. The recorded steps
        // stay with the spy after the response is deleted.
        QSignalSpy progress(response, &FileUploadEditableResponse::uploadProgress);
        const Answer answer = answerOf(response, 120000);
        QCOMPARE(answer.argument(0).toBool(), true);
        QVERIFY(progress.count() > 2);
        qint64 last = 0;
        qint64 total = 0;
        for (const QVariantList& step : qAsConst(progress)) {
            // Qt ends with (0, 0) once the reply is done.
            if (step.at(1).toLongLong() == 0)
                continue;
            total = step.at(1).toLongLong();
            QVERIFY2(step.at(0).toLongLong() >= last, qPrintable(QString("%1 after %2 of %3").arg(step.at(0).toLongLong()).arg(last).arg(step.at(1).toLongLong())));
            last = step.at(0).toLongLong();
        }
        // The count includes the multipart framing, so it ends above the file's 52428800 bytes and
        // equals the stated total.
        QVERIFY(last > size);
        QCOMPARE(last, total);
        QCOMPARE(standIn().requests().last().parts.value(0).sha256, sha256Of(file));

        // The same again, cancelled half-way.
        response = api().uploadEditableFile(file, m_workspace, true);
        bool cancelled = false;
        // Cancels once, from inside a progress signal, when over a quarter of the file (13107200
        // bytes) has gone out. The flag keeps later or nested progress signals from cancelling
        // again; checking it below shows that the upload was really under way.
        connect(response, &FileUploadEditableResponse::uploadProgress, this, [&](qlonglong sent, qlonglong) {
            if (!cancelled && sent > size / 4) {
                cancelled = true;
                api().cancelUploadEditableFile(response);
            }
        });
        const Answer cancelledAnswer = answerOf(response, 120000);
        QVERIFY(cancelled);
        // A cancelled upload still answers, once, with the usual signal and false, so the waiting
        // caller is released.
        QCOMPARE(cancelledAnswer.signal, QByteArray("fileUploaded"));
        QCOMPARE(cancelledAnswer.argument(0).toBool(), false);
        QCOMPARE(cancelledAnswer.answers, 1);
    }

    // An answer far larger than its kind ever is, or one that never ends, is refused as it comes:
    // neither memory nor the disk takes it whole, and the request fails at once instead of when
    // its time-out or the no-progress watch ends it.
    void answersAreBoundedByTheirKind_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("length"); // the length stated: a number, or "none"
        QTest::addColumn<double>("size");    // bytes sent at most
        QTest::newRow("document list that never ends") << "files" << "none" << 4e9;
        QTest::newRow("document list stating 2 GB") << "files" << "2000000000" << 2e9;
        QTest::newRow("page preview that never ends") << "page" << "none" << 4e9;
        QTest::newRow("page preview stating 2 GB") << "page" << "2000000000" << 2e9;
    }

    void answersAreBoundedByTheirKind()
    {
        QFETCH(QString, request);
        QFETCH(QString, length);
        QFETCH(double, size);
        // For the list, the head opens a JSON array, so the start of the body gives no reason to
        // refuse it; only the amount does.
        QJsonObject rule { { "method", "GET" }, { "action", "stream" }, { "size", size },
                           { "head", request == "files" ? "{\"files\":[" : "PNG" } };
        rule.insert(request == "files" ? "path" : "pathPrefix",
                    request == "files" ? "/sec/hub/workspaces/" + m_workspace + "/files" : QStringLiteral("/previews/"));
        // With "none" the client can only count the bytes as they come; with a stated 2 GB it can
        // refuse on the header alone.
        rule.insert("contentLength", length == "none" ? QJsonValue("none") : QJsonValue(length.toDouble()));
        standIn().script(rule);

        // Begins before the request, so the growth is that of the answer.
        PeakMemory memory;
        QElapsedTimer clock;
        clock.start();
        Answer answer;
        const QString page = path("page.png");
        if (request == "files") {
            answer = answerOf(api().getFiles(m_workspace), 60000);
            QCOMPARE(answer.signal, QByteArray("filesUploaded"));
            QCOMPARE(answer.argument(0).toBool(), false);
        } else {
            const QString address = m_fixture.standIn().baseUrl() + QStringLiteral("/previews/x/1.png");
            answer = answerOf(api().downloadPagePreview(address, page), 60000);
            QCOMPARE(answer.argument(0).toBool(), false);
        }
        qInfo("%s: refused after %lld ms, memory grew by %.1f MiB", qPrintable(request), clock.elapsed(), memory.growthMib());
        // Well under the 60 seconds answerOf would wait, so ending by time-out cannot pass.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // The bound of 100 MiB is far below the 2 GB and 4 GB offered, and is judged only when the
        // measurement was reset.
        if (memory.isReset())
            QVERIFY2(memory.growthMib() < 100, qPrintable(QString::number(memory.growthMib())));
        QVERIFY(!QFileInfo::exists(page));
        // No file is made in this test, so the folder must be empty; this catches a partial
        // download under another name.
        QCOMPARE(folderEntries(), QStringList());
    }

    void cancellingATimedUpload()
    {
        standIn().script({ { "path", "/sec/hub/files/upload" }, { "action", "stall" } });
        TimedUploadSecResponse* response = api().secTimedUpload(makeFile(path("p.png"), 100));
        // Kept past its answer, as a caller that gives it a parent may.
        QObject keeper;
        // With a parent the response outlives its answer. answerOf waits for destruction and would
        // time out here, so a plain spy is used.
        response->setParent(&keeper);
        QSignalSpy uploaded(response, &TimedUploadSecResponse::timedUploaded);
        // The request has to be at the service before the cancel, or there would be nothing in
        // flight to stop.
        QVERIFY(standIn().waitForRequests(1));
        response->cancel();
        // The failure answer comes within cancel.
        QCOMPARE(uploaded.count(), 1);
        QCOMPARE(uploaded.first().at(0).toBool(), false);
        // The reply is gone by now: cancelling again touches nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Running the deferred deletions first has destroyed objects given to deleteLater, so this
        // call meets the state long after the answer. It must emit nothing more.
        response->cancel();
        QCOMPARE(uploaded.count(), 1);
        // The client has left the response to its parent and not deleted it.
        QCOMPARE(keeper.children().size(), 1);

        // A response that never belonged to a request: the cancel has nothing to stop and only has
        // to return.
        FileUploadEditableResponse unused;
        api().cancelUploadEditableFile(&unused);
    }
};

TESSARY_TEST_MAIN(TestFiles, QCoreApplication)
#include "tst_files.moc"
