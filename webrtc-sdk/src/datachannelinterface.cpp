/*
 * Receives data-channel messages, writes file transfers to the receive folder and hands other
 * messages to onMessage(). postMessage() copies each message onto a worker queue, where
 * _dispatch() sorts it by its first word and _receiveFile() parses the header, settles the name
 * and passes the chunk to _saveFileData(). The mutex guards the executor, channel, folder and
 * limits. The open transfers, the refused ids and the byte total are used without it, by the
 * queued tasks and by stopReceiving() after it has released the executor.
 */
#include "webrtc-sdk/src/datachannelinterface.h"

#include "webrtc-sdk/src/receivedfilename.h"
#include "webrtc-sdk/src/workerexecutor.h"

#include "app/Logging.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <future>

namespace kvrtc {

namespace {

// Seven 4-byte words fill bytes 0 to 27, and two flag bytes at 28 and 29 complete the header;
// name, extension and data follow in that order.
constexpr size_t kHeaderBytes = 30;

// Words are little-endian whatever the host: 01 00 00 00 reads as 1. Going byte by byte also
// allows any alignment.
uint32_t readWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

DataChannelInterface::DataChannelInterface()
    : m_executor(WorkerExecutor::create(true))
{
}

DataChannelInterface::~DataChannelInterface()
{
    stopReceiving();
}

void DataChannelInterface::stopReceiving()
{
    WorkerExecutor* executor = nullptr;
    {
        // Taking the executor out under the lock makes later postMessage() and flush() calls do
        // nothing, and a second stopReceiving() return early. The release happens outside the lock
        // because a running task may itself need the mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        executor = m_executor;
        m_executor = nullptr;
        m_channel.reset();
    }
    if (!executor)
        return;
    executor->clear();
    WorkerExecutor::release(executor);
    // Every open transfer made its file: removing it takes nothing that was there before.
    for (auto& entry : m_files) {
        LOG_WARN << "An unfinished transfer is dropped:" << entry.second.file->fileName();
        entry.second.file->close();
        entry.second.file->remove();
        delete entry.second.file;
    }
    m_files.clear();
    m_refused.clear();
}

void DataChannelInterface::setDataChannel(const std::shared_ptr<DataChannel>& channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Messages still queued from the previous channel are dropped before the new one takes its
    // place.
    if (m_executor)
        m_executor->clear();
    m_channel = channel;
}

void DataChannelInterface::setReceiveFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiveFolder = folder;
}

// The built-in maxima are a ceiling: a caller can lower the limits but never raise them above
// kMaxTransferBytes and kMaxTotalBytes.
void DataChannelInterface::setLimits(int64_t perTransfer, int64_t total)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxTransferBytes = std::min(perTransfer, kMaxTransferBytes);
    m_maxTotalBytes = std::min(total, kMaxTotalBytes);
}

// Having no channel counts as closed, while one that is still connecting does not.
bool DataChannelInterface::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_channel)
        return true;
    const DataChannel::DataState state = m_channel->state();
    return state == DataChannel::kClosing || state == DataChannel::kClosed;
}

void DataChannelInterface::onStateChange()
{
    // isClosed() takes the same non-recursive mutex, so it has to finish before the lock below.
    if (!isClosed())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_executor)
        m_executor->clear();
}

void DataChannelInterface::postMessage(const DataBuffer& buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The message is captured by copy, since the caller's buffer may be gone by the time the task
    // runs.
    if (m_executor)
        m_executor->post([this, buffer] { _dispatch(buffer); });
}

void DataChannelInterface::flush()
{
    std::promise<void> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_executor)
            return;
        m_executor->post([&done] { done.set_value(); });
    }
    // The wait is outside the lock: tasks ahead in the queue take the mutex to read the folder and
    // limits, and would block for good if it were held here. The promise lives on this stack, so
    // returning earlier would leave the task with a dangling reference.
    done.get_future().wait();
}

void DataChannelInterface::onMessage(const unsigned char*, const size_t&) {}
void DataChannelInterface::onFileProgress(const std::string&, const std::string&, const int&, const int&) {}
void DataChannelInterface::onFileCancelled(const std::string&) {}
void DataChannelInterface::onFileError(int) {}

