#pragma once

#include "app/shell/HubNativeEventFilter.h"
#include "network/rest/PlovantAPI.h"

class QApplication;

// The long-lived objects of the running program. They are built in the order in which they
// depend on one another, each handed the objects it needs, and published to the interface where
// it uses them; they are destroyed in the reverse order, before the QML engine that refers to
// them. A subsystem adds its objects here, as members at their place in that order.
class ProgramServices
{
public:
    explicit ProgramServices(QApplication& application);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    // The cloud service's REST client; the board synchronisation and the hub controller share it.
    Plovant::PlovantAPI m_plovantAPI;
    // Keeps pen, fingers and mouse apart on the board; last, as it looks at every input event.
    // It drives the board once a board object exists.
    HubNativeEventFilter m_nativeEventFilter;
};
