#pragma once

#include <QString>

// The program's private temporary folder (owner-only) as the hub's flows use it: each download
// or package gets a fresh owner-only file there, and a file is removed only when it really lies
// inside it, so a path from elsewhere (the user's files, a name another hub sent) is never deleted.
class TemporaryFolder
{
public:
    // path: the private temporary folder (firstStandardLocation of the temporary type); empty
    // leaves the folder unusable: nothing is reserved and nothing removed.
    explicit TemporaryFolder(const QString& path = QString());

    QString path() const { return m_path; }

    // Creates an empty file, readable and writable by its owner only, named prefix, six random
    // characters and suffix; its path, or "" with a log line. Neither part may hold a '/'.
    QString reserve(const QString& prefix, const QString& suffix) const;
    // The real path when path names a regular file (not a link) whose real folder is this folder
    // or lies inside it; "" otherwise.
    QString ownFile(const QString& path) const;
    // Removes the file when it is the folder's own (see ownFile); true when it was removed.
    bool remove(const QString& path) const;

    // Whether the text is a uuid, with or without braces and nothing else: the only ids that may
    // name a file.
    static bool isUuid(const QString& text);
    // The name that every file of the hub's pictures begins with; what an earlier run left behind
    // under it is removed at start.
    static QString picturePrefix();

private:
    QString m_path;
};
