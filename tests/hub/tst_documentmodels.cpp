// One document and its page previews: the copy rule, the hubs on a document, the preview
// signals relayed once, and which page files a preview info may delete (only those the hub
// downloaded into its private temporary folder, judged on real paths).

#include "app/StandardPaths.h"
#include "hub/DocumentModel.h"
#include "hub/DocumentPreviewInfoModel.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// The folder a downloaded page must lie in for a document to delete it. It is asked for through
// the application's helper, and initTestCase() makes sure it is not empty.
QString temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

// Creates missing parent folders and returns the path, or an empty string when the file cannot be
// opened, which pageFiles() checks for. The file is closed when the function returns, so it is on
// disk for the caller. Its content does not matter, just whether it exists.
QString writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("png");
    return path;
}

// Builds a preview with one address and one empty local path per page. A count of -1 stands for no
// preview: the loop does not run, and qMax() keeps the negative number from becoming the size of
// the vector, so both lists are empty.
DocumentPreviewInfoModel pages(int count)
{
    DocumentPreviewInfoModel info;
    info.setNumberOfPages(count);
    QStringList urls;
    for (int page = 0; page < count; ++page)
        urls.append(QStringLiteral("https://service.tessary.test/pages/%1.png").arg(page));
    info.setPagesUrl(urls);
    info.setPagesLocalPath(QStringList(QVector<QString>(qMax(count, 0)).toList()));
    return info;
}

DocumentModelPresences hub(const QString& id, const QString& name)
{
    return DocumentModelPresences(id, name);
}

// Writes the hubs as "h1=Room 1" in the order of the document, so one comparison covers ids, names
// and order. hubsOnDocument() splits entries of the same form to set a document up.
QStringList hubList(const DocumentModel& document)
{
    QStringList list;
    for (const DocumentModelPresences& presence : document.hubsOnDocument())
        list.append(presence.hubId() + QLatin1Char('=') + presence.hubName());
    return list;
}

} // namespace