void DataChannelInterface::_dispatch(const DataBuffer& buffer)
{
    // A first word of 1 marks a file message. Anything else, including messages under 4 bytes,
    // goes on whole, first word included.
    if (buffer.size() >= 4 && readWord(buffer.data.data()) == 1)
        _receiveFile(buffer);
    else
        onMessage(buffer.data.data(), buffer.size());
}

void DataChannelInterface::_receiveFile(const DataBuffer& buffer)
{
    const uint8_t* bytes = buffer.data.data();
    if (buffer.size() < kHeaderBytes) {
        LOG_WARN << "A file message shorter than its header is dropped";
        return;
    }
    const unsigned int id = readWord(bytes + 4);
    const int valueA = int(readWord(bytes + 8));
    const int valueB = int(readWord(bytes + 12));
    const uint64_t dataLength = readWord(bytes + 16);
    const uint64_t nameLength = readWord(bytes + 20);
    const uint64_t extensionLength = readWord(bytes + 24);
    const bool last = bytes[28] != 0;
    const bool cancel = bytes[29] != 0;
    // The lengths are 64-bit so that the sum of three 32-bit values cannot wrap. With a name of 8,
    // an extension of 3 and 100 bytes of data the message needs 30 + 8 + 3 + 100 = 141 bytes: 140
    // are dropped, and surplus bytes are ignored.
    if (kHeaderBytes + nameLength + extensionLength + dataLength > buffer.size()) {
        LOG_WARN << "A file message shorter than its declared lengths is dropped";
        return;
    }
    const std::string rawName(reinterpret_cast<const char*>(bytes + kHeaderBytes), nameLength);
    const std::string rawExtension(reinterpret_cast<const char*>(bytes + kHeaderBytes + nameLength), extensionLength);
    const unsigned char* data = bytes + kHeaderBytes + nameLength + extensionLength;

    const auto found = m_files.find(id);
    QFile* file = found == m_files.end() ? nullptr : found->second.file;
    std::string name;
    if (nameLength != 0) {
        const std::string clean = sanitizedFileName(rawName);
        if (clean != rawName)
            LOG_WARN << "A received file's name is not a plain base name; it is stored as" << clean.c_str();
        if (!clean.empty())
            name = _uniqueFileName(clean, id);
    } else if (file) {
        // A later chunk without a name reports the one its file was opened with.
        name = file->fileName().toStdString();
    }
    const std::string extension = sanitizedExtension(rawExtension);
    // No usable name was sent, or cleaning left nothing, so the local time to the millisecond
    // serves, followed by the extension if there is one. For a transfer already open this changes
    // only the reported name, not the file.
    if (name.empty()) {
        name = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy-hh-mm-ss-zzz")).toStdString();
        if (!extension.empty())
            name += "." + extension;
        if (!file)
            name = _uniqueFileName(name, id);
    }
    // Data in a cancelling message is not written, and the cancellation is reported even if no
    // file was open.
    if (cancel) {
        if (file)
            _endTransfer(id, true);
        onFileCancelled(name);
    } else {
        _saveFileData(id, name, data, unsigned(dataLength), last, false);
        onFileProgress(name, extension, valueB, valueA);
    }
    // This comes after the chunk is handled, so the final chunk of a refused transfer is still
    // refused before its id becomes free for reuse. After a cancel the file is already gone and
    // _endTransfer() finds nothing to do.
    if (last || cancel) {
        _endTransfer(id, false);
        _forgetRefused(id);
    }
}

// This reads the worker's containers without a lock, so call it when no message is being
// processed, for instance after flush().
size_t DataChannelInterface::transferCount() const
{
    return m_files.size() + m_refused.size();
}

std::string DataChannelInterface::_uniqueFileName(const std::string& name, unsigned int id)
{
    // Only the first chunk looks for a free name. Later on, the transfer's own file would occupy
    // it, and each chunk would come out under a different name.
    if (m_files.count(id) || _isRefused(id))
        return name;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_receiveFolder;
    }
    return uniqueFileName(folder, name);
}

