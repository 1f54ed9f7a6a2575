import QtQuick 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/qml-document-panel"
import "qrc:/qml-document-panel/DocumentWindowAddress.js" as Address
import "qrc:/assets.js" as Assets

// The document window with its page replaced (no web engine here) and the real channel object:
// the address without the token, the status machine with the two 6000 ms returns to editing on
// the test clock, the invitation box, the presenting and watching bars with names from other
// hubs as plain text, the page's error, minimizing; and pictures of the bars.
Item {
    id: root
    width: 1920
    height: 1080

    Component {
        id: windowComponent
        DocumentWindow {
            x: 300
            y: 100
            pageSource: "qrc:/fakes/board/FakeDocumentPage.qml"
        }
    }

    UiTestCase {
        id: testCase
        name: "DocumentWindow"
        when: windowShown

        property var win: null

        function init() {
            callLog.clear()
            CANVAS_MANAGER.currentCanvasId = "ws-9"
            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }, { hubId: "7654321" }]
            CANVAS_MANAGER.otherHub = { hubId: "7654321", hubName: "<b>Lab</b>" }
            hubConnectionManager.workspaceInviteToFileStatus = -1
            documentFixture.clear()
            documentFixture.add("u-pdf", "Report.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, Date.now())
            documentFixture.addHub("u-pdf", "1234567", "Boardroom 3")
            documentFixture.addHub("u-pdf", "7654321", "<b>Lab</b>")
            testSupport.setContextValue("DOCUMENT_MODEL_LIST", documentFixture.list)
        }

        function open(properties) {
            var values = { documentUri: "https://service.test/doc/u-pdf?ts=1&authTokenContent=SECRET&user=Boardroom",
                           title: "Report.pdf", mimeType: "pdf", uid: "u-pdf" }
            for (var key in properties)
                values[key] = properties[key]
            win = createTemporaryObject(windowComponent, root, values)
            verify(win !== null)
            return win
        }

        function part(name) {
            var found = findChild(win, name)
            verify(found !== null, name)
            return found
        }

        function click(item) {
            verify(item.visible, item.objectName)
            if (item.parent)
                waitForItemPolished(item.parent)
            mouseClick(item)
        }

        function loaded() {
            win.ipc.documentLoadedFinished()
        }

        // A hub's green bubble in the item's area of the window's picture, with the white of an
        // initial inside it.
        function initialShownIn(item) {
            waitForRendering(root, 2000)
            var image = grabImage(root)
            var corner = item.mapToItem(root, 0, 0)
            var left = root.width, top = root.height, right = -1, bottom = -1
            for (var y = Math.round(corner.y); y < Math.round(corner.y + item.height); ++y) {
                for (var x = Math.round(corner.x); x < Math.round(corner.x + item.width); ++x) {
                    var c = image.pixel(x, y)
                    if (Math.abs(c.r * 255 - 0x0c) + Math.abs(c.g * 255 - 0xc5) + Math.abs(c.b * 255 - 0x9b) < 30) {
                        left = Math.min(left, x)
                        right = Math.max(right, x)
                        top = Math.min(top, y)
                        bottom = Math.max(bottom, y)
                    }
                }
            }
            if (right - left < 20 || bottom - top < 20)
                return false
            // Inside the circle, clear of its edge and of the box's white around it.
            var reach = (right - left) * 0.3
            var white = 0
            for (y = Math.round((top + bottom) / 2 - reach); y <= (top + bottom) / 2 + reach; ++y) {
                for (x = Math.round((left + right) / 2 - reach); x <= (left + right) / 2 + reach; ++x) {
                    c = image.pixel(x, y)
                    if (c.r > 0.85 && c.g > 0.85 && c.b > 0.85)
                        ++white
                }
            }
            return white >= 6
        }

        function presences(count) {
            var users = [{ hubId: "1234567", page: 0 }, { hubId: "7654321", page: 4 }].slice(0, count)
            win.ipc.userPresences(JSON.stringify({ users: users }))
        }

        function test_addressWithoutToken() {
            open({})
            var address = String(callLog.lastArguments("page.address")[0])
            verify(address.indexOf("SECRET") < 0, address)
            compare(address, "https://service.test/doc/u-pdf?ts=1&user=Boardroom")
            compare(Address.windowAddress("https://service.test/doc/u-pdf", 17, "Board room", "ws-9", "1234567", true),
                    "https://service.test/doc/u-pdf?ts=17&authTokenHeader=X-Api-Token&user=Board%20room&workspaceId=ws-9&hubId=1234567&presentationMode=2")
        }

        function test_loadingToEditing() {
            open({})
            compare(win.state, "loading")
            verify(part("loadingCover").visible)
            var modes = signalSpyFor(win.ipc, "setPresentationMode")
            loaded()
            compare(win.state, "editing")
            verify(!part("loadingCover").visible)
            verify(win.webEngineFullLoaded)
            verify(modes.count >= 1, "the page is told it is edited")
            // A page error after a successful load still shows the error.
            findChild(win, "pageLoader").item.pageError("HUB:error: conversion failed")
            verify(part("errorCover").visible)
        }

        function test_inviteTimesOut() {
            open({})
            loaded()
            verify(part("presentButton").enabled)
            click(part("presentButton"))
            var box = win.documentInvitation
            verify(box !== null)
            compare(findChild(box, "invitedHubName").text, "<b>Lab</b>")
            compare(findChild(box, "invitedHubName").textFormat, Text.PlainText)
            click(findChild(box, "sendInviteButton"))
            compare(win.state, "inviting")
            compare(win.documentInvitation, null)
            compare(callLog.lastArguments("hubConnectionManager.inviteToFile"), ["7654321", "ws-9", "u-pdf", "Report.pdf"])
            compare(part("invitationText").text, "Invitation sent. Awaiting response.")
            win.cancelInvitation()
            compare(win.state, "inviting-timeout")
            compare(part("invitationText").text, "Due to no response, your invitation has timed out.")
            verify(!part("cancelInvitationButton").visible)
            compare(win.returnTimer.interval, 6000)
            win.returnTimer.advance(5999)
            compare(win.state, "inviting-timeout")
            win.returnTimer.advance(1)
            compare(win.state, "editing")
            // A time-out outside inviting changes nothing.
            win.cancelInvitation()
            compare(win.state, "editing")
        }

        function test_rejected() {
            open({})
            loaded()
            win._sendInvitation("7654321", "Lab")
            win.invitationRejected()
            compare(win.state, "rejected")
            compare(part("invitationText").text, "Sorry, your invitation has been rejected.")
            compare(win.rejectTimer.interval, 6000)
            win.rejectTimer.advance(6000)
            compare(win.state, "editing")
        }

        function test_cancelInviting() {
            open({})
            loaded()
            win._sendInvitation("7654321", "Lab")
            click(part("cancelInvitationButton"))
            compare(win.state, "editing")
            compare(callLog.count("hubConnectionManager.cancelInviteToFile"), 1)
        }

        // The top bar shows the document's type beside its title.
        function test_topBarIcon_data() {
            return [
                { tag: "pdf", mimeType: "pdf", icon: Assets.ICON_PDF.asset },
                { tag: "docx", mimeType: "docx", icon: Assets.ICON_WORD.asset },
                { tag: "doc", mimeType: "doc", icon: Assets.ICON_WORD.asset },
                { tag: "pptx", mimeType: "pptx", icon: Assets.ICON_PPT.asset },
                { tag: "xls", mimeType: "xls", icon: Assets.ICON_XLS.asset },
            ]
        }

        function test_topBarIcon(data) {
            open({ mimeType: data.mimeType })
            var icon = part("documentIcon")
            verify(icon.visible)
            compare(icon.source, data.icon)
            compare(icon.status, Image.Ready)
            var title = part("windowTitle")
            waitForItemPolished(title.parent)
            verify(icon.mapToItem(win, 0, 0).x + icon.width <= title.mapToItem(win, 0, 0).x, "the icon comes before the title")
            verify(part("topBar").contains(part("topBar").mapFromItem(icon, icon.width / 2, icon.height / 2)))
        }

        // Presenting: "accepted, connecting" until the watcher has the page, then a turning ring
        // with the play sign, the watcher's initial and its name in bold, as plain text. The ring
        // turns only while it shows: a turning animator has the whole screen redrawn at every frame.
        function test_presenting() {
            open({})
            loaded()
            verify(!part("presentingRingTurn").running, "the presenting ring turns while the document is edited")
            win.inviteAccepted("7654321")
            compare(win.state, "presenting")
            verify(part("presentingText").visible)
            compare(part("presentingText").text, "Invitation accepted. Now connecting…")
            verify(!part("presentingRow").visible)
            presences(2)
            verify(!part("presentingText").visible)
            verify(part("presentingRow").visible)
            verify(part("presentingSpinner").visible)
            verify(part("presentingRingTurn").running)
            compare(part("presentingLabel").text, "You’re presenting…")
            verify(part("watcherInitial").visible)
            compare(part("watcherInitial").children[0].text, "<")
            compare(part("watcherName").text, "<b>Lab</b>")
            compare(part("watcherName").textFormat, Text.PlainText)
            verify(part("watcherName").font.bold)
            compare(part("watchingLabel").text, "watching")
            click(part("stopButton"))
            compare(callLog.lastArguments("hubConnectionManager.stopFilePresentation"), ["7654321", "ws-9", "u-pdf", "Report.pdf"])
            compare(win.state, "editing")
            verify(!part("presentingRingTurn").running, "the presenting ring turns after the presentation stopped")
        }

        function test_watching() {
            open({ initAsWhatching: true, hubIdToWatch: "7654321" })
            loaded()
            compare(win.state, "watching")
            compare(win.connectedHubId, "7654321")
            verify(part("watchingLayer").visible, "the page takes no touch while watching")
            presences(2)
            compare(part("watchingText").text, "<b>Lab</b> is presenting...")
            compare(part("watchingText").textFormat, Text.PlainText)
            click(part("leaveButton"))
            compare(callLog.lastArguments("hubConnectionManager.leaveFilePresentation"), ["7654321", "ws-9", "u-pdf", "Report.pdf"])
            compare(win.state, "editing")
        }

        // The presenter stops before the page has loaded: the window never watches.
        function test_stoppedBeforeLoad() {
            open({ initAsWhatching: true, hubIdToWatch: "7654321" })
            win.stopPresenting()
            compare(win.state, "loading")
            loaded()
            compare(win.state, "editing")
        }

        function test_editingBar() {
            open({})
            loaded()
            compare(part("viewersText").text, "No other Workspaces are viewing this document.")
            presences(2)
            compare(part("viewersText").text, "<b>Lab</b> is viewing this document.")
            compare(part("viewersText").textFormat, Text.PlainText)
            // The other hub, by its initial and name, its page, and Go to.
            mouseClick(part("viewersText"))
            verify(part("goToBox").visible)
            compare(part("goToText").text, "<b>Lab</b> On page 5")
            verify(initialShownIn(part("goToBox")), "no initial of the other hub in the go-to box")
            compare(part("goToInitial").children[0].text, "<")
            var pages = signalSpyFor(win.ipc, "setCurrentDocumentPage")
            click(part("goToButton"))
            compare(pages.count, 1)
            compare(pages.signalArguments[0][0], 4)
            // Inert while a file invitation of this hub is pending; Present disabled while alone.
            hubConnectionManager.workspaceInviteToFileStatus = 0
            verify(!part("editingBar").enabled)
            hubConnectionManager.workspaceInviteToFileStatus = -1
            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }]
            verify(!part("presentButton").enabled)
            compare(part("viewersText").text, "No other Workspaces are connected to this session.")
        }

        // The hub server names the other hub after the window knows it is there (the page's
        // presences, the answer to the invitation): the bars show its name once it comes.
        function test_namesComeLater_data() {
            return [
                { tag: "presenting", watch: false, part: "watcherName", before: "", after: "Lab" },
                { tag: "watching", watch: true, part: "watchingText", before: " is presenting...", after: "Lab is presenting..." },
                { tag: "editing", watch: null, part: "viewersText", before: " is viewing this document.", after: "Lab is viewing this document." },
            ]
        }

        function test_namesComeLater(data) {
            documentFixture.clear()
            documentFixture.add("u-pdf", "Report.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, Date.now())
            documentFixture.addHub("u-pdf", "1234567", "Boardroom 3")
            open(data.watch === true ? { initAsWhatching: true, hubIdToWatch: "7654321" } : {})
            loaded()
            if (data.watch === false)
                win.inviteAccepted("7654321")
            presences(2)
            compare(part(data.part).text, data.before)
            documentFixture.addHub("u-pdf", "7654321", "Lab")
            compare(part(data.part).text, data.after)
            if (data.watch === false)
                compare(part("watcherInitial").children[0].text, "L")
        }

        function test_minimize() {
            open({})
            loaded()
            compare(win.height, 768)
            compare(win.width, 514)
            var x = win.x
            click(part("minimizeButton"))
            compare(win.height, 40)
            verify(!part("bottomBar").visible)
            click(part("minimizeButton"))
            compare(win.height, 768)
            compare(win.x, x)
        }

        function test_slides() {
            open({ mimeType: "pptx", title: "Deck.pptx" })
            compare(win.width, 800)
            compare(win.height, 600)
            compare(win.counterIndicator, "slide")
            verify(win.ipc.isPPTX)
            var hidden = signalSpyFor(win, "hideDemonstrationButton")
            win.otherHubOpeningDocument("7654321")
            compare(win.openingHubId, "7654321")
            compare(hidden.count, 1)
            win.otherHubClosingDocument()
            compare(win.openingHubId, "")
        }

        function shoot(name) {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            wait(100)
            waitForRendering(root, 2000)
            var path = folder + "/" + name + ".png"
            grabImage(root).save(path)
            testSupport.announce("Screenshot: " + path)
        }

        function test_screenshots() {
            open({})
            shoot("docwindow-1-loading")
            loaded()
            presences(2)
            shoot("docwindow-2-editing")
            mouseClick(part("viewersText"))
            shoot("docwindow-2-go-to")
            mouseClick(part("viewersText"))
            click(part("presentButton"))
            shoot("docwindow-3-invitation-box")
            click(findChild(win.documentInvitation, "sendInviteButton"))
            shoot("docwindow-4-inviting")
            win.cancelInvitation()
            shoot("docwindow-5-timeout")
            win.returnTimer.advance(6000)
            win.inviteAccepted("7654321")
            shoot("docwindow-6-presenting")
            win.leavePresenting()
            win.acceptInvitation("7654321")
            shoot("docwindow-7-watching")
            win.leavePresenting()
            win.invitationRejected()
            shoot("docwindow-8-rejected")
            findChild(win, "pageLoader").item.pageError("HUB:error: x")
            shoot("docwindow-9-load-error")
        }
    }
}