// The slots share no members: each makes its own documents, so there is nothing to set up or take
// down between them. What can outlast a slot are the files pageFiles() writes.
class TestDocumentModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When this fails, QtTest runs none of the other slots. With an empty folder name,
        // pageFiles() would build its paths from the root of the file system.
        QVERIFY(!temporaryFolder().isEmpty());
    }

    // Each field gets a value other than its default, so one forgotten in the copy constructor
    // shows up as a difference. A new field of DocumentModel needs a line in both halves of this
    // test.
    void copyTakesAllButOpenAndProgress()
    {
        DocumentModel original;
        original.setName("Plan.pdf");
        original.setUrl("https://service.tessary.test/files/f1");
        original.setFileUid("f1");
        original.setMimeType("pdf");
        original.setSize(1234);
        original.setCreationTs(1700000000000);
        original.setMd5Sum("abc");
        original.setState(DocumentModel::DOCUMENT_STATE_UPLOADED);
        original.setIsOpen(true);
        original.setUploadProgress(42);
        original.setLocalFilePath("/home/hub/Plan.pdf");
        original.addHubOnDocument(hub("h1", "Room 1"));
        original.setPreviewInfo(pages(2));
        // Set after the preview info, because replacing that info replaces the current page with
        // it.
        original.setPreviewCurrentPage(1);

        const DocumentModel copy(original);
        QCOMPARE(copy.name(), original.name());
        QCOMPARE(copy.url(), original.url());
        QCOMPARE(copy.fileUid(), original.fileUid());
        QCOMPARE(copy.mimeType(), original.mimeType());
        QCOMPARE(copy.size(), original.size());
        QCOMPARE(copy.creationTs(), original.creationTs());
        QCOMPARE(copy.md5Sum(), original.md5Sum());
        QCOMPARE(copy.state(), original.state());
        QCOMPARE(copy.localFilePath(), original.localFilePath());
        QCOMPARE(hubList(copy), hubList(original));
        QCOMPARE(copy.pagesUrl(), original.pagesUrl());
        QCOMPARE(copy.previewCurrentPage(), 1);
        QCOMPARE(copy.isOpen(), false);
        QCOMPARE(copy.uploadProgress(), 0);
        // Its own hub objects, not the original's.
        QVERIFY(copy.hubsOnDocumentToQml().first().value<QObject*>() != original.hubsOnDocumentToQml().first().value<QObject*>());
        // The copy is the parent of its hub objects, so they live and go with the copy and not
        // with the original.
        QCOMPARE(copy.hubsOnDocumentToQml().first().value<QObject*>()->parent(), &copy);
    }

    // The hubs are written as hubList() writes them, id, equals sign, name. The rows that remove a
    // hub give no name, so it has to be found by its id alone.
    void hubsOnDocument_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("hubId");
        QTest::addColumn<QString>("hubName");
        QTest::addColumn<QStringList>("after");

        const QStringList two { "h1=Room 1", "h2=Room 2" };
        QTest::newRow("a new hub is appended") << two << "add" << "h3" << "Room 3" << QStringList { "h1=Room 1", "h2=Room 2", "h3=Room 3" };
        QTest::newRow("a known hub is renamed in place") << two << "add" << "h1" << "Lobby" << QStringList { "h1=Lobby", "h2=Room 2" };
        QTest::newRow("a known hub is taken out") << two << "remove" << "h1" << "" << QStringList { "h2=Room 2" };
        QTest::newRow("an unknown hub changes nothing") << two << "remove" << "h9" << "" << two;
        QTest::newRow("the first hub to arrive") << QStringList() << "add" << "h1" << "Room 1" << QStringList { "h1=Room 1" };
    }

    // Every change of the hubs is announced, also one that changes nothing.
    void hubsOnDocument()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QString, hubId);
        QFETCH(QString, hubName);
        QFETCH(QStringList, after);

        // The first section is the id, and the rest after the first equals sign is the name, which
        // may therefore hold another one.
        DocumentModel document;
        for (const QString& entry : before)
            document.addHubOnDocument(hub(entry.section('=', 0, 0), entry.section('=', 1)));
        // Made after the starting hubs are in, so that the one signal expected below belongs to
        // the operation under test.
        QSignalSpy changed(&document, &DocumentModel::hubsOnDocumentChanged);
        if (operation == "add")
            document.addHubOnDocument(hub(hubId, hubName));
        else
            document.removeHubOnDocument(hub(hubId, hubName));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hubList(document), after);
    }

    void hubNames()
    {
        DocumentModel document;
        document.setHubsOnDocument({ hub("h1", "Room 1"), hub("h2", "Room 2"), hub("h3", "Room 3") });
        QCOMPARE(document.hubNameOf("h2"), QString("Room 2"));
        QCOMPARE(document.hubNameOf("h9"), QString());
        QCOMPARE(document.hubNamesExcept("h2"), QStringList({ "Room 1", "Room 3" }));
        // Leaving out an id that is not on the document leaves out nothing, so the names come back
        // complete and in order.
        QCOMPARE(document.hubNamesExcept("h9"), QStringList({ "Room 1", "Room 2", "Room 3" }));

        // A shorter list keeps the objects QML holds at the positions that stay.
        QObject* first = document.hubsOnDocumentToQml().first().value<QObject*>();
        // Three hubs become one with another id. The object at position 0 is not replaced but
        // takes on the new id and name, so its address stays the same.
        document.setHubsOnDocument({ hub("h5", "Room 5") });
        QCOMPARE(hubList(document), QStringList { "h5=Room 5" });
        QCOMPARE(document.hubsOnDocumentToQml().first().value<QObject*>(), first);
    }

    // Each preview property is announced once when the whole preview info is replaced, and each
    // change of the preview info once afterwards, however often it was replaced.
    void previewChangesAreRelayedOnce()
    {
        DocumentModel document;
        QSignalSpy pagesCount(&document, &DocumentModel::numberOfPagesChanged);
        QSignalSpy urls(&document, &DocumentModel::pagesUrlChanged);
        QSignalSpy paths(&document, &DocumentModel::pagesLocalPathChanged);
        QSignalSpy current(&document, &DocumentModel::previewCurrentPageChanged);
        QSignalSpy whole(&document, &DocumentModel::previewInfoChanged);
        // The spies are gathered in a list so that they can be compared and cleared together. They
        // are cleared after each step, so each comparison counts that step alone.
        const QList<QSignalSpy*> spies { &pagesCount, &urls, &paths, &current, &whole };

        // One round would not be enough: if each replacement connected the signals again without
        // dropping the old connections, a change would be announced twice in the second round and
        // three times in the third.
        for (int round = 1; round <= 3; ++round) {
            // Gives 2, 3 and then 4 pages, so the number differs from the one before in each
            // round.
            document.setPreviewInfo(pages(round + 1));
            for (QSignalSpy* spy : spies)
                QCOMPARE(spy->count(), 1);
            for (QSignalSpy* spy : spies)
                spy->clear();

            // Four single changes, one for each preview property. Two go through the document and
            // two straight to its preview object, whose signals the document has to relay. The
            // local path for page 0 is still taken after the number of pages became -1, so that
            // number is not what decides whether a page is listed.
            document.setNumberOfPages(-1);
            document.setPreviewCurrentPage(round);
            document.previewInfoObject()->setPageLocalPath(0, "/elsewhere/page.png");
            document.previewInfoObject()->setPagesUrl({ "https://service.tessary.test/other.png" });
            QCOMPARE(pagesCount.count(), 1);
            QCOMPARE(current.count(), 1);
            QCOMPARE(paths.count(), 1);
            QCOMPARE(urls.count(), 1);
            // A change of one property must not announce the whole preview, or a view would read
            // all of it again.
            QCOMPARE(whole.count(), 0);
            for (QSignalSpy* spy : spies)
                spy->clear();
        }
    }

    // With three pages the numbers 0 to 2 are listed. Page 3 is the first past the end, and -1
    // lies before the start.
    void pageLocalPathOnlyForListedPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("listed");
        QTest::newRow("page 0 of 3") << 0 << true;
        QTest::newRow("page 2 of 3") << 2 << true;
        QTest::newRow("page 3 of 3") << 3 << false;
        QTest::newRow("page 5 of 3") << 5 << false;
        QTest::newRow("page -1") << -1 << false;
    }

    void pageLocalPathOnlyForListedPages()
    {
        QFETCH(int, page);
        QFETCH(bool, listed);
        DocumentPreviewInfoModel info = pages(3);
        QSignalSpy changed(&info, &DocumentPreviewInfoModel::pagesLocalPathChanged);
        info.setPageLocalPath(page, "/x/page.png");
        QCOMPARE(changed.count(), listed ? 1 : 0);
        // A page that is not listed does not stretch the list to make room: the size stays 3 and
        // no signal is sent.
        QCOMPARE(info.pagesLocalPath().size(), 3);
        QCOMPARE(info.pagesLocalPath().contains("/x/page.png"), listed);
    }

    // A document can go from no preview to one with pages. The lists must then follow the new
    // number, with an empty local path for each of the 4 pages until its file is there.
    void noPreviewThenPages()
    {
        DocumentModel document;
        document.setPreviewInfo(pages(-1));
        QCOMPARE(document.numberOfPages(), -1);
        document.setPreviewInfo(pages(4));
        QCOMPARE(document.numberOfPages(), 4);
        QCOMPARE(document.pagesUrl().size(), 4);
        QCOMPARE(document.pagesLocalPath(), QStringList({ "", "", "", "" }));
    }

    // Which files a document deletes when its preview info is replaced or it goes. "target" is
    // the file that must survive or go; "how" is the way its path reached the document.
    void pageFiles_data()
    {
        // "where" is the place of the file or of the link to it, and "end" is what becomes of the
        // document or of a copy. "deleted" is true just for a file that was entered as a download
        // and really lies in the temporary folder.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("downloaded, preview replaced") << "downloaded" << "temporary" << "replace" << true;
        QTest::newRow("downloaded into a sub-folder, replaced") << "downloaded" << "temporary sub-folder" << "replace" << true;
        QTest::newRow("downloaded, document destroyed") << "downloaded" << "temporary" << "destroy" << true;
        // Listing the file again must keep it through the replacement and also keep the document's
        // right to delete it later, so this row checks the file twice.
        QTest::newRow("downloaded, listed again by the new preview") << "downloaded" << "temporary" << "relist" << true;
        QTest::newRow("written through the property, replaced") << "property" << "temporary" << "replace" << false;
        QTest::newRow("written through the property, destroyed") << "property" << "temporary" << "destroy" << false;
        QTest::newRow("written in a preview value, replaced") << "value" << "temporary" << "replace" << false;
        QTest::newRow("downloaded outside the temporary folder") << "downloaded" << "outside" << "replace" << false;
        QTest::newRow("downloaded through .. out of the folder") << "downloaded" << "dot-dot" << "replace" << false;
        QTest::newRow("a link in the temporary folder to a file outside") << "downloaded" << "link" << "replace" << false;
        QTest::newRow("a folder of the temporary folder that links outside") << "downloaded" << "linked folder" << "destroy" << false;
        QTest::newRow("downloaded, then swapped for a link to a file outside") << "swapped" << "temporary" << "destroy" << false;
        QTest::newRow("a copy of the preview handed out goes") << "copied" << "temporary" << "destroy copy" << false;
    }

    void pageFiles()
    {
        QFETCH(QString, how);
        QFETCH(QString, where);
        QFETCH(QString, end);
        QFETCH(bool, deleted);

        // The slot is called once for each data row, and the static counter carries on over the
        // calls. It gives each row its own file and folder names, since files left by an earlier
        // row could otherwise decide the result.
        static int round = 0;
        ++round;
        const QString temp = temporaryFolder();
        const QString outside = TestEnvironment::instance().root() + QStringLiteral("/outside-%1").arg(round);
        QVERIFY(QDir().mkpath(outside));
        const QString name = QStringLiteral("page-%1.png").arg(round);

        // The file that must stay or go, and the path the document is given.
        QString target;
        // The two are the same for a plain file. They differ where the path leads elsewhere,
        // through dot-dot or a link, and then the target is what must survive.
        QString path;
        if (where == "temporary") {
            target = path = writeFile(temp + "/" + name);
        } else if (where == "temporary sub-folder") {
            target = path = writeFile(temp + QStringLiteral("/previews-%1/").arg(round) + name);
        } else if (where == "outside") {
            target = path = writeFile(outside + "/" + name);
        } else if (where == "dot-dot") {
            // The path starts with the temporary folder as text but leaves it again: with a
            // temporary folder /t/tmp, the path /t/tmp/../page-9.png is the file /t/page-9.png. A
            // comparison of the text alone would take it for a file inside.
            target = writeFile(QFileInfo(temp).path() + "/" + name);
            path = temp + "/../" + name;
        } else if (where == "link") {
            target = writeFile(outside + "/" + name);
            path = temp + "/link-" + name;
            QVERIFY(QFile::link(target, path));
        } else if (where == "linked folder") {
            target = writeFile(outside + "/" + name);
            // Here the folder is the link and the file in it is an ordinary one, so a check of the
            // last part of the path alone would not notice that it lies outside.
            QVERIFY(QFile::link(outside, temp + QStringLiteral("/linked-%1").arg(round)));
            path = temp + QStringLiteral("/linked-%1/").arg(round) + name;
        }
        QVERIFY(!target.isEmpty());

        // Held by a pointer because some rows destroy the document in the middle of the test and
        // then look at the disk.
        auto document = std::make_unique<DocumentModel>();
        // The pages have to be listed first, since a local path is taken just for a listed page.
        // Page 1 is the second of these two.
        document->setPreviewInfo(pages(2));
        if (how == "downloaded" || how == "swapped" || how == "copied") {
            // This is the call for a page the hub has downloaded, and the one that gives the
            // document a claim on the file. The two ways below write the same path without such a
            // claim.
            document->setPageLocalPath(1, path);
        } else if (how == "property") {
            document->previewInfoObject()->setPagesLocalPath({ "", path });
        } else if (how == "value") {
            DocumentPreviewInfoModel value = pages(2);
            value.setPagesLocalPath({ "", path });
            document->setPreviewInfo(value);
        }
        // Makes sure the path has arrived whichever way it came. Otherwise a file could survive
        // simply because the document did not know of it.
        QCOMPARE(document->pagesLocalPath().value(1), path);
        if (how == "swapped") {
            // What lies at the path is judged again when it is deleted.
            target = writeFile(outside + "/" + name);
            // The file has to go first, because QFile::link() does not replace an existing one.
            // The path the document holds is unchanged, but now leads to the new target outside.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(target, path));
        }

        if (end == "replace") {
            // The new preview does not list the path, so a file the document may delete goes at
            // this point and not when the document is destroyed.
            document->setPreviewInfo(pages(3));
        } else if (end == "relist") {
            // The copy still lists the downloaded page, so the file must survive the replacement.
            // It goes when the document does, on the reset below.
            DocumentPreviewInfoModel again(document->previewInfo());
            document->setPreviewInfo(again);
            QVERIFY(QFileInfo::exists(target));
            document.reset();
        } else if (end == "destroy") {
            document.reset();
        } else if (end == "destroy copy") {
            // Makes three copies: one of the preview object, one read as a property and one of the
            // whole document. The first is destroyed at the reset and the last at the end of this
            // block, while the original lives on and still lists the file, so neither may delete
            // it.
            auto copy = std::make_unique<DocumentPreviewInfoModel>(*document->previewInfoObject());
            const QVariant read = document->property("previewInfo");
            QVERIFY(read.value<DocumentPreviewInfoModel*>());
            copy.reset();
            DocumentModel other(*document);
            Q_UNUSED(other)
        }
        QCOMPARE(!QFileInfo::exists(target), deleted);
        // Asks about the link itself, not about what it leads to. If it is still there, the file
        // behind it must be there too.
        if (QFileInfo(path).isSymLink())
            QVERIFY(QFileInfo::exists(target));
    }
};

// Documents and previews are tested here without any window, so the core application is enough.
TESSARY_TEST_MAIN(TestDocumentModels, QCoreApplication)
#include "tst_documentmodels.moc"
