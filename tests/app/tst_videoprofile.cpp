/*
 * Checks how VideoProfile judges a graphics card and picks a surface format, mostly with made-up
 * Probe values, so that the machine's own card does not decide the result. A probe goes into
 * applyProbe, which accepts or refuses it, and the tests then read memory, error, format or canvas
 * support from the same object. The constructor's flag chooses between a format computed from the
 * probe and one taken from the settings file. That file and the TESSARY_ALLOW_SOFTWARE_GL variable
 * are shared between tests, so a test that depends on one sets it up first.
 */
#include "app/shell/VideoProfile.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>

namespace {

// Builds a probe without a GL context. The three memory readings come in the order NVIDIA query,
// ATI query, renderer query. The default screen falls in the lowest resolution class, so rows
// about memory or version need not give one.
VideoProfile::Probe probe(const QString& vendor, const QString& renderer, int major, int minor,
                          unsigned nvidia, unsigned ati, unsigned renderMemory, QSize screen = QSize(1920, 1080))
{
    VideoProfile::Probe p;
    p.vendorText = vendor;
    p.rendererText = renderer;
    p.versionText = QStringLiteral("%1.%2").arg(major).arg(minor);
    p.majorVersion = major;
    p.minorVersion = minor;
    p.nvidiaMemory = nvidia;
    p.atiMemory = ati;
    p.rendererMemory = renderMemory;
    p.screenSize = screen;
    p.extensions = QStringList { "GL_ARB_color_buffer_float", "GL_ARB_texture_float" };
    return p;
}

// The settings file VideoProfile reads and writes. Tests that look at its contents remove it
// first, or values left by an earlier row would pass for fresh ones.
QString configurationFile()
{
    return TestEnvironment::instance().dataFolder() + "/videosettings.ini";
}

// Sets the software renderer switch for one scope. The destructor puts back the value read at
// construction, also when a failed QCOMPARE leaves the test early.
class SoftwareGl
{
public:
    explicit SoftwareGl(bool allowed) : m_saved(qgetenv("TESSARY_ALLOW_SOFTWARE_GL"))
    {
        qputenv("TESSARY_ALLOW_SOFTWARE_GL", allowed ? "1" : "0");
    }
    ~SoftwareGl() { qputenv("TESSARY_ALLOW_SOFTWARE_GL", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

// Lets QTest keep a Probe in a data column and QFETCH take it out again. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(VideoProfile::Probe)

class TestVideoProfile : public QObject
{
    Q_OBJECT

private slots:
    void vendor_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<int>("id");
        QTest::newRow("nvidia") << "NVIDIA Corporation" << int(VideoProfile::Nvidia);
        QTest::newRow("nouveau") << "nouveau" << int(VideoProfile::Nvidia);
        QTest::newRow("intel") << "Intel" << int(VideoProfile::Intel);
        QTest::newRow("intel open source") << "Intel Open Source Technology Center" << int(VideoProfile::Intel);
        QTest::newRow("ati") << "ATI Technologies Inc." << int(VideoProfile::Ati);
        QTest::newRow("amd") << "AMD" << int(VideoProfile::Ati);
        QTest::newRow("amd long name") << "Advanced Micro Devices, Inc." << int(VideoProfile::Ati);
        // The letters "ati" occur in "Corporation" and "nations", so a plain substring search
        // would take this for an ATI card. "NVIDIA Corporation" contains them too.
        QTest::newRow("ati inside a word") << "Corporation for nations" << int(VideoProfile::UnknownVendor);
        QTest::newRow("mesa") << "Mesa/X.org" << int(VideoProfile::UnknownVendor);
        QTest::newRow("empty") << "" << int(VideoProfile::UnknownVendor);
    }
    void vendor()
    {
        QFETCH(QString, vendor);
        QFETCH(int, id);
        QCOMPARE(VideoProfile::_vendorId(vendor), id);
    }

    // One axis over the 4K limit is enough to be beyond it: 3841 wide or 2161 high. For the lowest
    // class one axis within its limit is enough: 2048x1536 passes by its width, 2560x1152 by its
    // height, and 2560x1440 exceeds both and moves up.
    void resolutionState_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("state");
        QTest::newRow("4k") << QSize(3840, 2160) << int(VideoProfile::UltraHd);
        QTest::newRow("wider than 4k") << QSize(3841, 2160) << int(VideoProfile::BeyondUltraHd);
        QTest::newRow("taller than 4k") << QSize(3840, 2161) << int(VideoProfile::BeyondUltraHd);
        QTest::newRow("2048 wide") << QSize(2048, 1536) << int(VideoProfile::UpToQwxga);
        QTest::newRow("full hd") << QSize(1920, 1080) << int(VideoProfile::UpToQwxga);
        QTest::newRow("1152 high") << QSize(2560, 1152) << int(VideoProfile::UpToQwxga);
        QTest::newRow("qhd") << QSize(2560, 1440) << int(VideoProfile::UltraHd);
    }
    void resolutionState()
    {
        QFETCH(QSize, screen);
        QFETCH(int, state);
        QCOMPARE(int(VideoProfile::_canvasResolutionState(screen)), state);
    }

    // The code of accepted rows and the sample count of refused rows are fillers that decision()
    // does not compare. The memory is compared in both cases.
    void decision_data()
    {
        QTest::addColumn<VideoProfile::Probe>("input");
        QTest::addColumn<bool>("softwareAllowed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("code");
        // QTest wants the streamed value to have the column's exact type, hence the u suffix on
        // the memory figures.
        QTest::addColumn<unsigned>("memory");
        QTest::addColumn<int>("videoSamples");

        QTest::newRow("nvidia") << probe("NVIDIA Corporation", "GeForce", 4, 6, 4096, 0, 0) << false << true << 0 << 4096u << 4;
        QTest::newRow("nvidia falls back to renderer memory") << probe("NVIDIA Corporation", "GeForce", 4, 6, 0, 0, 2048) << false << true << 0 << 2048u << 4;
        QTest::newRow("memory 512 passes") << probe("Intel", "Mesa Intel(R) UHD", 4, 6, 0, 0, 512) << false << true << 0 << 512u << 4;
        // One below the minimum of 512. Code 0 is a real refusal here, not "no error", so
        // acceptance has to be read from applyProbe's result.
        QTest::newRow("memory 511 refused") << probe("Intel", "Mesa Intel(R) UHD", 4, 6, 0, 0, 511) << false << false << 0 << 511u << 4;
        QTest::newRow("ati query") << probe("ATI Technologies Inc.", "Radeon", 4, 5, 0, 1536, 0) << false << true << 0 << 1536u << 4;
        QTest::newRow("amd falls back") << probe("AMD", "Radeon", 4, 5, 0, 0, 8192) << false << true << 0 << 8192u << 4;
        QTest::newRow("opengl 3.3 passes") << probe("Intel", "HD", 3, 3, 0, 0, 1024) << false << true << 0 << 1024u << 4;
        QTest::newRow("opengl 3.2 refused") << probe("Intel", "HD", 3, 2, 0, 0, 1024) << false << false << 2 << 1024u << 4;
        QTest::newRow("opengl 2.1 refused") << probe("Intel", "HD", 2, 1, 0, 0, 1024) << false << false << 2 << 1024u << 4;
        // The renderer reports 4096, but for an unknown vendor that figure is not taken: the
        // memory stays 0 and the row ends with the same code as too little memory.
        QTest::newRow("unknown vendor") << probe("Matrox", "G200", 4, 5, 0, 0, 4096) << false << false << 0 << 0u << 4;
        // Version 1.1 is below 3.3 as well, yet the code is 5 and not 2: the generic driver
        // refusal takes precedence.
        QTest::newRow("generic driver") << probe("Microsoft Corporation", "GDI Generic", 1, 1, 0, 0, 0) << false << false << 5 << 0u << 0;
        QTest::newRow("llvmpipe refused") << probe("Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)", 4, 5, 0, 0, 24000) << false << false << 5 << 0u << 0;
        QTest::newRow("llvmpipe allowed") << probe("Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)", 4, 5, 0, 0, 24000) << true << true << 0 << 24000u << 0;
        // The 512 minimum does not hold for an allowed software renderer: 0 passes.
        QTest::newRow("softpipe allowed") << probe("Mesa/X.org", "softpipe", 3, 3, 0, 0, 0) << true << true << 0 << 0u << 0;
        QTest::newRow("allowance is for software only") << probe("Matrox", "G200", 4, 5, 0, 0, 4096) << true << false << 0 << 0u << 4;
    }
    void decision()
    {
        QFETCH(VideoProfile::Probe, input);
        QFETCH(bool, softwareAllowed);
        QFETCH(bool, accepted);
        QFETCH(int, code);
        QFETCH(unsigned, memory);
        QFETCH(int, videoSamples);
        SoftwareGl software(softwareAllowed);
        VideoProfile profile(false);
        QCOMPARE(profile.applyProbe(input), accepted);
        QCOMPARE(profile.memory(), memory);
        if (accepted)
            QCOMPARE(profile.videoSamples(), videoSamples);
        if (!accepted) {
            QCOMPARE(int(profile.errorCode()), code);
            QVERIFY(!profile.errorText().isEmpty());
        }
    }

    // One profile is refused three times for different reasons, and each refusal has to replace
    // the text of the one before. The texts are compared whole, so a change of wording in
    // VideoProfile has to be made here too.
    void refusalTexts()
    {
        VideoProfile profile(false);
        QVERIFY(!profile.applyProbe(probe("Intel", "HD", 4, 6, 0, 0, 100)));
        QCOMPARE(profile.errorText(), QString("Insufficient gpu memory. The minium required is 512MBytes."));
        QVERIFY(!profile.applyProbe(probe("Intel", "HD", 3, 1, 0, 0, 1024)));
        QCOMPARE(profile.errorText(), QString("This gpu ( opengl 3.1)does not support openGL version greater or equals than 3.3"));
        QVERIFY(!profile.applyProfile(nullptr));
        QCOMPARE(profile.errorText(), QString("QGuiApplication is not set."));
    }

    // 1024 MB at 4K gives 2 samples and 128 bits a channel, while 1023 MB drops to 8 bits even at
    // full HD. OpenGL 3.3 keeps the 128 bits but gets no core profile.
    void computedFormatIsRecorded_data()
    {
        QTest::addColumn<VideoProfile::Probe>("input");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("color");
        QTest::addColumn<bool>("core");
        QTest::newRow("4k, float buffers") << probe("NVIDIA Corporation", "GeForce", 4, 6, 1024, 0, 0, QSize(3840, 2160)) << 2 << 128 << true;
        QTest::newRow("full hd, small memory") << probe("NVIDIA Corporation", "GeForce", 4, 6, 1023, 0, 0) << 0 << 8 << true;
        QTest::newRow("opengl 3") << probe("Intel", "HD", 3, 3, 0, 0, 2048) << 0 << 128 << false;
    }
    void computedFormatIsRecorded()
    {
        QFETCH(VideoProfile::Probe, input);
        QFETCH(int, samples);
        QFETCH(int, color);
        QFETCH(bool, core);
        QFile::remove(configurationFile());
        VideoProfile profile(false);
        QVERIFY(profile.applyProbe(input));
        const QSurfaceFormat format = profile.format();
        QCOMPARE(format.samples(), samples);
        QCOMPARE(format.redBufferSize(), color);
        QCOMPARE(format.alphaBufferSize(), color);
        QCOMPARE(format.depthBufferSize(), 8);
        QCOMPARE(format.stencilBufferSize(), 16);
        QCOMPARE(format.swapBehavior(), QSurfaceFormat::SingleBuffer);
        QCOMPARE(format.profile() == QSurfaceFormat::CoreProfile, core);

        QSettings file(configurationFile(), QSettings::IniFormat);
        QCOMPARE(file.value("opengl/samples").toInt(), samples);
        QCOMPARE(file.value("opengl/colorbuffer").toInt(), color);
        QCOMPARE(file.value("opengl/coreprofile").toBool(), core);
        QCOMPARE(file.value("opengl/majorversion").toInt(), input.majorVersion);
        QCOMPARE(file.value("opengl/stencilbuffer").toInt(), 16);
        QCOMPARE(file.value("coreapp/desktopgl").toBool(), true);
    }

    // With the flag true the probe must still pass, but the format comes from defaults: this 4.6
    // probe gets the compatibility profile, where the computed 4.6 rows get core.
    void customFormatFromEmptyFile()
    {
        QFile::remove(configurationFile());
        VideoProfile profile(true);
        QVERIFY(profile.applyProbe(probe("Intel", "HD", 4, 6, 0, 0, 2048)));
        const QSurfaceFormat format = profile.format();
        QCOMPARE(format.redBufferSize(), 8);
        QCOMPARE(format.depthBufferSize(), 8);
        QCOMPARE(format.stencilBufferSize(), 16);
        QCOMPARE(format.samples(), 2);
        QCOMPARE(format.swapBehavior(), QSurfaceFormat::SingleBuffer);
        QCOMPARE(format.swapInterval(), 0);
        QCOMPARE(format.profile(), QSurfaceFormat::CompatibilityProfile);
        QSettings file(configurationFile(), QSettings::IniFormat);
        for (const char* key : { "opengl/alphacolorbuffer", "opengl/colorbuffer", "opengl/depthbuffer", "opengl/stencilbuffer",
                                 "opengl/samples", "opengl/swapinterval", "opengl/swapbehavior", "opengl/coreprofile",
                                 "coreapp/desktopgl", "coreapp/highdpiscaling", "coreapp/compressHighFrequencyEvents" })
            QVERIFY2(file.contains(key), key);
        QVERIFY(!file.contains("opengl/majorversion"));
    }

    // The attribute belongs to the application and survives from row to row. "false" runs after
    // "1" has left it on, so the profile has to clear it and not just leave it alone.
    void customBooleansAcceptTextForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("0") << "0" << false;
    }
    void customBooleansAcceptTextForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, value);
        QFile::remove(configurationFile());
        {
            // The inner scope matters: the destructor of QSettings writes the value out, so the
            // file is complete before the profile reads it.
            QSettings file(configurationFile(), QSettings::IniFormat);
            file.setValue("coreapp/compressHighFrequencyEvents", stored);
        }
        VideoProfile profile(true);
        QCOMPARE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents), value);
    }

    // The states in the row names follow the screen: 2 for full HD, 1 for 4K, 0 beyond. State 2
    // passes with 512 MB, state 1 needs 1024 and is refused on processor model 76, and state 0 is
    // refused even with 4096.
    void canvasContext_data()
    {
        QTest::addColumn<VideoProfile::Probe>("input");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("expected");
        QTest::newRow("state 2") << probe("Intel", "HD", 4, 6, 0, 0, 512) << 0 << true;
        QTest::newRow("state 1 with 1024") << probe("Intel", "HD", 4, 6, 0, 0, 1024, QSize(3840, 2160)) << 0 << true;
        QTest::newRow("state 1 with 1023") << probe("Intel", "HD", 4, 6, 0, 0, 1023, QSize(3840, 2160)) << 0 << false;
        QTest::newRow("state 1 on model 76") << probe("Intel", "HD", 4, 6, 0, 0, 4096, QSize(3840, 2160)) << 76 << false;
        QTest::newRow("state 0") << probe("Intel", "HD", 4, 6, 0, 0, 4096, QSize(7680, 4320)) << 0 << false;
    }
    void canvasContext()
    {
        QFETCH(VideoProfile::Probe, input);
        QFETCH(int, model);
        QFETCH(bool, expected);
        input.processor.model = model;
        VideoProfile profile(false);
        // 1023 MB still passes the general minimum of 512, so a false result below comes from the
        // canvas rule and not from a refused card.
        QVERIFY(profile.applyProbe(input));
        QCOMPARE(profile.canUseCanvasContext(), expected);
    }

    // The two processor entries differ in family and model, and the first has to win: 6 and 76,
    // not 9 and 1.
    void processorFromCpuinfo()
    {
        const QByteArray cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 76\n"
                                   "stepping\t: 3\nflags\t\t: fpu tsc cx8 mmx sse sse2 pni cx16 nx xsave hypervisor\n\n"
                                   "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 9\nmodel\t\t: 1\n\n";
        const ProcessorInfo info = ProcessorInfo::parse(cpuinfo, "x86_64");
        QCOMPARE(info.oemId, QString("GenuineIntel"));
        QCOMPARE(info.family, 6);
        QCOMPARE(info.model, 76);
        QCOMPARE(info.stepping, 3);
        QCOMPARE(info.numberOfProcessors, 2);
        // One bit for each processor: two of them give binary 11, which is 3.
        QCOMPARE(info.activeProcessorMask, quint64(3));
        // The model sits above the low byte, which holds the stepping: 76 * 256 + 3 = 19459.
        QCOMPARE(info.processorRevision, (76 << 8) | 3);
        // The flags line has 11 words but the list 24 entries, an ARM one among them: it also
        // carries features this processor lacks, each with its bool.
        QCOMPARE(info.features.size(), 24);
        QCOMPARE(QByteArray(info.features.first().first), QByteArray("PF_ARM_64BIT_LOADSTORE_ATOMIC"));
        QCOMPARE(QByteArray(info.features.last().first), QByteArray("PF_XSAVE_ENABLED"));
        auto has = [&info](const char* name) {
            for (const auto& feature : info.features) {
                if (qstrcmp(feature.first, name) == 0)
                    return feature.second;
            }
            return false;
        };
        QVERIFY(has("PF_SSE3_INSTRUCTIONS_AVAILABLE"));
        QVERIFY(has("PF_COMPARE_EXCHANGE128"));
        QVERIFY(has("PF_XSAVE_ENABLED"));
        QVERIFY(has("PF_VIRT_FIRMWARE_ENABLED"));
        QVERIFY(!has("PF_3DNOW_INSTRUCTIONS_AVAILABLE"));
        QVERIFY(!has("PF_PAE_ENABLED"));
    }

    // The real probe on this display (Mesa's software renderer on the test machines).
    void probeOfThisDisplay()
    {
        {
            SoftwareGl software(true);
            VideoProfile profile(false);
            QVERIFY2(profile.applyProfile(qGuiApp), qPrintable(profile.errorText()));
        }
        VideoProfile profile(false);
        // Set after the profile is built, so the refusal expected below relies on the variable
        // being read in applyProfile and not in the constructor.
        SoftwareGl software(false);
        if (profile.applyProfile(qGuiApp))
            QSKIP("This display has a hardware renderer");
        QCOMPARE(profile.errorCode(), VideoProfile::GenericDriver);
    }
};

// A QGuiApplication is needed because probeOfThisDisplay hands qGuiApp to applyProfile, which
// refuses a null one.
TESSARY_TEST_MAIN(TestVideoProfile, QGuiApplication)
#include "tst_videoprofile.moc"
