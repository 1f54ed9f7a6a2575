// Shape JSON as another hub or the cloud service may send it: reading must never crash, hang,
// leak or allocate without bound, and what a model accepted must be written so that it reads
// back to the same bytes.
#include "tests/whiteboard/ShapeTestSupport.h"

#include <QByteArray>
#include <QtGlobal>

#include <sanitizer/lsan_interface.h>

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

// Qt 5.15's JSON text parser loses a container when a key repeats after an object or array
// value ({"a":{},"a":1}). The text parse is Qt's; the reader under test starts after it, so
// what the parse allocates is kept out of the leak check.
QJsonObject parse(const QByteArray& text, bool* isObject)
{
    __lsan_disable();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    __lsan_enable();
    *isObject = document.isObject();
    return document.object();
}

[[noreturn]] void fail(const char* what, const QByteArray& first, const QByteArray& second)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.constData(), second.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(std::numeric_limits<int>::max()))
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    bool isObject = false;
    const QJsonObject json = parse(input, &isObject);
    if (!isObject)
        return 0;
    const std::unique_ptr<ShapeModel> model = readShapeJson(json);
    if (!model)
        return 0;
    model->emitAllChanged();

    const QByteArray written = shapeJsonText(*model, QJsonDocument::Compact);
    const QJsonObject writtenJson = parse(written, &isObject);
    const std::unique_ptr<ShapeModel> again = isObject ? readShapeJson(writtenJson) : nullptr;
    if (!again)
        fail("an accepted shape was written in a form that is refused", input, written);
    const QByteArray rewritten = shapeJsonText(*again, QJsonDocument::Compact);
    if (rewritten != written)
        fail("an accepted shape does not read back to the same bytes", written, rewritten);
    return 0;
}
