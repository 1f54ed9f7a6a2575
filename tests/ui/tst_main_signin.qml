import QtQuick 2.15
import QtTest 1.15
TestCase { name: "tst_main_signin"; function test_placeholder() { skip("not written yet") } }
