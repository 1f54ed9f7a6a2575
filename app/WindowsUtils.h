#pragma once

#include <QString>

// The account helpers that sign-in and the hub identity need of the platform.
class WindowsUtils
{
public:
    // A stable, non-empty identifier of the local account running the program, in the form of a
    // security identifier: "S-1-5-21-" + three numbers taken from the machine id + "-" + the
    // user id. Empty when the account cannot be determined.
    static QString currentUserSid();

    // The same from explicit parts (machine id text and user id).
    static QString _sidFor(const QByteArray& machineId, uint userId);
};
