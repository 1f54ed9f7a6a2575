#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The program's own folders.
//
// The machine-wide data folder (settings file, logs, crash dumps, recent hubs) lies below the
// data root: the folder named by TESSARY_DATA_ROOT when it is set (tests and kiosk
// deployments), else the user's XDG data home. The temporary folder is private to the user
// (mode 0700) rather than the shared /tmp: downloaded installers and the feedback package
// pass through it.

// A list with exactly one entry: the folder of the given location type, or an empty text when
// the type is not one the program uses (with a warning) or the folder cannot be found.
QStringList standardLocations(QStandardPaths::StandardLocation type);
QString firstStandardLocation(QStandardPaths::StandardLocation type);

// The data folder, "<data root>/BrindlewickTechnologiesLtd/TessaryWorkspace", created when
// missing. Empty when it cannot be created.
QString applicationDataFolder();

// The user's private folder of the program, "<XDG cache home>/BrindlewickTechnologiesLtd/TessaryWorkspace",
// created with mode 0700. Holds the temporary folder and the web engine's profile.
QString privateUserFolder();

// Creates a folder (and its parents) and makes the folder itself readable by the owner only.
bool makePrivateFolder(const QString& path);

// Whether a folder may hold the program's private files: empty when it belongs to the user
// running the program and nobody else may write to it; otherwise why not, in words for the user
// ("it belongs to another user (uid 1001)"). A folder that does not exist has no problem.
QString privateFolderProblem(const QString& path);

// What preparePrivateFile found at the path.
enum class PrivateFile {
    Ready,        // a regular file, readable and writable by its owner only
    Missing,      // not there, and it cannot be made (a folder that cannot be written)
    SymbolicLink, // left alone: the program never reads or writes through a link
    Unusable,     // not a regular file
};

// Makes a file of the program private before a settings layer writes it: creates it empty and
// owner-only when it is missing and narrows the mode of an existing one to the owner, without
// ever following a symbolic link. The settings layer replaces the file through a temporary file
// that keeps the mode of the file it replaces.
PrivateFile preparePrivateFile(const QString& path);
