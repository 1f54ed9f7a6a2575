/*
 * Checks the small routines under the pipelines: turning a frame rate into a fraction, moving and
 * growing bitstreams, and finding or waiting for an unlocked surface. Bitstreams are filled with
 * counting bytes, so a check can tell whether data was kept, moved or overwritten. The wait runs
 * on a fake clock that adds up the time slept, so it costs no real time.
 */
#include "hwcodec/src/sample_utils.h"
#include "tests/hwcodec/HwCodecTestSupport.h"

#include <QTest>

#include <cstring>

using namespace hwcodec;

// The bitstream, frame-rate and free-surface routines.
class TestHwCodecUtils : public QObject
{
    Q_OBJECT

private:
    // A bitstream of maxLength bytes holding length bytes (1, 2, 3 ...) at offset.
    static mfxBitstream bitstream(mfxU32 maxLength, mfxU32 offset, mfxU32 length)
    {
        // The struct is returned by value with its Data pointer, so the caller has to release it
        // with FreeBitstream. The bytes wrap after 255, which is why long streams are checked near
        // their start.
        mfxBitstream stream{};
        InitBitstream(&stream, maxLength);
        stream.DataOffset = offset;
        stream.DataLength = length;
        for (mfxU32 i = 0; i < length; ++i)
            stream.Data[offset + i] = mfxU8(i + 1);
        return stream;
    }

private slots:
    void frameRateToRatio_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<uint>("numerator");
        QTest::addColumn<uint>("denominator");
        QTest::newRow("25") << 25.0 << 25u << 1u;
        // 30000 / 1001 is 29.97003, not exactly 29.97, so the NTSC rates have to be matched by
        // closeness and not by equality.
        QTest::newRow("29.97") << 29.97 << 30000u << 1001u;
        QTest::newRow("23.976") << 23.976 << 24000u << 1001u;
        QTest::newRow("59.94") << 59.94 << 60000u << 1001u;
        // A rate that is neither whole nor an NTSC one is scaled by 10000 and not reduced.
        QTest::newRow("12.5") << 12.5 << 125000u << 10000u;
        QTest::newRow("15") << 15.0 << 15u << 1u;
    }
    void frameRateToRatio()
    {
        QFETCH(double, rate);
        QFETCH(uint, numerator);
        QFETCH(uint, denominator);
        mfxU32 gotNumerator = 0;
        mfxU32 gotDenominator = 0;
        QCOMPARE(FrameRateToRatio(rate, &gotNumerator, &gotDenominator), MFX_ERR_NONE);
        QCOMPARE(uint(gotNumerator), numerator);
        QCOMPARE(uint(gotDenominator), denominator);
        QCOMPARE(FrameRateToRatio(rate, nullptr, &gotDenominator), MFX_ERR_NULL_PTR);
    }

    // In the first row the data ends at 650 + 300 = 950, which leaves 50 bytes behind it, too few
    // for 100. Shifted to the start it leaves 700, so the offset becomes 0. In the second row
    // there is room already and the offset stays at 10.
    void moveBitstreamData_data()
    {
        QTest::addColumn<uint>("targetOffset");
        QTest::addColumn<uint>("targetLength");
        QTest::addColumn<uint>("sourceLength");
        QTest::addColumn<int>("status");
        QTest::addColumn<uint>("offsetAfter");
        QTest::addColumn<uint>("lengthAfter");
        // 100 bytes into a target of 1000.
        QTest::newRow("room only after moving to the start") << 650u << 300u << 200u << int(MFX_ERR_NONE) << 0u << 400u;
        QTest::newRow("room behind the data") << 10u << 300u << 200u << int(MFX_ERR_NONE) << 10u << 400u;
        QTest::newRow("target full") << 0u << 950u << 200u << int(MFX_ERR_NOT_ENOUGH_BUFFER) << 0u << 950u;
        // Both the source and the target fall short here; the short source decides the status.
        QTest::newRow("source short, target full") << 0u << 950u << 50u << int(MFX_ERR_MORE_DATA) << 0u << 950u;
    }
    void moveBitstreamData()
    {
        QFETCH(uint, targetOffset);
        QFETCH(uint, targetLength);
        QFETCH(uint, sourceLength);
        QFETCH(int, status);
        QFETCH(uint, offsetAfter);
        QFETCH(uint, lengthAfter);
        mfxBitstream target = bitstream(1000, targetOffset, targetLength);
        mfxBitstream source = bitstream(1000, 0, sourceLength);
        QCOMPARE(int(MoveBitstreamData(&target, &source, 100)), status);
        QCOMPARE(uint(target.DataOffset), offsetAfter);
        QCOMPARE(uint(target.DataLength), lengthAfter);
        if (target.DataLength == targetLength + 100) {
            // The old bytes first, then the source's first 100, and the source moved on.
            QCOMPARE(int(target.Data[target.DataOffset]), 1);
            QCOMPARE(int(target.Data[target.DataOffset + targetLength]), 1);
            QCOMPARE(int(target.Data[target.DataOffset + targetLength + 99]), 100);
            QCOMPARE(uint(source.DataOffset), 100u);
            QCOMPARE(uint(source.DataLength), sourceLength - 100);
        } else {
            // A refused move must leave the source as it was, or its bytes would be lost to a
            // later attempt.
            QCOMPARE(uint(source.DataLength), sourceLength);
        }
        FreeBitstream(&target);
        FreeBitstream(&source);
    }

    void growAndInitBitstream()
    {
        mfxBitstream stream = bitstream(100, 5, 10);
        // Growing to the present size counts as no growth and is refused.
        QCOMPARE(GrowBitstream(&stream, 100), MFX_ERR_UNSUPPORTED);
        QCOMPARE(uint(stream.MaxLength), 100u);
        QCOMPARE(GrowBitstream(&stream, 200), MFX_ERR_NONE);
        QCOMPARE(uint(stream.MaxLength), 200u);
        // Growing also moves the 10 bytes from offset 5 to the start of the new storage.
        QCOMPARE(uint(stream.DataOffset), 0u);
        QCOMPARE(uint(stream.DataLength), 10u);
        QCOMPARE(int(stream.Data[0]), 1);
        QCOMPARE(int(stream.Data[9]), 10);

        mfxU8* kept = stream.Data;
        QCOMPARE(InitBitstream(&stream, 0), MFX_ERR_NOT_INITIALIZED);
        // A refused size must not touch the storage already held, which is still freed below.
        QCOMPARE(stream.Data, kept);
        QCOMPARE(InitBitstream(nullptr, 10), MFX_ERR_NULL_PTR);
        QCOMPARE(GrowBitstream(nullptr, 10), MFX_ERR_NULL_PTR);
        QCOMPARE(MoveBitstreamData(nullptr, &stream, 1), MFX_ERR_NULL_PTR);
        FreeBitstream(&stream);
    }

    void findFreeSurface_data()
    {
        QTest::addColumn<QVector<int>>("locks");
        QTest::addColumn<int>("index");
        QTest::newRow("second of three") << QVector<int>{ 1, 0, 0 } << 1;
        QTest::newRow("first") << QVector<int>{ 0, 1 } << 0;
        QTest::newRow("all locked") << QVector<int>{ 2, 1, 1 } << int(kNoFreeSurface);
        QTest::newRow("empty array") << QVector<int>{} << int(kNoFreeSurface);
    }
    void findFreeSurface()
    {
        QFETCH(QVector<int>, locks);
        QFETCH(int, index);
        // The extra element keeps data() non-null for the empty row. It is also unlocked, so a
        // search that runs past the given count would return it and fail the rows that expect no
        // free surface.
        std::vector<mfxFrameSurface1> surfaces(size_t(locks.size()) + 1);
        for (int i = 0; i < locks.size(); ++i)
            surfaces[size_t(i)].Data.Locked = mfxU16(locks[i]);
        QCOMPARE(int(FindFreeSurface(surfaces.data(), mfxU16(locks.size()))), index);
        QCOMPARE(int(FindFreeSurface(nullptr, 3)), int(kNoFreeSurface));
    }

    // A wait for a free surface ends after the time it is given, not after 25 minutes.
    void waitForFreeSurfaceIsBounded()
    {
        hwtest::FakeClock clock;
        std::vector<mfxFrameSurface1> surfaces(2);
        surfaces[0].Data.Locked = 1;
        surfaces[1].Data.Locked = 1;
        QCOMPARE(int(WaitForFreeSurface(surfaces.data(), 2, 66, clock)), int(kNoFreeSurface));
        // The wait has to last its full 66 and may overshoot by up to 10.
        QVERIFY2(clock.slept() >= 66 && clock.slept() <= 76, qPrintable(QString::number(clock.slept())));

        // Returns at once when a frame is free.
        hwtest::FakeClock second;
        surfaces[1].Data.Locked = 0;
        QCOMPARE(int(WaitForFreeSurface(surfaces.data(), 2, 66, second)), 1);
        // No sleep at all means the surfaces are looked at before the first wait.
        QCOMPARE(second.slept(), 0);
    }
};

QTEST_APPLESS_MAIN(TestHwCodecUtils)
#include "tst_hwcodecutils.moc"
