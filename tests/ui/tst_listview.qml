import QtQuick 2.15
import QtTest 1.15
TestCase { name: "tst_listview"; function test_placeholder() { skip("not written yet") } }
