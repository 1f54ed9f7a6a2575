#include "app/shell/Startup.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTest>

namespace {

// The GStreamer plugins of the video sinks Qt Multimedia's overlay may try on X11 (those with the
// video overlay interface); each probes its device as it is tried.
const char* const kVideoSinkPlugins[] = { "libgstkms.so", "libgstwayland.so", "libgstximagesink.so",
                                          "libgstxvimagesink.so" };

// The video sink plugins this process has loaded.
QStringList loadedVideoSinkPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no /proc/self/maps)") };
    const QByteArray text = maps.readAll();
    QStringList loaded;
    for (const char* plugin : kVideoSinkPlugins) {
        if (text.contains(QByteArray("/") + plugin))
            loaded.append(QLatin1String(plugin));
    }
    return loaded;
}

} // namespace

// The ringtone's player, made as the program makes it (QML's Audio is a QMediaPlayer), on X11.
class TestRingtonePlayer : public QObject
{
    Q_OBJECT

private slots:
    // With the sinks start-up names, making the player tries none of the system's video sinks,
    // whose probing (kmssink and waylandsink opening their devices) held the GUI thread for
    // seconds at the first ring.
    void triesNoVideoSink()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Qt Multimedia looks for an overlay sink only on X11");
        Startup::chooseMediaVideoSinks();
        QMediaPlayer player;
        // The player's GStreamer service and its controls are made with it.
        QVERIFY(player.isAvailable());
        QCOMPARE(loadedVideoSinkPlugins(), QStringList());
    }
};

TESSARY_TEST_MAIN(TestRingtonePlayer, QGuiApplication)

#include "tst_ringtoneplayer.moc"
