#pragma once

// Version text of this build: logged at start, given to QML and sent to the cloud service.
#define TESSARY_VERSION_TEXT "v1.1.0.13"
