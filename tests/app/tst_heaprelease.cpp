#include "app/HeapRelease.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// The resident set of this process in bytes, from /proc.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TestHeapRelease : public QObject
{
    Q_OBJECT

private slots:
    // Memory freed in the middle of the heap stays with the process until it is released: the
    // release gives it back, off the calling thread, and says when it is done.
    void freedMemoryGoesBackToTheSystem()
    {
#if !defined(__GLIBC__)
        QSKIP("No C library call to release free heap memory here");
#endif
        QTRY_VERIFY(!HeapRelease::isPending());
        // Blocks below the size the allocator maps on their own, written so that they are
        // resident; the last one stays, so the freed ones are not at the top of the heap, which
        // the allocator would give back by itself.
        const std::size_t blockSize = 8 * 1024;
        const int blocks = 8 * 1024;
        std::vector<char*> held;
        held.reserve(blocks);
        for (int i = 0; i < blocks; ++i) {
            held.push_back(static_cast<char*>(std::malloc(blockSize)));
            std::memset(held.back(), i & 0xff, blockSize);
        }
        for (int i = 0; i < blocks - 1; ++i)
            std::free(held[std::size_t(i)]);
        const qint64 before = residentBytes();
        QVERIFY(before > 0);

        HeapRelease::releaseFreeMemory();
        QTRY_VERIFY(!HeapRelease::isPending());
        const qint64 released = before - residentBytes();
        QVERIFY2(released >= qint64(blockSize) * blocks / 2,
                 qPrintable(QStringLiteral("%1 bytes released of %2 freed").arg(released).arg(qint64(blockSize) * (blocks - 1))));
        std::free(held.back());
    }
};

TESSARY_TEST_MAIN(TestHeapRelease, QCoreApplication)
#include "tst_heaprelease.moc"
