#pragma once

#include "webrtc-sdk/src/datachannel.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class QFile;

namespace kvrtc {

class WorkerExecutor;

// The receiver of a peer's data channel: messages in the layer's file format are written into
// files of the receive folder, every other message goes to onMessage. An application derives
// from it for plain messages and the progress, cancellation and failure of transfers; a derived
// class calls stopReceiving() first in its destructor, so that no message reaches it half gone.
//
// A file message (integers little-endian): type 1 (int32), transfer id (uint32), valueA and
// valueB (int32, passed on), data length, name length, extension length (uint32 each), last and
// cancel (one byte each), then the name, the extension (without its dot) and the data. A message
// shorter than its header and declared lengths is dropped whole.
//
// What comes from the other side is held to limits: a file is stored only under a sanitised
// base name (receivedfilename.h) inside the folder and never over a file that is there (it is
// created anew, and a race loses to the existing file, which stays as it is); a transfer ends,
// its partial file removed, once it passes the limit per transfer or the receiver's total; at
// most kMaxOpenTransfers transfers are open at once. A refused transfer keeps no file and no
// place among the open ones: only its id is remembered, so that its later chunks are refused too,
// and of those only the newest kMaxRefusedTransfers.
//
// Messages are handled one at a time, in arrival order, on the receiver's own executor.
class DataChannelInterface
{
public:
    static constexpr int64_t kMaxTransferBytes = 256LL * 1024 * 1024;
    static constexpr int64_t kMaxTotalBytes = 1024LL * 1024 * 1024;
    static constexpr size_t kMaxOpenTransfers = 8;
    static constexpr size_t kMaxRefusedTransfers = 64;

    DataChannelInterface();
    virtual ~DataChannelInterface();
    DataChannelInterface(const DataChannelInterface&) = delete;
    DataChannelInterface& operator=(const DataChannelInterface&) = delete;

    // Drops the messages still waiting, then reads this channel (null: none).
    void setDataChannel(const std::shared_ptr<DataChannel>& channel);
    void setReceiveFolder(const std::string& folder);
    // Lower limits than the defaults (for a small device, or a test).
    void setLimits(int64_t perTransfer, int64_t total);
    // No channel, or it is closing or closed.
    bool isClosed() const;
    // A closed channel's waiting messages are dropped.
    void onStateChange();
    void postMessage(const DataBuffer& buffer);
    // Waits until every message posted before has been handled.
    void flush();
    // Drops what waits and ends the executor; removes the files of unfinished transfers.
    void stopReceiving();
    // The transfers it keeps track of: the open ones and the refused ones remembered (on the
    // receiver's executor, or once it has stopped; for tests).
    size_t transferCount() const;

protected:
    virtual void onMessage(const unsigned char* data, const size_t& size);
    virtual void onFileProgress(const std::string& name, const std::string& extension, const int& valueB, const int& valueA);
    virtual void onFileCancelled(const std::string& name);
    // The transfer's file could not be opened, is not open, or passed a limit (always 0).
    virtual void onFileError(int code);

private:
    // An open transfer: the file it created (open, owned) and the bytes written into it.
    struct Transfer
    {
        QFile* file = nullptr;
        int64_t written = 0;
    };

    void _dispatch(const DataBuffer& buffer);
    void _receiveFile(const DataBuffer& buffer);
    QFile* _saveFileData(unsigned int id, const std::string& name, const unsigned char* data, unsigned int size, bool last, bool cancel);
    std::string _uniqueFileName(const std::string& name, unsigned int id);
    // Remembers the transfer as refused and tells onFileError; null.
    QFile* _refuse(unsigned int id);
    bool _isRefused(unsigned int id) const;
    void _forgetRefused(unsigned int id);
    // Closes the transfer's file, removes it from the disk when asked, and forgets the transfer.
    void _endTransfer(unsigned int id, bool removeFile);

    mutable std::mutex m_mutex;
    std::shared_ptr<DataChannel> m_channel;
    WorkerExecutor* m_executor;
    std::string m_receiveFolder;
    std::unordered_map<unsigned int, Transfer> m_files;
    std::deque<unsigned int> m_refused;
    int64_t m_maxTransferBytes = kMaxTransferBytes;
    int64_t m_maxTotalBytes = kMaxTotalBytes;
    int64_t m_totalWritten = 0;
};

} // namespace kvrtc
