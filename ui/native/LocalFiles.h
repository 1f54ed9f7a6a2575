#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QJSEngine;
class QQmlEngine;

// The local files as the file chooser sees them (QML singleton LocalFiles of "Hub" 1.0): the
// user's standard folders, found as the platform names them (XDG user folders here) and made
// when missing, so that a chooser rooted in one never opens on nothing; and whether a file is
// there, whatever the chooser's filters show, so that nothing is replaced without asking.
class LocalFiles : public QObject
{
    Q_OBJECT

public:
    // The chooser's standard folders, in the order it lists them.
    enum Folder { Desktop, Documents, Home, Downloads, Pictures, Music, Movies };
    Q_ENUM(Folder)

    using QObject::QObject;

    static void registerQmlType();
    // Once, before any thread starts: the local time zone is taken from the system's zone file
    // once per run (TZ names that file when the environment names no zone), instead of the C
    // library looking at the file again for every local date, six times for each entry of a
    // folder listing. A zone changed on the system while the program runs applies at its next start.
    static void readTimeZoneOnce();

    // The folder's file URL, made (with its parents) when missing; the home folder when the
    // platform names none. A folder that cannot be made is still named, with a log line.
    Q_INVOKABLE QUrl folderUrl(int folder) const;
    // Whether anything but a folder is at the local file of url (a dangling link counts: writing
    // there would replace it).
    Q_INVOKABLE bool fileExists(const QUrl& url) const;

private:
    static QObject* _create(QQmlEngine* engine, QJSEngine* scriptEngine);
};
