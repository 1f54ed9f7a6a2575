# Qt 5.15 from Debian. Every Qt module the program or its tests use is listed here.
find_package(Qt5 5.15 REQUIRED COMPONENTS
    Core Gui Widgets Qml Quick QuickControls2 Network Xml Script Svg
    WebEngine WebChannel WebSockets Multimedia Test QuickTest)

# Qt Test compiles the absolute build directory into every test (QT_TESTCASE_BUILDDIR), which
# makes each checkout's tests miss the compiler cache of every other checkout. Our tests find their
# data beside their executable instead (tessary_add_test links a test folder's data/ there).
get_target_property(tessary_qt_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER tessary_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${tessary_qt_test_definitions}")