// Returns the open file after a successful write, else null. The unnamed flag is not used:
// _receiveFile() closes the file after the last chunk.
QFile* DataChannelInterface::_saveFileData(unsigned int id, const std::string& name, const unsigned char* data, unsigned int size, bool,
                                           bool cancel)
{
    int64_t maxTransfer;
    int64_t maxTotal;
    std::string folder;
    {
        // Limits and folder are copied together, and the lock is gone before disk work and the
        // error callback.
        std::lock_guard<std::mutex> lock(m_mutex);
        maxTransfer = m_maxTransferBytes;
        maxTotal = m_maxTotalBytes;
        folder = m_receiveFolder;
    }
    auto found = m_files.find(id);
    if (found == m_files.end()) {
        // A refused transfer stays refused until its end: a later chunk never starts a file of
        // its own with what is left.
        if (_isRefused(id)) {
            onFileError(0);
            return nullptr;
        }
        const std::string path = pathInFolder(folder, name);
        if (m_files.size() >= kMaxOpenTransfers) {
            LOG_WARN << "A transfer is refused: already" << int(m_files.size()) << "are open";
            return _refuse(id);
        }
        if (path.empty()) {
            LOG_WARN << "A transfer is refused: no place in the receive folder for its name";
            return _refuse(id);
        }
        qDebug().noquote() << "QFile* kvrtc::DataChannelInterface::_saveFileData(unsigned int, const std::string&, unsigned char*, "
                              "unsigned int, bool, bool)"
                           << QString::fromStdString(path);
        auto* file = new QFile(QString::fromStdString(path));
        // Created anew: a file that is there (or a link) is never written, nor removed later.
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            LOG_WARN << "A received file cannot be created:" << file->fileName() << file->errorString();
            delete file;
            return _refuse(id);
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        found = m_files.emplace(id, Transfer { file, 0 }).first;
    }
    Transfer& transfer = found->second;
    QFile* file = transfer.file;
    if (cancel) {
        _endTransfer(id, true);
        return nullptr;
    }
    // The check precedes the write, so a limit is never passed on disk, and reaching it exactly is
    // allowed: with a limit of 100 and 80 written, 20 more bytes fit and 21 remove the file.
    if (transfer.written + size > maxTransfer || m_totalWritten + size > maxTotal) {
        LOG_WARN << "A received file passes the limit of" << (transfer.written + size > maxTransfer ? maxTransfer : maxTotal)
                 << "bytes; it is removed:" << file->fileName();
        // This deletes the file and erases the map entry, so neither `transfer` nor `file` may be
        // used afterwards; the log line has to come first.
        _endTransfer(id, true);
        return _refuse(id);
    }
    // A short write counts as failure too. Its bytes were not yet added to the counters, so
    // _endTransfer() subtracts just what earlier chunks added.
    if (file->write(reinterpret_cast<const char*>(data), size) != qint64(size)) {
        LOG_WARN << "A received file cannot be written:" << file->fileName() << file->errorString();
        _endTransfer(id, true);
        return _refuse(id);
    }
    // Both counters grow together, which keeps the later subtraction exact. The total also
    // includes finished files that were kept.
    transfer.written += size;
    m_totalWritten += size;
    return file;
}

QFile* DataChannelInterface::_refuse(unsigned int id)
{
    if (!_isRefused(id)) {
        m_refused.push_back(id);
        // The oldest refused transfer is forgotten first: a peer that never ends its transfers
        // makes the receiver remember a bounded number of them.
        if (m_refused.size() > kMaxRefusedTransfers)
            m_refused.pop_front();
    }
    // The error is reported for every refused chunk, not just the first: _saveFileData() does the
    // same for ids already on the list.
    onFileError(0);
    return nullptr;
}

bool DataChannelInterface::_isRefused(unsigned int id) const
{
    return std::find(m_refused.begin(), m_refused.end(), id) != m_refused.end();
}

void DataChannelInterface::_forgetRefused(unsigned int id)
{
    m_refused.erase(std::remove(m_refused.begin(), m_refused.end(), id), m_refused.end());
}

// An unknown id is ignored, so ending a transfer twice does no harm.
void DataChannelInterface::_endTransfer(unsigned int id, bool removeFile)
{
    const auto found = m_files.find(id);
    if (found == m_files.end())
        return;
    QFile* file = found->second.file;
    file->close();
    if (removeFile) {
        // What is removed no longer counts against the total.
        file->remove();
        // With a total of 500 and 80 bytes in this file, 420 remain. The count is read from the
        // entry, so this must precede the erase.
        m_totalWritten -= found->second.written;
    }
    delete file;
    m_files.erase(found);
}

} // namespace kvrtc
