#include "CallHarness.h"

#include "webrtc-sdk/src/datachannelinterface.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peernotification.h"
#include "webrtc-sdk/src/receivedfilename.h"
#include "webrtc-sdk/src/signalinginterface.h"

#include "tests/common/OutputCapture.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

#include <condition_variable>

using namespace kvrtc;

namespace {

// One message of the layer's file format.
DataBuffer fileMessage(uint32_t id, const std::string& name, const std::string& extension, const std::string& data, bool last,
                       bool cancel = false, int valueA = 0, int valueB = 0)
{
    std::vector<uint8_t> bytes;
    auto word = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    };
    word(1);
    word(id);
    word(uint32_t(valueA));
    word(uint32_t(valueB));
    word(uint32_t(data.size()));
    word(uint32_t(name.size()));
    word(uint32_t(extension.size()));
    bytes.push_back(last ? 1 : 0);
    bytes.push_back(cancel ? 1 : 0);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), extension.begin(), extension.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return DataBuffer(bytes, true);
}

// A receiver that records what it is told.
class Receiver : public DataChannelInterface
{
public:
    ~Receiver() override { stopReceiving(); }

    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool waitForEvents(int count, int timeoutMs = 15000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_events.size() >= count; });
    }

protected:
    void onMessage(const unsigned char*, const size_t& size) override { _add("message " + QString::number(size)); }
    void onFileProgress(const std::string& name, const std::string& extension, const int& valueB, const int& valueA) override
    {
        _add(QString("progress %1 %2 %3 %4").arg(QString::fromStdString(name), QString::fromStdString(extension)).arg(valueB).arg(valueA));
    }
    void onFileCancelled(const std::string& name) override { _add("cancelled " + QString::fromStdString(name)); }
    void onFileError(int code) override { _add("error " + QString::number(code)); }

private:
    void _add(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(event);
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_events;
};

