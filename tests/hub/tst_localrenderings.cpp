// The local service's renderings of documents under loads it must bound, as scripts/run starts it
// for a person: conversions queued a few at once and stopped once a newer upload overtakes them,
// run with a bounded address space, office files that inflate past a bound refused, rendered pages
// kept on disk and made on demand (every page of a long document, none held in memory), pages and
// conversions taking turns across documents and hubs with bounded queues, a page whose client has
// gone not rendered, a deleted workspace's renderings forgotten, and the renderings ended with the
// service, their folders with the uploaded documents removed. The stand-in's programs are read
// from /proc, not from what it says of itself.

#include "tests/hub/LocalServiceFixture.h"
#include "tests/common/TestEnvironment.h"

using namespace localservice;

class TestLocalRenderings : public QObject, public LocalServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = startShared();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // Conversions run a few at once (two), and the conversion of a document that a newer upload
    // of it overtakes is stopped: its LibreOffice is killed at once instead of running on.
    void conversionsQueuedAndOvertakenOnesStopped()
    {
        const ProcessWatch standIn(m_cloud.processId());
        m_cloud.clearEvents();
        // Long enough to hold LibreOffice for a good half minute, unless it is stopped.
        const Reply first = upload("long.docx", DocumentFixtures::longWordDocument(60000));
        QCOMPARE(first.status, 201);
        const QString firstId = first.json().value("uuid").toString();
        // One LibreOffice launcher (oosplash) per conversion: its office process restarts once with
        // a new profile, the launcher stays.
        QList<ProcessWatch::Entry> overtaken;
        QTRY_VERIFY_WITH_TIMEOUT(!(overtaken = standIn.descendants("oosplash")).isEmpty(), 30000);
        QStringList ids { firstId };
        for (int n = 1; n <= 3; ++n) {
            const Reply queued = upload(QString("queued %1.docx").arg(n), DocumentFixtures::longWordDocument(15000));
            QCOMPARE(queued.status, 201);
            ids << queued.json().value("uuid").toString();
        }

        // The long document is replaced by a short one while it is converted.
        QElapsedTimer replaced;
        replaced.start();
        QCOMPARE(upload("long.docx", DocumentFixtures::office("docx", 1)).status, 201);
        const bool stopped = PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(overtaken.first()); }, 5000);
        QVERIFY2(stopped, qPrintable(QString("the overtaken conversion (process %1) still runs %2 ms after the newer upload")
                                         .arg(overtaken.first().pid).arg(replaced.elapsed())));
        qInfo("the overtaken conversion ended %lld ms after the newer upload", replaced.elapsed());

        // Until every document is announced, never more than two conversions at once.
        int most = 0;
        const auto allAnnounced = [&] {
            most = qMax(most, int(standIn.descendants("oosplash").size()));
            for (const QString& id : ids)
                if (previewEventsOf(id).isEmpty())
                    return false;
            return true;
        };
        QVERIFY2(PeerProcess::waitUntil(allAnnounced, 240000), "not every document was announced");
        qInfo("conversions at once: at most %d", most);
        QVERIFY2(most <= 2, qPrintable(QString("%1 conversions ran at once").arg(most)));
        QCOMPARE(most, 2);
        // Each upload's pages once: the short document's, not the overtaken one's.
        for (const QString& id : ids)
            QCOMPARE(previewEventsOf(id), QStringList { "file-preview-updated" });
        const Reply info = request("GET", filesAddress() + "/" + firstId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(standIn.descendants("oosplash").size(), 0, 10000);
    }

    // Rendered pages stay on disk, in the service's folder, and are sent from there: looking at
    // every page of a document of large pages does not make the stand-in grow by their size.
    // They go when the document is replaced or removed.
    void pagesKeptOnDisk()
    {
        const ProcessWatch standIn(m_cloud.processId());
        const QString folder = m_cloud.control("GET", "/renderings")["folder"].toString();
        const int earlier = folder.isEmpty() ? 0 : filesIn(folder, ".png").size();
        const qint64 before = standIn.residentKib();
        const Reply uploaded = upload("photographs.pdf", DocumentFixtures::noisePdf(50));
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        const Reply info = request("GET", filesAddress() + "/" + fileId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), 50);
        qint64 total = 0;
        for (const QJsonValue& page : info.json().value("pagesInfo").toArray()) {
            const Reply picture = request("GET", page["pageUrl"].toString());
            QCOMPARE(picture.status, 200);
            QImage image;
            QVERIFY2(image.loadFromData(picture.body, "PNG"), qPrintable(page["pageUrl"].toString()));
            QCOMPARE(qMax(image.width(), image.height()), 1280);
            total += picture.body.size();
        }
        const double grownMib = double(standIn.residentKib() - before) / 1024;
        qInfo("50 pages of %.1f MiB in all; the stand-in's resident set grew by %.1f MiB", double(total) / megabyte, grownMib);
        QVERIFY2(total > 50 * megabyte, "the fixture's pages are too small to tell");
        QVERIFY2(grownMib < 24, qPrintable(QString("the stand-in grew by %1 MiB for pages of %2 MiB")
                                                .arg(grownMib, 0, 'f', 1).arg(double(total) / megabyte, 0, 'f', 1)));

        // In the service's folder, beside the pages of the documents before it.
        QVERIFY(!folder.isEmpty());
        QCOMPARE(filesIn(folder, ".png").size(), earlier + 50);
        const int documents = filesIn(folder, ".pdf").size();
        m_cloud.clearEvents();
        QCOMPARE(upload("photographs.pdf", DocumentFixtures::pdf(1)).status, 201);
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".png").size(), earlier + 1, 5000);
        QCOMPARE(request("DELETE", filesAddress() + "/" + fileId).status, 204);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".png").size(), earlier, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder, ".pdf").size(), documents - 1, 5000);
    }

    // Every page of a long document is counted and can be seen, the last one too: the page count
    // the hubs show ("Page x of N") is the document's. Only a document of more than 5,000 pages
    // gets no previews at all.
    void everyPageOfALongDocument()
    {
        const int pages = 230;
        const Reply uploaded = upload("long.pdf", DocumentFixtures::pdf(pages));
        QCOMPARE(uploaded.status, 201);
        const QString fileId = uploaded.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(fileId), QStringList { "file-preview-updated" }, 60000);
        const Reply info = request("GET", filesAddress() + "/" + fileId + "/preview-info");
        QCOMPARE(info.json().value("numberOfPages").toInt(), pages);
        QCOMPARE(info.json().value("pagesInfo").toArray().size(), pages);
        const QString address = uploaded.json().value("url").toString();
        QCOMPARE(request("GET", address + "/pages").json().value("pages").toInt(), pages);

        // The last page is its own: the PDF's page n has the n-th of its vertical strips black.
        const Reply last = request("GET", address + "/pages/" + QString::number(pages) + ".png");
        QCOMPARE(last.status, 200);
        QImage page;
        QVERIFY(page.loadFromData(last.body, "PNG"));
        const auto lightnessAt = [&](double strip) {
            const int x = int((strip + 0.5) * page.width() / pages);
            return page.pixelColor(x, page.height() / 2).lightness();
        };
        QVERIFY2(lightnessAt(pages - 1) < 60, qPrintable(QString("lightness %1").arg(lightnessAt(pages - 1))));
        QVERIFY2(lightnessAt(pages / 2) > 200, qPrintable(QString("lightness %1").arg(lightnessAt(pages / 2))));
        QCOMPARE(request("GET", address + "/pages/" + QString::number(pages + 1) + ".png").status, 404);

        // Past the most pages the service previews, a document has none rather than some: it
        // cannot be shown, and no page count that is not its own is given.
        const Reply tooLong = upload("too long.pdf", DocumentFixtures::pdf(5001));
        QCOMPARE(tooLong.status, 201);
        const QString tooLongId = tooLong.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(tooLongId), QStringList { "file-preview-failed" }, 60000);
        QCOMPARE(request("GET", filesAddress() + "/" + tooLongId + "/preview-info").status, 422);
    }

    // A conversion runs with a bounded address space (2 GiB): LibreOffice, which a hostile
    // document can drive to gigabytes, is held to it by the kernel.
    void conversionsBoundedInMemory()
    {
        const ProcessWatch standIn(m_cloud.processId());
        const Reply uploaded = upload("held.docx", DocumentFixtures::longWordDocument(60000));
        QCOMPARE(uploaded.status, 201);
        // LibreOffice starts its office process again once it has made its new profile: the first
        // one can end between being found and its limits being read (which then tell nothing), and
        // the one that runs next is read instead. A bound counts only if its process still ran
        // after it was read, so that it is not another process's that took the same id. (Waited
        // for once: a QTRY macro would look again after its wait, maybe between the two.)
        qint64 bound = 0;
        const bool read = PeerProcess::waitUntil([&standIn, &bound] {
            for (const ProcessWatch::Entry& office : standIn.descendants("soffice.bin")) {
                bound = ProcessWatch::addressSpaceLimit(office);
                if (bound != 0 && ProcessWatch::isRunning(office))
                    return true;
            }
            return false;
        }, 30000);
        QVERIFY2(read, "no LibreOffice whose limits could be read");
        QCOMPARE(request("DELETE", filesAddress() + '/' + uploaded.json().value("uuid").toString()).status, 204);
        QVERIFY2(bound == 2048 * megabyte, qPrintable(QString("LibreOffice's address space: %1").arg(bound < 0 ? QString("unlimited") : QString::number(bound))));
        QTRY_COMPARE_WITH_TIMEOUT(standIn.descendants("soffice.bin").size(), 0, 10000);
    }

    // An office document whose parts inflate past a bound (256 MiB; lowered here to 8 MiB) is
    // refused before it is converted: no LibreOffice starts for it, and it gets no previews; one
    // that inflates within the bound is converted.
    void inflatingDocumentsRefused_data()
    {
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<QString>("preview");
        QTest::newRow("past the bound") << 32 * megabyte << "file-preview-failed";
        QTest::newRow("within the bound") << 4 * megabyte << "file-preview-updated";
    }

    void inflatingDocumentsRefused()
    {
        QFETCH(qint64, inflated);
        QFETCH(QString, preview);
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "inflateLimit", 8 * megabyte } }), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const QByteArray document = DocumentFixtures::inflatingWordDocument(inflated);
        qInfo("%lld bytes inflating to %lld MiB", qint64(document.size()), inflated / megabyte);
        const Reply uploaded = uploadAs(service.token, service.files(), "inflating.docx", document);
        QCOMPARE(uploaded.status, 201);
        const QString id = uploaded.json().value("uuid").toString();
        int conversions = 0;
        const bool announced = PeerProcess::waitUntil([&] {
            conversions = qMax(conversions, int(standIn.descendants("oosplash").size() + standIn.descendants("soffice.bin").size()));
            return !previewEventsOf(service.cloud, id).isEmpty();
        }, 120000);
        QVERIFY2(announced, "the document's previews were never announced");
        QCOMPARE(previewEventsOf(service.cloud, id), QStringList { preview });
        if (preview == "file-preview-failed")
            QCOMPARE(conversions, 0);
    }

    // A page whose client went away before its turn is not rendered.
    void pagesOfClientsGoneNotRendered()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        const int rendered = filesIn(folder, ".png").size();
        service.cloud.clearRequests();
        QList<QNetworkReply*> given;
        for (int page = 2; page <= 13; ++page)
            given << service.ask(0, page);
        QTRY_COMPARE_WITH_TIMEOUT(service.pagesRequested(), 12, 20000);
        for (QNetworkReply* reply : given)
            reply->abort();
        QTRY_COMPARE_WITH_TIMEOUT(service.cloud.control("GET", "/counts")["underWay"].toInt(), 0, 60000);
        const int renderedForNobody = filesIn(folder, ".png").size() - rendered;
        qInfo("%d of 12 pages rendered after their clients had gone", renderedForNobody);
        QVERIFY2(renderedForNobody <= 2, qPrintable(QString("%1 pages were rendered for clients that had gone").arg(renderedForNobody)));
    }

    // Page renderings take turns between documents (and hubs): another document's page waits for
    // one page of the first, not for all that were asked for before it.
    void pageRenderingsTakeTurns()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        QStringList finished;
        QList<QNetworkReply*> waiting;
        service.cloud.clearRequests();
        for (int page = 2; page <= 11; ++page) {
            waiting << service.ask(0, page);
            connect(waiting.last(), &QNetworkReply::finished, this, [&finished, page] { finished << QString::number(page); });
        }
        QTRY_COMPARE_WITH_TIMEOUT(service.pagesRequested(), 10, 20000);
        waiting << service.ask(1, 2);
        connect(waiting.last(), &QNetworkReply::finished, this, [&finished] { finished << "other"; });
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 11, 120000);
        qInfo("answered in the order %s", qPrintable(finished.join(' ')));
        for (QNetworkReply* reply : waiting)
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY2(finished.indexOf("other") <= 2, qPrintable("the other document's page came after " + finished.join(' ')));
    }

    // A few page renderings wait per hub and document (16 at the service's start, 4 here): of 30
    // pages asked for at once, those past them are told to come back (503) rather than queued
    // without end.
    void pageRenderingsWaitingBounded()
    {
        PageService service;
        QVERIFY2(startPageService(service), qPrintable(service.cloud.errorText()));
        service.cloud.control("POST", "/config", QJsonObject { { "pagesWaiting", 4 } });
        QList<QNetworkReply*> crowd;
        for (int page = 2; page <= 31; ++page)
            crowd << service.ask(0, page);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(crowd.begin(), crowd.end(), [](QNetworkReply* reply) { return reply->isFinished(); }), 120000);
        int refused = 0;
        for (QNetworkReply* reply : crowd) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QVERIFY2(status == 200 || status == 503, qPrintable(QString::number(status)));
            refused += status == 503 ? 1 : 0;
        }
        qInfo("%d of %d page requests refused while the queue was full", refused, int(crowd.size()));
        QVERIFY2(refused >= 5, qPrintable(QString("%1 of %2 page requests refused").arg(refused).arg(crowd.size())));
        QVERIFY(refused < crowd.size());
    }

    // Conversions take turns between the hubs that uploaded the documents: another hub's one-page
    // PDF waits for one of the first hub's conversions, not for all of its queue.
    void conversionsTakeTurnsByHub()
    {
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "renderings", 1 } }), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply held = uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000));
        QCOMPARE(held.status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!standIn.descendants("oosplash").isEmpty(), 30000);
        QStringList first;
        for (int n = 1; n <= 3; ++n) {
            const Reply queued = uploadAs(service.token, service.files(), QString("first %1.pdf").arg(n), DocumentFixtures::pdf(2));
            QCOMPARE(queued.status, 201);
            first << queued.json().value("uuid").toString();
        }
        const QString otherToken = service.cloud.issueToken(QStringLiteral("TSY-TEST-0002"));
        const QString otherWorkspace = newWorkspace(service, otherToken);
        const Reply other = uploadAs(otherToken, service.cloud.baseUrl() + "/sec/hub/workspaces/" + otherWorkspace + "/files", "other.pdf",
                                     DocumentFixtures::pdf(1));
        QCOMPARE(other.status, 201);
        const QString otherId = other.json().value("uuid").toString();
        // The long conversion goes: the queue moves on.
        QCOMPARE(requestAs(service.token, "DELETE", service.files() + '/' + held.json().value("uuid").toString()).status, 204);
        QTRY_VERIFY_WITH_TIMEOUT(!previewEventsOf(service.cloud, first.last()).isEmpty() && !previewEventsOf(service.cloud, otherId).isEmpty(),
                                 60000);
        QStringList order;
        for (const QJsonValue& event : service.cloud.events()) {
            if (event["kind"].toString() != "file-preview-updated")
                continue;
            for (const QString& id : first + QStringList { otherId })
                if (event["xml"].toString().contains(id))
                    order << (id == otherId ? QStringLiteral("other") : QStringLiteral("first %1").arg(first.indexOf(id) + 1));
        }
        qInfo("previews in the order %s", qPrintable(order.join(", ")));
        QVERIFY2(order.indexOf("other") <= 1, qPrintable("the other hub's document came after " + order.join(", ")));
    }

    // A few conversions wait per hub (8 at the service's start, 2 here; 32 in all): a document
    // past them gets no previews at once (file-preview-failed) rather than a place at the end of
    // a queue without end; those that wait are converted in their turn.
    void conversionsWaitingBounded()
    {
        Service service;
        QVERIFY2(startService(service, QJsonObject { { "renderings", 1 }, { "conversionsWaiting", 2 } }),
                 qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply held = uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000));
        QCOMPARE(held.status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!standIn.descendants("oosplash").isEmpty(), 30000);
        QStringList queued;
        for (int n = 1; n <= 3; ++n) {
            const Reply uploaded = uploadAs(service.token, service.files(), QString("queued %1.pdf").arg(n), DocumentFixtures::pdf(1));
            QCOMPARE(uploaded.status, 201);
            queued << uploaded.json().value("uuid").toString();
        }
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, queued.last()), QStringList { "file-preview-failed" }, 10000);
        QVERIFY2(!standIn.descendants("oosplash").isEmpty(), "the first conversion ended before the queue was full");
        QCOMPARE(requestAs(service.token, "DELETE", service.files() + '/' + held.json().value("uuid").toString()).status, 204);
        for (const QString& id : queued.mid(0, 2))
            QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, id), QStringList { "file-preview-updated" }, 60000);
    }

    // Deleting a workspace forgets its documents' renderings: a conversion under way ends, the
    // rendered pages and the stored documents leave the disk, and the documents' page sessions
    // end.
    void workspaceDeletionForgetsRenderings()
    {
        Service service;
        QVERIFY2(startService(service), qPrintable(service.cloud.errorText()));
        const ProcessWatch standIn(service.cloud.processId());
        const Reply ready = uploadAs(service.token, service.files(), "ready.pdf", DocumentFixtures::pdf(2));
        QCOMPARE(ready.status, 201);
        const QString readyId = ready.json().value("uuid").toString();
        QTRY_COMPARE_WITH_TIMEOUT(previewEventsOf(service.cloud, readyId), QStringList { "file-preview-updated" }, 60000);
        const QString document = ready.json().value("url").toString();
        QCOMPARE(requestAs(service.token, "GET", document + "/pages/2.png").status, 200);
        QCOMPARE(uploadAs(service.token, service.files(), "long.docx", DocumentFixtures::longWordDocument(120000)).status, 201);
        QList<ProcessWatch::Entry> conversion;
        QTRY_VERIFY_WITH_TIMEOUT(!(conversion = standIn.descendants("oosplash")).isEmpty(), 30000);
        // The ready document's page has its session open.
        QNetworkRequest streamRequest { QUrl(document + "/session/events?page=0") };
        streamRequest.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        streamRequest.setRawHeader("X-Api-Token", service.token.toUtf8());
        std::unique_ptr<QNetworkReply> stream(m_network.get(streamRequest));
        QByteArray streamed;
        connect(stream.get(), &QNetworkReply::readyRead, this, [&] { streamed += stream->readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(streamed.contains("presences"), 5000);

        const QString folder = service.cloud.control("GET", "/renderings")["folder"].toString();
        const auto left = [&folder] {
            QStringList files;
            QDirIterator found(folder, QDir::Files, QDirIterator::Subdirectories);
            while (found.hasNext())
                files << found.next();
            return files;
        };
        QVERIFY(!left().isEmpty());
        QCOMPARE(requestAs(service.token, "DELETE", service.cloud.baseUrl() + "/sec/hub/workspaces/" + service.workspace).status, 204);
        QVERIFY2(PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(conversion.first()); }, 5000),
                 "the conversion of the deleted workspace's document still runs");
        QTRY_VERIFY2_WITH_TIMEOUT(left().isEmpty(), qPrintable("left on disk: " + left().join(", ")), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(stream->isFinished(), "the page session of the deleted workspace's document goes on", 5000);
    }

    // Ending the service ends its renderings: no LibreOffice of it runs on, and the rendering's
    // folder (with the uploaded document in it) is gone, as is the service's folder.
    void renderingsEndWithTheService()
    {
        const ProcessWatch standIn(m_cloud.processId());
        QCOMPARE(upload("endless.docx", DocumentFixtures::longWordDocument(60000)).status, 201);
        // Where LibreOffice reads the uploaded document from: a word of its command line. A process
        // found can end before its command line is read (LibreOffice may start itself again), so
        // the one that converts is waited for.
        const auto documentRead = [&standIn] {
            for (const ProcessWatch::Entry& conversion : standIn.descendants("soffice.bin")) {
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(conversion.pid));
                if (!commandLine.open(QIODevice::ReadOnly))
                    continue;
                for (const QByteArray& word : commandLine.readAll().split('\0'))
                    if (word.contains("/document."))
                        return QString::fromLocal8Bit(word);
            }
            return QString();
        };
        // Waited for once: a QTRY macro would look again after its wait, and find nothing when
        // that look came while LibreOffice started itself again.
        QString document;
        QVERIFY2(PeerProcess::waitUntil([&] { return !(document = documentRead()).isEmpty(); }, 30000), "document not read");
        const QList<ProcessWatch::Entry> programs = standIn.descendants();
        QVERIFY2(QFileInfo(document).isFile(), qPrintable(document));
        const QString serviceFolder = m_cloud.control("GET", "/renderings")["folder"].toString();

        m_cloud.stop();
        for (const ProcessWatch::Entry& program : programs)
            QVERIFY2(PeerProcess::waitUntil([&] { return !ProcessWatch::isRunning(program); }, 5000),
                     qPrintable(QString("%1 (process %2) still runs after the service ended").arg(QString(program.name)).arg(program.pid)));
        QVERIFY2(!QFileInfo::exists(QFileInfo(document).absolutePath()),
                 qPrintable(QFileInfo(document).absolutePath() + " is still there after the service ended"));
        QVERIFY2(serviceFolder.isEmpty() || !QFileInfo::exists(serviceFolder), qPrintable(serviceFolder));
    }
};

TESSARY_TEST_MAIN(TestLocalRenderings, QCoreApplication)
#include "tst_localrenderings.moc"
