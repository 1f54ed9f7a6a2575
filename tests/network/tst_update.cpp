#include "app/AppConfiguration.h"
#include "app/Version.h"
#include "network/update/HubServiceAPI.h"
#include "network/update/HubServiceManager.h"
#include "network/update/TEA.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// Sixteen bytes, the key length TEA accepts; teaModeAndPadding shows 15 being refused. That test
// also spells this key out as four big-endian words, so the two must change together.
const QByteArray tokenKey = QByteArray::fromHex("00112233445566778899aabbccddeeff");
const QString machineId = QStringLiteral("H/0123456789ABCDEF0123456789ABCDEF01234567");
const QString versionTag = QStringLiteral("v1.2.0.1");

// Has no "/canvas/api" in front: scripted answers are matched on this form, while the recorded
// request path carries the prefix, as updateAvailable checks.
QString updateInfoPath()
{
    return QStringLiteral("/pub/releases/%1/%2/update/info").arg(QLatin1String(HubServiceAPI::applicationId), QStringLiteral(TESSARY_VERSION_TEXT));
}

// Matches on the suffix alone, whatever stands before it, and lists files but not directories.
QStringList installersIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*") + HubServiceAPI::installerFileName() }, QDir::Files);
}

// Everything in a folder, hidden entries included.
QStringList everythingIn(const QString& folder)
{
    // On Unix, QDir::System adds broken links and special files, so a leftover of that kind cannot
    // slip past a check for an empty folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The 64-bit type carries into the products below: 2048 * mib is 2,147,483,648, one more than a
// 32-bit int can hold.
constexpr qint64 mib = 1024 * 1024;
constexpr qint64 twoGigabytes = 2048 * mib;

} // namespace