// Another program writes a file into the receive folder just when the receiver has chosen that
// name and not yet created the file: this handler does, on the receiver's line that names the
// path it is about to create. One at a time.
class FileAppearsBeforeCreation
{
public:
    explicit FileAppearsBeforeCreation(const QString& path)
    {
        s_path = path;
        m_previous = qInstallMessageHandler(&FileAppearsBeforeCreation::_handler);
        s_previous = m_previous;
    }
    ~FileAppearsBeforeCreation() { qInstallMessageHandler(m_previous); }

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("_saveFileData")) && message.endsWith(s_path)) {
            QFile theirs(s_path);
            if (theirs.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                theirs.write("theirs");
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QString s_path;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous;
};

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Two peers of one process talking to each other directly.
class DirectSignaling : public SignalingInterface
{
public:
    std::weak_ptr<Peer> other;
    void sendSDP(const int&, const std::string& type, const std::string& sdp) override
    {
        if (const auto peer = other.lock())
            peer->setRemoteSessionDescription(type, sdp);
    }
    void sendICE(const int&, const int& index, const std::string& mid, const std::string& candidate) override
    {
        if (const auto peer = other.lock())
            peer->addIce(index, mid, candidate);
    }
};

class Reports : public PeerNotification
{
public:
    void initialized(const int&) override { add("initialized"); }
    void connected(const int&) override { add("connected"); }
    void disconnected(const int&) override { add("disconnected"); }
    void connectionClosed(const int&, const std::string& m) override { add("closed " + m); }
    void connectionFailed(const int&, const std::string& m) override { add("failed " + m); }
    void error(const int&, const std::string& m) override { add("error " + m); }
    void warning(const int&, const std::string&) override {}
    void trackAdded(const int&, const std::string&) override {}
    void trackRemoved(const int&, const std::string&) override {}
    void audioTrackAdded(const int&, const std::string&) override {}
    void audioTrackRemoved(const int&, const std::string&) override {}
    void dataChannelAdded(const int&, const std::string& label) override { add("dataChannelAdded " + label); }

    bool waitFor(const std::string& line, int timeoutMs = 15000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
    }

private:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

} // namespace

// Files over a data channel: only a sanitised base name inside the receive folder, never over a
// file (or link) that is there, within the limits per transfer and in total; malformed messages
// are dropped whole. Then a hostile name over a real channel between two peers.
class TestDataChannelFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Receiver> m_receiver;

    QString folder() const { return m_folder->path(); }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>(TestEnvironment::instance().root() + "/received-XXXXXX");
        m_receiver = std::make_unique<Receiver>();
        m_receiver->setReceiveFolder(folder().toStdString());
    }

    void cleanup()
    {
        m_receiver.reset();
        m_folder.reset();
    }

    void sanitisedNames_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QByteArray("report.pdf") << "report.pdf";
        QTest::newRow("up and out") << QByteArray("../../etc/passwd") << "passwd";
        QTest::newRow("windows path") << QByteArray("..\\..\\Windows\\win.ini") << "win.ini";
        QTest::newRow("absolute") << QByteArray("/etc/shadow") << "shadow";
        QTest::newRow("control characters") << QByteArray("a\x01\x1b[2Jb\x7f.txt") << "a[2Jb.txt";
        QTest::newRow("hidden") << QByteArray(".bashrc") << "bashrc";
        QTest::newRow("trailing dots and spaces") << QByteArray("notes.txt. . ") << "notes.txt";
        QTest::newRow("long, extension kept") << QByteArray(300, 'a') + ".pdf" << QString(124, 'a') + ".pdf";
        QTest::newRow("long UTF-8 cut where a character ends") << QByteArray().fill('x', 1) + QString(200, QChar(0x00e9)).toUtf8()
                                                               << "x" + QString(63, QChar(0x00e9));
        QTest::newRow("invalid UTF-8") << QByteArray("bad\xff\xfename.txt") << "bad__name.txt";
    }

    // The name a sender gives becomes a plain base name in the folder, never a path out of it.
    void sanitisedNames()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, stored);
        m_receiver->postMessage(fileMessage(7, sent.toStdString(), "", "content", true));
        m_receiver->flush();
        QCOMPARE(filesIn(folder()), QStringList { stored });
        QCOMPARE(readWholeFile(folder() + "/" + stored), QByteArray("content"));
        QCOMPARE(m_receiver->events(), QStringList { "progress " + stored + "  0 0" });
        QVERIFY(QFileInfo(folder() + "/" + stored).size() == 7);
        QCOMPARE(QFile(folder() + "/" + stored).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    }

    void nothingUsableGivesATimeName_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("dot dot") << QByteArray("..") << QByteArray("png") << R"(\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d-\d{3}\.png)";
        QTest::newRow("separator only") << QByteArray("/") << QByteArray("") << R"(\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d-\d{3})";
        QTest::newRow("no name") << QByteArray() << QByteArray("png") << R"(\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d-\d{3}\.png)";
        QTest::newRow("hostile extension") << QByteArray() << QByteArray("/../x") << R"(\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d-\d{3})";
    }

    // Without a usable name the file is named after the local time (month first), with the
    // extension when it is letters and digits.
    void nothingUsableGivesATimeName()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, extension);
        QFETCH(QString, pattern);
        m_receiver->postMessage(fileMessage(3, sent.toStdString(), extension.toStdString(), "x", true));
        m_receiver->flush();
        const QStringList files = filesIn(folder());
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression("^" + pattern + "$").match(files.first()).hasMatch(), qPrintable(files.first()));
    }

    // What is in the folder stays as it is: the next free name is taken, and a link of the name
    // is never written through.
    void neverOverAnExistingFile()
    {
        QFile existing(folder() + "/report.pdf");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        QFile numbered(folder() + "/report_1.pdf");
        QVERIFY(numbered.open(QIODevice::WriteOnly));
        numbered.close();
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path() + "/target", folder() + "/evil.txt"));
        m_receiver->postMessage(fileMessage(1, "report.pdf", "", "theirs", true));
        m_receiver->postMessage(fileMessage(2, "evil.txt", "", "theirs", true));
        m_receiver->flush();
        QCOMPARE(filesIn(folder()), (QStringList { "evil.txt", "evil_1.txt", "report.pdf", "report_1.pdf", "report_2.pdf" }));
        QCOMPARE(readWholeFile(folder() + "/report.pdf"), QByteArray("mine"));
        QCOMPARE(readWholeFile(folder() + "/report_2.pdf"), QByteArray("theirs"));
        QVERIFY(!QFileInfo::exists(outside.path() + "/target"));
    }

    // Chunks of one transfer append to its file; a cancel removes it; a transfer past its limit or
    // past the receiver's total is ended and its file removed.
    void transfersAndLimits()
    {
        m_receiver->setLimits(10, 16);
        m_receiver->postMessage(fileMessage(1, "a.bin", "", "12345", false, false, 5, 10));
        m_receiver->postMessage(fileMessage(1, "", "", "678", true, false, 8, 10));
        m_receiver->postMessage(fileMessage(2, "b.bin", "", "1234", false));
        m_receiver->postMessage(fileMessage(2, "", "", "", false, true));
        m_receiver->postMessage(fileMessage(3, "big.bin", "", "123456", false));
        m_receiver->postMessage(fileMessage(3, "", "", "789012", true));
        m_receiver->postMessage(fileMessage(4, "c.bin", "", "12345", false));
        // Eight bytes of a.bin are kept: c.bin's nine pass the total of 16.
        m_receiver->postMessage(fileMessage(4, "", "", "6789", true));
        // What was removed counts no more: eight bytes still fit.
        m_receiver->postMessage(fileMessage(5, "d.bin", "", "abcdefgh", true));
        m_receiver->flush();
        QCOMPARE(filesIn(folder()), (QStringList { "a.bin", "d.bin" }));
        QCOMPARE(readWholeFile(folder() + "/a.bin"), QByteArray("12345678"));
        const QString path = folder() + "/a.bin";
        QCOMPARE(m_receiver->events(), (QStringList { "progress a.bin  10 5", "progress " + path + "  10 8", "progress b.bin  0 0",
                                                       "cancelled " + folder() + "/b.bin", "progress big.bin  0 0", "error 0",
                                                       "progress " + folder() + "/big.bin  0 0", "progress c.bin  0 0", "error 0",
                                                       "progress " + folder() + "/c.bin  0 0", "progress d.bin  0 0" }));
    }

    // At most eight transfers open at once; the ninth gets an error until it ends.
    void openTransfersAreLimited()
    {
        for (uint32_t id = 0; id < 9; ++id)
            m_receiver->postMessage(fileMessage(id, "f" + std::to_string(id), "", "x", false));
        m_receiver->flush();
        QCOMPARE(filesIn(folder()).size(), 8);
        QCOMPARE(m_receiver->events().count("error 0"), 1);
    }

    // Transfers that a peer opens and never ends: eight keep their files, the others are refused,
    // and the receiver remembers a bounded number of those, so that neither its memory nor the
    // time of a chunk grows with their number.
    void transfersNeverEndedAreBounded()
    {
        constexpr int kTransfers = 40000;
        constexpr int kBlock = 1000;
        QVector<qint64> blockMs;
        QElapsedTimer clock;
        // Each refusal is logged; the test's log keeps none of them.
        auto refusals = std::make_unique<MessageCapture>(QtDebugMsg, MessageCapture::PassOn::No);
        for (int block = 0; block < kTransfers / kBlock; ++block) {
            clock.start();
            for (int i = 0; i < kBlock; ++i) {
                const uint32_t id = uint32_t(block * kBlock + i);
                m_receiver->postMessage(fileMessage(id, "f" + std::to_string(id) + ".bin", "", "x", false));
            }
            m_receiver->flush();
            blockMs.append(clock.elapsed());
        }
        refusals.reset();
        qInfo("%d new transfers a block: the first block in %lld ms, the last (after %d) in %lld ms; %zu transfers remembered", kBlock,
              blockMs.first(), kTransfers - kBlock, blockMs.last(), m_receiver->transferCount());
        QCOMPARE(filesIn(folder()).size(), int(DataChannelInterface::kMaxOpenTransfers));
        QCOMPARE(m_receiver->events().count("error 0"), kTransfers - int(DataChannelInterface::kMaxOpenTransfers));
        QVERIFY2(m_receiver->transferCount() <= DataChannelInterface::kMaxOpenTransfers + DataChannelInterface::kMaxRefusedTransfers,
                 qPrintable(QString::number(m_receiver->transferCount())));

        // A refused transfer stays refused to its end, and one that ends frees nothing of the eight.
        m_receiver->postMessage(fileMessage(kTransfers - 1, "", "", "more", true));
        m_receiver->flush();
        QCOMPARE(filesIn(folder()).size(), int(DataChannelInterface::kMaxOpenTransfers));
        // An open one that ends makes room for a new transfer.
        m_receiver->postMessage(fileMessage(0, "", "", "done", true));
        m_receiver->postMessage(fileMessage(kTransfers, "new.bin", "", "new", true));
        m_receiver->flush();
        QCOMPARE(readWholeFile(folder() + "/new.bin"), QByteArray("new"));
        QCOMPARE(readWholeFile(folder() + "/f0.bin"), QByteArray("xdone"));
    }

    void fileMadeByAnotherStays_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("the sender cancels") << true;
        QTest::newRow("the receiver stops") << false;
    }

    // A file that another program makes under the chosen name before the receiver creates it is
    // not the transfer's: the transfer is refused, and neither a cancel nor the receiver's end
    // removes that file.
    void fileMadeByAnotherStays()
    {
        QFETCH(bool, cancelled);
        const QString path = folder() + "/report.pdf";
        {
            const FileAppearsBeforeCreation race(path);
            m_receiver->postMessage(fileMessage(5, "report.pdf", "", "ours", false));
            m_receiver->flush();
        }
        QCOMPARE(readWholeFile(path), QByteArray("theirs"));
        QCOMPARE(m_receiver->events(), (QStringList { "error 0", "progress report.pdf  0 0" }));
        if (cancelled) {
            m_receiver->postMessage(fileMessage(5, "", "", "", false, true));
            m_receiver->flush();
        } else {
            m_receiver->stopReceiving();
        }
        QCOMPARE(filesIn(folder()), QStringList { "report.pdf" });
        QCOMPARE(readWholeFile(path), QByteArray("theirs"));
    }

    void malformedMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("events");
        const DataBuffer whole = fileMessage(1, "x.txt", "", "data", true);
        const QByteArray bytes(reinterpret_cast<const char*>(whole.data.data()), int(whole.size()));
        QTest::newRow("shorter than the header") << bytes.left(29) << QStringList();
        QTest::newRow("shorter than its lengths") << bytes.left(bytes.size() - 1) << QStringList();
        QByteArray huge = bytes;
        huge[16] = char(0xff);
        huge[17] = char(0xff);
        huge[18] = char(0xff);
        huge[19] = char(0xff);
        QTest::newRow("lengths past the end") << huge << QStringList();
        QTest::newRow("not a file message") << QByteArray("\x02\x00\x00\x00z", 5) << QStringList { "message 5" };
        QTest::newRow("three bytes") << QByteArray("\x01\x00\x00", 3) << QStringList { "message 3" };
    }

    // A message shorter than it says is dropped whole; one that is no file message is a message.
    void malformedMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, events);
        m_receiver->postMessage(DataBuffer(std::vector<uint8_t>(message.begin(), message.end()), true));
        m_receiver->flush();
        QCOMPARE(m_receiver->events(), events);
        QCOMPARE(filesIn(folder()), QStringList());
    }

    // Over a real data channel: A opens it, B adopts it with a receiver; a file with a hostile
    // name lands sanitised in B's folder.
    void hostileNameOverAChannel()
    {
        QVERIFY(startMediaLayer());
        Reports reportsA;
        Reports reportsB;
        DirectSignaling toB;
        DirectSignaling toA;
        PeerDescription withChannel;
        withChannel.media.emplace_back("conferenceMedia", std::vector<TrackDescription> { { TrackAudio, "audio" } });
        withChannel.dataChannel = true;
        withChannel.dataChannelLabel = "files";
        PeerDescription receiving = withChannel;
        receiving.dataChannel = false;
        receiving.receiveFolder = folder().toStdString();
        auto a = std::make_shared<Peer>(0, withChannel);
        auto b = std::make_shared<Peer>(0, receiving);
        toB.other = b;
        toA.other = a;
        a->setNotification(&reportsA);
        b->setNotification(&reportsB);
        a->setSignaling(&toB);
        b->setSignaling(&toA);
        auto receiver = std::make_shared<Receiver>();
        b->setDataChannelReceiver(receiver);
        a->initialize();
        b->initialize();
        QVERIFY(reportsA.waitFor("initialized"));
        QVERIFY(reportsB.waitFor("initialized"));
        a->call();
        QVERIFY(reportsA.waitFor("connected"));
        QVERIFY(reportsB.waitFor("connected"));
        QVERIFY(reportsB.waitFor("dataChannelAdded files"));
        a->sendData(fileMessage(9, "../../../tmp/owned.sh", "", "#!/bin/sh\n", true));
        QVERIFY(receiver->waitForEvents(1));
        receiver->flush();
        QCOMPARE(filesIn(folder()), QStringList { "owned.sh" });
        QCOMPARE(readWholeFile(folder() + "/owned.sh"), QByteArray("#!/bin/sh\n"));
        a->setSignaling(nullptr);
        b->setSignaling(nullptr);
        a->close();
        b->close();
        QVERIFY(reportsA.waitFor("disconnected"));
        QVERIFY(reportsB.waitFor("disconnected"));
        a->setNotification(nullptr);
        b->setNotification(nullptr);
        a.reset();
        b.reset();
        receiver.reset();
        QVERIFY(stopMediaLayer());
    }
};

TESSARY_TEST_MAIN(TestDataChannelFiles, QCoreApplication)
#include "tst_datachannelfiles.moc"
