#pragma once

#include <QString>

// Who the program is: the names Qt knows it by (the native settings store and Qt's standard
// paths follow them) and the names of its folders. Everything that names the organisation or the
// program takes the name from here.
//
// A few names say "Sarvik Hub" on purpose, not "Tessary Workspace": the version line of the log
// ("Sarvik Hub Version: "), the single-instance lock ("Sarvik-Hub"), the temporary pictures
// ("Sarvik Hub.*.png") and the interface's "Sarvik-Hub is closing..." line. They are the hub's
// name from before it was called Tessary Workspace, kept where people, files and other programs
// look for it. They stay as they are; do not align them with the program's name.
namespace ApplicationIdentity {

inline constexpr char kOrganizationName[] = "BrindlewickTechnologiesLtd";
// The maker's web domain. The reserved ".test" domain keeps a build that was never provisioned
// from naming anybody's.
inline constexpr char kOrganizationDomain[] = "brindlewick.test";
inline constexpr char kApplicationName[] = "Tessary Workspace";
// The program's folder below the organisation's, in the data root and in the cache home.
inline constexpr char kFolderName[] = "TessaryWorkspace";

// The hub's earlier name (see above) and the key of its single-instance lock.
inline constexpr char kHubName[] = "Sarvik Hub";
inline constexpr char kInstanceKey[] = "Sarvik-Hub";

// Sets the organisation name, the organisation domain and the application name of the
// application object (they may be set before the application object exists).
void apply(const QString& organizationName, const QString& organizationDomain, const QString& applicationName);

// The same with the program's own names.
void apply();

} // namespace ApplicationIdentity