// The release service's client against the cloud stand-in: the client token, the update
// information's answers, the download (progress, cancel, digest, the token's origin), the
// install command, the clean-up of old installers and the hub's renaming.
class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip all the tests. The folder is made up front because
    // removeDownloadedInstallers writes its own files there without any download having created
    // it.
    void initTestCase()
    {
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
        m_temporaryFolder = HubServiceAPI::temporaryFolder();
        QVERIFY(!m_temporaryFolder.isEmpty());
        QVERIFY(QDir().mkpath(m_temporaryFolder));
    }

    void init()
    {
        m_standIn.reset();
        m_folder = std::make_unique<QTemporaryDir>();
        // Replaces the previous row's configuration. The manager keeps a raw pointer to it, which
        // is why cleanup has already destroyed that manager.
        m_configuration = std::make_unique<AppConfiguration>(m_folder->filePath(QStringLiteral("settings.ini")));
        {
            // The inner scope ends the QSettings object, whose destructor writes the values out
            // before the manager is built. "Test hub" is the name that rename expects to find
            // unchanged after a failure.
            QSettings file(m_configuration->filePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("app/hubid"), QStringLiteral("hub-test-1"));
            file.setValue(QStringLiteral("app/hubname"), QStringLiteral("Test hub"));
        }
        makeManager(HubServiceAPI::defaultMaxInstallerBytes);
    }

    // Stands among the slots, but Qt Test runs only slots without parameters as tests, so this
    // stays a helper. downloadBounded calls it a second time to get a manager with another size
    // limit.
    void makeManager(qint64 maxInstallerBytes)
    {
        HubServiceAPI::Settings settings;
        settings.client = cloudClientSettings(m_standIn);
        settings.channel = QStringLiteral("stable");
        settings.serialNumber = QString::fromLatin1(CloudStandIn::serialNumber);
        settings.machineId = machineId;
        settings.tokenKey = tokenKey;
        settings.maxInstallerBytes = maxInstallerBytes;
        // Destroys the old manager before the new one is constructed. Assignment alone would build
        // the new one first, and for a moment two managers would share one configuration.
        m_manager.reset();
        m_manager = std::make_unique<HubServiceManager>(m_configuration.get(), settings);
        m_manager->setToken(m_standIn.issueToken());
    }

    // Also runs after a failed row. The manager goes first, so none is left working on the folder
    // while its installers are deleted. Only names with the installer suffix are removed; a test
    // that creates others must delete them itself.
    void cleanup()
    {
        m_manager.reset();
        for (const QString& name : installersIn(m_temporaryFolder))
            QFile::remove(m_temporaryFolder + QLatin1Char('/') + name);
    }

    // Published test vectors of TEA (Lockstone's "Test Vectors for TEA and XTEA"): starting from
    // six zero words (data, then key), each step enciphers the two words at n with the four after
    // them as key and copies word n six places on; the words from n are printed at powers of two.
    // Deciphering in reverse order gives the zeros back.
    void teaPublishedVectors()
    {
        // The key is the step n, the value the words n to n+5 after that step. The row for 2 shows
        // the chaining: its last word, 0x41ea3a0a, is word 7, copied there from word 1 by step 1.
        const QMap<int, QVector<quint32>> printed = {
            { 1, { 0x41ea3a0a, 0x94baa940, 0, 0, 0, 0 } },
            { 2, { 0x4e8e7829, 0x7d8236d8, 0, 0, 0, 0x41ea3a0a } },
            { 4, { 0xb84e28af, 0xb6b62088, 0, 0x41ea3a0a, 0x4e8e7829, 0xc88ba95e } },
            { 8, { 0x5ddf75d9, 0x7a4ce68f, 0xb84e28af, 0xa0a47295, 0xed650698, 0x1024eea0 } },
            { 16, { 0x4ec5d2e2, 0x5ada1d89, 0xa9c3801a, 0x32a1e654, 0x08b63bb9, 0x21410574 } },
            { 32, { 0x7d2c6c57, 0x7a6adb4d, 0x69c53e0f, 0x60388ada, 0xdf70a1f5, 0xd9cb4e09 } },
            { 64, { 0x2bb0f1b3, 0xc023ed11, 0x5c60bff2, 0x7072d01c, 0x4513c5eb, 0x8f3a38ab } },
        };
        // The highest index touched is 70, when step 64 copies its first word six places on.
        QVector<quint32> pz(1024, 0);
        // Captures the vector by reference, so each call reads the four words as they stand at
        // that step.
        const auto key = [&pz](int n) { return TEA::Key { pz[n + 2], pz[n + 3], pz[n + 4], pz[n + 5] }; };
        for (int n = 1; n < 65; ++n) {
            TEA::encryptBlock(pz.data() + n, key(n));
            if (printed.contains(n))
                QCOMPARE(pz.mid(n, 6), printed.value(n));
            pz[n + 6] = pz[n];
        }
        // Neighbouring steps overlap: step n writes words n and n+1, step n+1 writes n+1 and n+2.
        // Only undoing the later step first restores the word that the earlier one needs.
        for (int n = 64; n > 0; --n) {
            pz[n] = pz[n + 6];
            TEA::decryptBlock(pz.data() + n, key(n));
        }
        QCOMPARE(pz.mid(1, 6), QVector<quint32>(6, 0));
    }

    // CBC with a zero vector and PKCS#7 padding: the first block is the padded text enciphered.
    void teaModeAndPadding_data()
    {
        QTest::addColumn<QByteArray>("plain");
        // PKCS#7 always adds one to eight bytes. Seven bytes therefore still fit one block, eight
        // need a second block that is all padding, and the 42 characters of the token row grow by
        // six to 48.
        QTest::addColumn<int>("cipherLength");
        QTest::newRow("empty") << QByteArray() << 8;
        QTest::newRow("seven bytes") << QByteArray("1234567") << 8;
        QTest::newRow("one block") << QByteArray("12345678") << 16;
        QTest::newRow("token") << QByteArray("v1.1.0.13:TSY-TEST-0001:H/0123456789ABCDEF") << 48;
    }

    void teaModeAndPadding()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, cipherLength);
        TEA tea(tokenKey);
        QVERIFY(tea.isValid());
        const QByteArray cipher = tea.encryptBytes(plain);
        QCOMPARE(cipher.size(), cipherLength);
        QCOMPARE(tea.decryptBytes(cipher), plain);
        // The text form is the same cipher in lower-case hex, which is what the request headers
        // carry.
        QCOMPARE(tea.encrypt(QString::fromLatin1(plain)), QString::fromLatin1(cipher.toHex()));

        // Rebuilds the first padded block by hand. "1234567" gets one byte 01 and an empty text
        // eight bytes 08; for "12345678" the eight padding bytes are added and then cut off again
        // by left(8).
        QByteArray first = (plain + QByteArray(8 - plain.size() % 8, char(8 - plain.size() % 8))).left(8);
        quint32 block[2] = { qFromBigEndian<quint32>(first.constData()), qFromBigEndian<quint32>(first.constData() + 4) };
        const TEA::Key key = { 0x00112233, 0x44556677, 0x8899aabb, 0xccddeeff };
        // With a zero vector the first CBC block is enciphered without change, so the bare block
        // function must give the first eight bytes of the cipher, read as two big-endian words.
        TEA::encryptBlock(block, key);
        QCOMPARE(qFromBigEndian<quint32>(cipher.constData()), block[0]);
        QCOMPARE(qFromBigEndian<quint32>(cipher.constData() + 4), block[1]);
        // A key of the wrong length leaves the object invalid, and encrypt then returns an empty
        // string.
        QVERIFY(!TEA(QByteArray(15, 'k')).isValid());
        QCOMPARE(TEA(QByteArray(15, 'k')).encrypt(QStringLiteral("x")), QString());
    }

    void updateInformation_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer at all
        QTest::addColumn<QByteArray>("expected");
        // SIGNAL() gives a character string, which one of QSignalSpy's constructors accepts, so a
        // row can choose its signal as plain data.
        QTest::newRow("204") << 204 << QByteArray(SIGNAL(noUpdateAvailable()));
        QTest::newRow("400") << 400 << QByteArray(SIGNAL(badRequestUpdateInfoError()));
        QTest::newRow("403") << 403 << QByteArray(SIGNAL(tokenMismatchUpdateInfoError()));
        QTest::newRow("404") << 404 << QByteArray(SIGNAL(unexistentVersionUpdateInfoError()));
        QTest::newRow("500") << 500 << QByteArray(SIGNAL(unexpectedStatusCodeUpdateInfoError()));
        // The scripted body is an empty JSON object for each status, so this success carries none
        // of the release's fields and must end as an error.
        QTest::newRow("200 without a download") << 200 << QByteArray(SIGNAL(unexpectedStatusCodeUpdateInfoError()));
        QTest::newRow("silent for 16 s") << 0 << QByteArray(SIGNAL(unexpectedStatusCodeUpdateInfoError()));
    }

    void updateInformation()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        if (status)
            m_standIn.script(QJsonObject { { "method", "GET" }, { "path", updateInfoPath() }, { "status", status }, { "json", QJsonObject() } });
        else
            m_standIn.script(QJsonObject { { "method", "GET" }, { "path", updateInfoPath() }, { "action", "stall" } });
        // Both spies exist before the check starts, so no emission can be missed, and the second
        // proves that no update was announced besides the expected outcome.
        QSignalSpy outcome(m_manager.get(), expected.constData());
        QSignalSpy available(m_manager.get(), &HubServiceManager::newUpdateAvailable);
        m_manager->updateCheck();
        // Twenty seconds leave room for the row without an answer, where the signal comes only
        // after a long silence.
        QVERIFY(outcome.wait(20000));
        QVERIFY(m_standIn.waitForMarker());
        QCOMPARE(outcome.count(), 1);
        QCOMPARE(available.count(), 0);
    }

    // The request carries the hub's identity and a client token that the service can decipher.
    void updateAvailable()
    {
        // Publishes directly instead of through publishRelease below, because that helper clears
        // the recorded requests which this test goes on to read.
        m_standIn.publishRelease(QJsonObject { { "appVersionTag", versionTag }, { "releaseNotes", "Faster boards" }, { "forced", true },
                                               { "installerSize", 1000 } });
        QSignalSpy available(m_manager.get(), &HubServiceManager::newUpdateAvailable);
        m_manager->updateCheck();
        QVERIFY(available.wait(15000));
        QCOMPARE(available.first().at(0).toString(), versionTag);
        QVERIFY(available.first().at(1).toString().endsWith(QStringLiteral("/pub/releases/download/") + versionTag));
        QCOMPARE(available.first().at(2).toString(), QStringLiteral("Faster boards"));
        QCOMPARE(available.first().at(3).toLongLong(), 1000);
        QCOMPARE(available.first().at(4).toBool(), true);

        // value(0) gives an empty request when nothing was recorded, so the comparisons fail
        // instead of reading past the end.
        const RecordedRequest request = m_standIn.requests().value(0);
        QCOMPARE(request.path, (QStringLiteral("/canvas/api") + updateInfoPath()).toUtf8());
        QCOMPARE(request.header("X-Version"), QByteArray(TESSARY_VERSION_TEXT));
        QCOMPARE(request.header("X-Release-Flavour"), QByteArray("tessary"));
        QCOMPARE(request.header("X-Release-Channel"), QByteArray("stable"));
        QCOMPARE(request.header("X-KQ-Device-Id"), machineId.toUtf8());
        QCOMPARE(request.header("X-Serial-Number"), QByteArray(CloudStandIn::serialNumber));
        QCOMPARE(request.header("X-Client-Token-Algorithm"), QByteArray("0"));
        // The deciphered secret is version, serial number and machine id joined by colons. A
        // download's secret has another content, checked in download().
        QCOMPARE(TEA(tokenKey).decryptBytes(QByteArray::fromHex(request.header("X-Client-Token-Secret"))),
                 QByteArray(TESSARY_VERSION_TEXT ":") + CloudStandIn::serialNumber + ':' + machineId.toUtf8());
        QVERIFY(!request.clientCertificate.isEmpty());

        // A second check reaches the answer again; without the report flag an update is fetched at once.
        QSignalSpy progress(m_manager.get(), &HubServiceManager::downloadSoftwareProgress);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        m_manager->updateSofware();
        QVERIFY(completed.wait(15000));
        // Still the one signal from the first check: this call went on to the download without
        // announcing the update again.
        QCOMPARE(available.count(), 1);
    }

    // The installer arrives in slices with progress, is checked against its digest, and lands
    // in the temporary folder under its own name.
    void download()
    {
        // 150,003 bytes at 100,000 bytes a second take about one and a half seconds, so the second
        // request below, sent at the first progress report, meets a transfer still under way.
        const QByteArray installer = QByteArray(150000, 'i') + "end";
        const QString url = publish(installer, 100000);
        QSignalSpy progress(m_manager.get(), &HubServiceManager::downloadSoftwareProgress);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        QSignalSpy failed(m_manager.get(), &HubServiceManager::unexpectedStatusCodeDownloadSotfwareError);
        m_manager->updateSoftware(url, versionTag);
        QVERIFY(progress.wait(10000));
        // A second request while one runs changes nothing.
        m_manager->updateSoftware(url, versionTag);
        QVERIFY(completed.wait(20000));
        QVERIFY(progress.count() >= 3);
        // The value reported is the running total, so the last report must equal the whole size.
        QCOMPARE(progress.last().at(0).toLongLong(), qlonglong(installer.size()));
        QCOMPARE(failed.count(), 0);
        const QString path = completed.first().first().toString();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_temporaryFolder).absoluteFilePath());
        // The brace matters beyond this test: removeDownloadedInstallers leaves a file with the
        // same suffix but no brace in place.
        QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1Char('{')));
        QCOMPARE(readWholeFile(path), installer);
        QCOMPARE(installersIn(m_temporaryFolder).size(), 1);

        const auto downloads = requestsTo("/pub/releases/download/");
        // A single recorded request is the proof that the repeated call was ignored; one
        // completion signal alone would not show it.
        QCOMPARE(downloads.size(), 1);
        QCOMPARE(downloads.first().header("X-Api-Token"), CloudStandIn::recordedSecret(m_manager->token().toUtf8()));
        // Here the secret is the application id and the version tag joined by a slash, so it names
        // the release instead of the hub.
        QCOMPARE(TEA(tokenKey).decryptBytes(QByteArray::fromHex(downloads.first().header("X-Client-Token-Secret"))),
                 QByteArray(HubServiceAPI::applicationId) + '/' + versionTag.toUtf8());
    }

    void downloadCancelled()
    {
        // 400,000 bytes at 50,000 a second last about eight seconds, long enough for the cancel to
        // arrive in the middle.
        const QString url = publish(QByteArray(400000, 'c'), 50000);
        QSignalSpy progress(m_manager.get(), &HubServiceManager::downloadSoftwareProgress);
        QSignalSpy canceled(m_manager.get(), &HubServiceManager::downloadSoftwareCanceled);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        m_manager->updateSoftware(url, versionTag);
        // Waits for a report above zero, so that the cancel meets a transfer which has already
        // delivered data and a partial file has to go.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0, 10000);
        m_manager->cancelUpdateSoftware();
        // Polls the count instead of calling wait(), which would miss a signal emitted inside the
        // cancel call itself.
        QTRY_COMPARE_WITH_TIMEOUT(canceled.count(), 1, 5000);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(installersIn(m_temporaryFolder), QStringList());
        // Nothing to cancel now: a warning, no signal.
        m_manager->cancelUpdateSoftware();
        QVERIFY(m_standIn.waitForMarker());
        QCOMPARE(canceled.count(), 1);
    }

    void downloadRefused_data()
    {
        QTest::addColumn<QString>("md5Sum"); // "": the installer's own
        QTest::addColumn<int>("status");     // 0: the service's own answer
        QTest::addColumn<QByteArray>("expected");
        // Thirty-two zeros have the form of an MD5 digest, so the row tests the comparison and not
        // the parsing.
        QTest::newRow("wrong digest") << QString(32, QLatin1Char('0')) << 0 << QByteArray(SIGNAL(unexpectedStatusCodeDownloadSotfwareError()));
        // The single space is not empty, so publish does insert the field, but trims it to an
        // empty digest. An empty string here would mean the installer's own digest.
        QTest::newRow("no digest stated") << QStringLiteral(" ") << 0 << QByteArray(SIGNAL(unexpectedStatusCodeDownloadSotfwareError()));
        QTest::newRow("404") << QString() << 404 << QByteArray(SIGNAL(unexistentVersionDownloadSoftwareError()));
        QTest::newRow("500") << QString() << 500 << QByteArray(SIGNAL(unexpectedStatusCodeDownloadSotfwareError()));
    }

    void downloadRefused()
    {
        QFETCH(QString, md5Sum);
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        const QString url = publish(QByteArray(5000, 'w'), 0, md5Sum);
        // The scripted answer matches only the download path, and the update check that publish
        // needs is already done.
        if (status)
            m_standIn.script(QJsonObject { { "method", "GET" }, { "pathPrefix", "/pub/releases/download/" }, { "status", status }, { "body", "no" } });
        QSignalSpy outcome(m_manager.get(), expected.constData());
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        m_manager->updateSoftware(url, versionTag);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 15000);
        QCOMPARE(completed.count(), 0);
        // Looks at everything, hidden entries too, so a partial file left under any name is
        // caught. This also relies on the earlier tests leaving the folder empty.
        QCOMPARE(everythingIn(m_temporaryFolder), QStringList());
    }

    // What the release service sends beyond what its update information stated is not taken:
    // the transfer ends at the stated size, the partial file goes, and memory stays small
    // however much is offered.
    void downloadBounded_data()
    {
        QTest::addColumn<QJsonObject>("release"); // besides the tag; see the stand-in's releases.js
        QTest::addColumn<qint64>("cap");          // the most an installer may be; 0: the default
        QTest::addColumn<bool>("completes");
        QTest::addColumn<double>("peakMib");      // highest resident growth allowed

        const QJsonObject statedThousand { { "installerSize", 1000 } };
        // Takes the base release by value and adds to the copy, so statedThousand stays the same
        // for the next row.
        const auto with = [](QJsonObject release, const QJsonObject& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                release.insert(it.key(), it.value());
            return release;
        };
        // The column holds qint64, and Qt Test stops on a value of another type; a bare 0 would be
        // an int.
        const qint64 none = 0;
        QTest::newRow("2 GB offered for 1,000 stated, with its length")
            << with(statedThousand, { { "servedBytes", double(twoGigabytes) } }) << none << false << 32.0;
        QTest::newRow("2 GB offered for 1,000 stated, chunked without a length")
            << with(statedThousand, { { "servedBytes", double(twoGigabytes) }, { "contentLength", "none" } }) << none << false << 32.0;
        // An HTTP body ends where its Content-Length says. After 1,000 bytes, just the stated
        // size, the download is complete and the rest offered is not part of it.
        QTest::newRow("2 GB offered after a length of 1,000")
            << with(statedThousand, { { "servedBytes", double(twoGigabytes) }, { "contentLength", 1000 } }) << none << true << 32.0;
        // downloadSize is what the update information states, installerSize what is really sent:
        // 2,000 against 1,000 here. A downloadSize of 0, as in the next row, states nothing and
        // leaves only the cap to end the transfer.
        QTest::newRow("shorter than stated") << with(statedThousand, { { "downloadSize", 2000 } }) << none << false << 32.0;
        QTest::newRow("none stated, 64 MiB chunked against a cap of 8 MiB")
            << with(statedThousand, { { "downloadSize", 0 }, { "servedBytes", double(64 * mib) }, { "contentLength", "none" } })
            << 8 * mib << false << 32.0;
        QTest::newRow("stated above the cap") << statedThousand << qint64(999) << false << 32.0;
        // Five times the memory allowed, so the row passes only if the installer goes to disk as
        // it arrives instead of being gathered in memory.
        QTest::newRow("64 MiB stated and sent") << QJsonObject { { "installerSize", double(64 * mib) } } << none << true << 12.0;
    }

    void downloadBounded()
    {
        QFETCH(QJsonObject, release);
        QFETCH(qint64, cap);
        QFETCH(bool, completes);
        QFETCH(double, peakMib);
        // Has to come before the release is published: the new manager must run the update check
        // itself, and the spies below must watch the new object.
        if (cap)
            makeManager(cap);
        release.insert("appVersionTag", versionTag);
        const QString url = publishRelease(release);
        QVERIFY(!url.isEmpty());
        QSignalSpy progress(m_manager.get(), &HubServiceManager::downloadSoftwareProgress);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        QSignalSpy failed(m_manager.get(), &HubServiceManager::unexpectedStatusCodeDownloadSotfwareError);

        // Begins only after the update check, so the growth measured belongs to the download.
        const PeakMemory peak;
        QVERIFY(peak.isReset());
        m_manager->updateSoftware(url, versionTag);
        // Ends on whichever of the two outcomes comes first; the checks below then decide whether
        // it was the right one.
        QTRY_COMPARE_WITH_TIMEOUT(completed.count() + failed.count(), 1, 120000);
        const double growth = peak.growthMib();
        // Takes the highest report instead of the last, so the figure does not depend on the order
        // or on there being any report at all.
        qint64 received = 0;
        for (const QList<QVariant>& report : progress)
            received = std::max(received, report.at(0).toLongLong());
        qInfo("peak growth %.1f MiB, %lld bytes received", growth, received);

        QVERIFY2(growth < peakMib, qPrintable(QStringLiteral("%1 MiB").arg(growth)));
        QCOMPARE(completed.count(), completes ? 1 : 0);
        if (completes) {
            QCOMPARE(everythingIn(m_temporaryFolder).size(), 1);
        } else {
            QCOMPARE(everythingIn(m_temporaryFolder), QStringList());
            // Sixteen MiB leaves slack above the 8 MiB cap for data already on its way, yet is far
            // below the 64 MiB or 2 GB on offer.
            QVERIFY2(received < 16 * mib, qPrintable(QString::number(received)));
        }
        // Holds for the row with a cap of 999 only: the 1,000 bytes stated already exceed it, so
        // the manager must refuse without sending a request. The 8 MiB row has to start its
        // transfer to find out.
        if (cap && cap < 1000)
            QCOMPARE(requestsTo("/pub/releases/download/").size(), 0);
    }

    // The update information is read up to a cap: a larger one is refused with a log line,
    // without holding it in memory.
    void updateInformationBounded_data()
    {
        QTest::addColumn<QJsonObject>("release"); // besides the tag; see the stand-in's releases.js
        QTest::addColumn<bool>("read");

        QTest::newRow("1 GB with its length") << QJsonObject { { "updateInfoBytes", 1024.0 * mib } } << false;
        QTest::newRow("1 GB chunked without a length")
            << QJsonObject { { "updateInfoBytes", 1024.0 * mib }, { "updateInfoLength", "none" } } << false;
        // Only 4,000 bytes follow, so the announced length alone must lead to the refusal.
        QTest::newRow("a length of 1 GB before a short body")
            << QJsonObject { { "updateInfoBytes", 4000 }, { "updateInfoLength", 1024.0 * mib } } << false;
        // 1,048,512 bytes, close below the limit, so a cap set too low would show here.
        QTest::newRow("just under 1 MiB is read") << QJsonObject { { "updateInfoBytes", double(mib - 64) } } << true;
    }

    void updateInformationBounded()
    {
        QFETCH(QJsonObject, release);
        QFETCH(bool, read);
        release.insert("appVersionTag", versionTag);
        // Does not use publishRelease below, since that would run the check before the memory
        // measurement begins.
        m_standIn.publishRelease(release);
        QSignalSpy available(m_manager.get(), &HubServiceManager::newUpdateAvailable);
        QSignalSpy failed(m_manager.get(), &HubServiceManager::unexpectedStatusCodeUpdateInfoError);
        MessageCapture log;

        const PeakMemory peak;
        QVERIFY(peak.isReset());
        // The count before the check lets the wait below recognise the new request.
        const int asked = requestsTo("/update/info").size();
        m_manager->updateCheck();
        // This thread falls behind the network thread for a while once the request is out, as it
        // does on a loaded machine: what the network thread reads meanwhile is held for it.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("/update/info").size() > asked, 30000);
        // msleep stops this thread's event loop completely. QTest::qWait would keep it running and
        // let the manager take the data as it came, so nothing would pile up.
        QThread::msleep(1500);
        QTRY_COMPARE_WITH_TIMEOUT(available.count() + failed.count(), 1, 120000);
        const double growth = peak.growthMib();
        qInfo("peak growth %.1f MiB", growth);
        QVERIFY2(growth < 32, qPrintable(QStringLiteral("%1 MiB").arg(growth)));
        QCOMPARE(available.count(), read ? 1 : 0);
        // Argument 2 is the release notes. More than 1,000,000 characters show that the long
        // answer was read in full, while a refused one must be explained in the log and not just
        // fail.
        if (read)
            QVERIFY(available.first().at(2).toString().size() > 1000000);
        else
            QVERIFY2(log.contains(QStringLiteral("update information is longer than")), qPrintable(log.messages().join('\n')));
    }

    // A download from another origin gets neither the API token nor the hub's certificate.
    void downloadFromAnotherOrigin()
    {
        const QByteArray installer(3000, 'o');
        // Only the port has to differ, since an origin is scheme, host and port together.
        const QString url = QStringLiteral("https://localhost:%1/canvas/api/pub/releases/download/%2").arg(m_standIn.contentPort()).arg(versionTag);
        // The returned URL is not needed, as it was chosen above; the call is there for the update
        // check it runs.
        publish(installer, 0, QString(), url);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        m_manager->updateSoftware(url, versionTag);
        QVERIFY(completed.wait(15000));
        const auto downloads = requestsTo("/pub/releases/download/");
        QCOMPARE(downloads.size(), 1);
        // Shows that the request really reached the other listener, without which the two checks
        // below would prove little.
        QCOMPARE(downloads.first().listener, QStringLiteral("content"));
        QVERIFY(!downloads.first().hasHeader("X-Api-Token"));
        QVERIFY(downloads.first().clientCertificate.isEmpty());
    }

    void install_data()
    {
        QTest::addColumn<QString>("command"); // "script": a test script that records its arguments
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<QString>("error");
        QTest::newRow("started with the file") << "script" << false << "";
        QTest::newRow("no command") << "" << false << HubServiceManager::installNotSupportedText();
        QTest::newRow("command missing") << "/nonexistent/install-release" << false << "The install command cannot be started";
        // The file is altered after the download has completed, so install has to verify it again
        // and cannot rely on the earlier check.
        QTest::newRow("file changed since") << "script" << true << "The release file is not the one downloaded";
    }

    void install()
    {
        QFETCH(QString, command);
        QFETCH(bool, tampered);
        QFETCH(QString, error);
        const QString record = m_folder->filePath(QStringLiteral("arguments.txt"));
        if (command == QLatin1String("script")) {
            command = m_folder->filePath(QStringLiteral("install-release"));
            QFile script(command);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Writes one argument per line into a side file and then renames it. The record thus
            // appears complete or not at all, and a surplus argument would show as an extra line.
            script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n").arg(record).toUtf8());
            // Closing flushes the text, and Linux refuses to run a file that is still open for
            // writing.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The temporary object writes the setting at the end of the statement, before install()
        // runs. The configuration and the manager already exist, so the value must still reach
        // them when changed this late.
        QSettings(m_configuration->filePath(), QSettings::IniFormat).setValue(QStringLiteral("app/installCommand"), command);

        const QString url = publish(QByteArray(2000, 'x'), 0);
        QSignalSpy completed(m_manager.get(), &HubServiceManager::downloadSoftwareCompleted);
        m_manager->updateSoftware(url, versionTag);
        QVERIFY(completed.wait(15000));
        const QString path = completed.first().first().toString();
        // One byte more, 2,001 instead of 2,000, is enough to break the digest.
        if (tampered) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("!");
        }
        QSignalSpy failed(m_manager.get(), &HubServiceManager::installSoftwareError);
        m_manager->install(path);
        // An empty error text marks the row that must succeed. The script runs as a separate
        // process, so its record is polled for, and it must hold the path as its only argument.
        if (error.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
            QCOMPARE(readWholeFile(record), path.toUtf8() + '\n');
            QCOMPARE(failed.count(), 0);
        } else {
            // Checked without waiting: the manager must report these failures before install()
            // returns.
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), error);
            QVERIFY(!QFile::exists(record));
        }
    }

    // At start the installers of earlier runs go; other files, folders and links stay.
    void removeDownloadedInstallers()
    {
        const QString suffix = HubServiceAPI::installerFileName();
        const QString folder = m_temporaryFolder + QLatin1Char('/');
        // createUuid().toString() puts the id in braces, which gives the name the same shape as a
        // downloaded installer.
        const QString old = folder + QUuid::createUuid().toString() + suffix;
        const QString other = folder + QStringLiteral("setup.exe");
        // Has the right suffix but no opening brace, so the suffix alone must not be enough for
        // deletion.
        const QString unbraced = folder + QStringLiteral("release") + suffix;
        // Lies outside the cleaned folder and is reached only through the link, so it shows
        // whether the clean-up follows links.
        const QString target = m_folder->filePath(QStringLiteral("kept") + suffix);
        // This name and the next have both brace and suffix; only being a link or a directory
        // keeps them from deletion.
        const QString link = folder + QStringLiteral("{link}") + suffix;
        const QString directory = folder + QStringLiteral("{folder}") + suffix;
        for (const QString& path : { old, other, unbraced, target }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(target, link));
        QVERIFY(QDir().mkpath(directory));

        HubServiceManager::removeDownloadedInstallers();
        QVERIFY(!QFile::exists(old));
        for (const QString& path : { other, unbraced, target, directory })
            QVERIFY2(QFile::exists(path), qPrintable(path));
        // Asks about the link itself, because QFile::exists follows a link and answers for its
        // target.
        QVERIFY(QFileInfo(link).isSymLink());
        // cleanup would leave setup.exe and the directory behind, and later checks for an empty
        // folder would then fail. Removing the link does not touch its target.
        for (const QString& path : { other, unbraced, link })
            QFile::remove(path);
        QDir(directory).removeRecursively();
    }

    void rename_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status"); // 0: the service's own answer
        QTest::addColumn<int>("errorCode"); // -1: success
        QTest::newRow("stored") << true << 0 << -1;
        QTest::newRow("no token") << false << 0 << 0;
        QTest::newRow("403") << true << 403 << 403;
        QTest::newRow("406") << true << 406 << 406;
        // The scripted body is an empty object, so a success status without the name counts as a
        // failure, reported as 600 and not as the status received.
        QTest::newRow("200 without a name") << true << 200 << 600;
    }

    void rename()
    {
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(int, errorCode);
        if (!withToken)
            m_manager->setToken(QString());
        if (status)
            m_standIn.script(QJsonObject { { "method", "PUT" }, { "path", "/sec/hub" }, { "status", status }, { "json", QJsonObject() } });
        // The spies are set up before the call because one row's error is emitted during it.
        QSignalSpy changed(m_manager.get(), &HubServiceManager::hubNameChanged);
        QSignalSpy failed(m_manager.get(), &HubServiceManager::updateHubNameError);
        m_manager->setHubName(QStringLiteral("Boardroom 7"));
        if (errorCode < 0) {
            QVERIFY(changed.wait(15000));
            QCOMPARE(changed.first().first().toString(), QStringLiteral("Boardroom 7"));
            QCOMPARE(m_manager->hubName(), QStringLiteral("Boardroom 7"));
            const RecordedRequest request = m_standIn.requests().value(0);
            // Compares the exact bytes, so the body must be compact JSON with this one field.
            QCOMPARE(request.body, QByteArray(R"({"hubName":"Boardroom 7"})"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            return;
        }
        // Without a token the error comes from within setHubName. Waiting for it afterwards would
        // run into the timeout and fail the row.
        if (withToken)
            QVERIFY(failed.wait(15000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toInt(), errorCode);
        // A refused renaming must leave the name that init wrote to the settings.
        QCOMPARE(m_manager->hubName(), QStringLiteral("Test hub"));
    }

private:
    // Publishes a release of the installer and asks for its update information, so that the
    // manager knows the digest; returns the download URL.
    QString publish(const QByteArray& installer, int throttle, const QString& md5Sum = QString(), const QString& downloadUrl = QString())
    {
        // JSON cannot hold raw bytes, so the installer travels as Base64.
        QJsonObject release { { "appVersionTag", versionTag }, { "installerBase64", QString::fromLatin1(installer.toBase64()) } };
        if (throttle)
            release.insert("throttleBytesPerSecond", throttle);
        if (!md5Sum.isEmpty())
            release.insert("md5Sum", md5Sum.trimmed());
        if (!downloadUrl.isEmpty())
            release.insert("downloadUrl", downloadUrl);
        return publishRelease(release);
    }

    // Returns an empty string when no update is announced within 15 seconds. QVERIFY cannot be
    // used here, since it leaves the function with a bare return and this one returns a value.
    QString publishRelease(const QJsonObject& release)
    {
        m_standIn.publishRelease(release);
        QSignalSpy available(m_manager.get(), &HubServiceManager::newUpdateAvailable);
        m_manager->updateCheck();
        if (!available.wait(15000))
            return QString();
        // Drops the update check's own request, so that tests counting requests afterwards see
        // only what they caused.
        m_standIn.clearRequests();
        return available.first().at(1).toString();
    }

    // Searches within the path because recorded paths begin with "/canvas/api". The result holds
    // copies and does not change with later requests.
    QVector<RecordedRequest> requestsTo(const QByteArray& pathPart)
    {
        QVector<RecordedRequest> found;
        for (const RecordedRequest& request : m_standIn.requests())
            if (request.path.contains(pathPart))
                found.append(request);
        return found;
    }

    CloudStandIn m_standIn;
    QString m_temporaryFolder;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppConfiguration> m_configuration;
    // Declared after the configuration it points to, and so destroyed before it, should a manager
    // still exist at the end.
    std::unique_ptr<HubServiceManager> m_manager;
};

TESSARY_TEST_MAIN(TestUpdate, QCoreApplication)

#include "tst_update.moc"
