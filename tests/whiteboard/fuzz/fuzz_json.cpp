// JSON as the cloud service or another hub may send it, read by the program's readers with leak
// detection on: a board item's shape JSON, the service's records (workspaces, workspace lists,
// boards with their items' shape JSON, items, item creations) and the live drawing commands. Reading must never crash, hang,
// leak or allocate without bound, and what a shape model or the command reader accepted must be
// written so that it reads back to the same bytes.
#include "network/rest/records/BoardItem.h"
#include "network/rest/records/BoardItemCreationResponse.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "tests/whiteboard/ShapeTestSupport.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/shapes/ShapeJsonReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Refusals are logged; thousands of them per second would drown the fuzzer's own report.
void dropMessages(QtMsgType, const QMessageLogContext&, const QString&)
{
}

[[noreturn]] void fail(const char* what, const QByteArray& first, const QByteArray& second)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.constData(), second.constData());
    std::abort();
}

void readShape(const QByteArray& input)
{
    const std::unique_ptr<ShapeModel> model = ShapeJsonReader::readModel(input);
    if (!model)
        return;
    model->emitAllChanged();

    const QByteArray written = shapeJsonText(*model, QJsonDocument::Compact);
    const std::unique_ptr<ShapeModel> again = ShapeJsonReader::readModel(written);
    if (!again)
        fail("an accepted shape was written in a form that is refused", input, written);
    const QByteArray rewritten = shapeJsonText(*again, QJsonDocument::Compact);
    if (rewritten != written)
        fail("an accepted shape does not read back to the same bytes", written, rewritten);
}

void readRecords(const QByteArray& input)
{
    Plovant::HubWorkspaceInfo::parseFromJson(input);
    Plovant::HubWorkspaceInfo::parseListFromJson(input);
    Plovant::BoardItem::parseFromJson(input);
    Plovant::BoardItemCreationResponse::parseFromJson(input);
    if (const auto board = Plovant::HubBoardInfo::parseFromJson(input)) {
        // A board's items carry shape JSON as text.
        for (const Plovant::BoardItem& item : board->items())
            ShapeJsonReader::readModel(item.content());
    }
    // The hub objects of a workspace go with the record's last copy, later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void readCommand(const QByteArray& input)
{
    RealTimeCommand command;
    if (RealTimeCodec::decode(input, &command) != RealTimeCodec::Result::Decoded)
        return;
    const QByteArray written = RealTimeCodec::encode(command);
    RealTimeCommand again;
    if (written.isEmpty() || RealTimeCodec::decode(written, &again) != RealTimeCodec::Result::Decoded)
        fail("an accepted command was written in a form that is refused", input, written);
    if (again != command || RealTimeCodec::encode(again) != written)
        fail("an accepted command does not read back to the same command", written, RealTimeCodec::encode(again));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(dropMessages);
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(std::numeric_limits<int>::max()))
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    readShape(input);
    readRecords(input);
    readCommand(input);
    return 0;
}
