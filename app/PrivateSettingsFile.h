#pragma once

#include <QSettings>
#include <QString>

#include <memory>

class QTemporaryDir;

// An INI file of the program's own (the settings file, the graphics settings file), opened so
// that it cannot be turned against the user or lose what it holds:
// - it is made owner-only before anything is written to it;
// - a symbolic link in its place is neither read nor written: the values then live in a scratch
//   file of this run only;
// - a file with lines that cannot be parsed is copied aside, owner-only, before anything writes
//   over it (the next write keeps only what could be parsed);
// - a file that cannot be read is left alone, and nothing is written to it.
// The owner says what the state means for it in its own log lines.
class PrivateSettingsFile
{
public:
    enum class State {
        Ready,
        SymbolicLink, // not used; the values live in the scratch file
        Unusable,     // not a regular file, or it could not be made; not used either
        FormatError,  // parsed as far as possible; copied to copyPath() first
        Unreadable,   // exists but cannot be read; it is not written either
    };

    explicit PrivateSettingsFile(const QString& path);
    ~PrivateSettingsFile();
    PrivateSettingsFile(const PrivateSettingsFile&) = delete;
    PrivateSettingsFile& operator=(const PrivateSettingsFile&) = delete;

    QSettings& settings() { return *m_settings; }
    const QSettings& settings() const { return *m_settings; }
    State state() const { return m_state; }
    QString path() const { return m_path; }
    // The copy of a file with a format error; empty when none could be made.
    QString copyPath() const { return m_copyPath; }

    // Writes pending changes to the file; false when they could not be written there.
    bool sync();

    // Copies a file byte for byte to a new owner-only file beside it named
    // "<name>.unreadable-<time>", without following links; the copy's path, or empty.
    static QString keepCopy(const QString& path);

private:
    QString m_path;
    State m_state = State::Ready;
    QString m_copyPath;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QSettings> m_settings;
};
