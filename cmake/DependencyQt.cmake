# Qt 5.15 from Debian. Every Qt module the program or its tests use is listed here.
find_package(Qt5 5.15 REQUIRED COMPONENTS
    Core Gui Widgets Qml Quick QuickControls2 Network Xml Script Svg
    WebEngine WebChannel WebSockets Multimedia Test QuickTest)
