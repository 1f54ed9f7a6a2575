// The page side of the office-document web channel, shared by the document pages of the cloud
// stand-in and of the test page server: a page loads it beside Qt's qwebchannel.js and calls
//   var channel = openDocumentChannel(ipc, options)
// with the channel object "ipc" once the web channel is connected. It answers every request of
// the channel object (page, count, dimensions, page changes, presentation modes) and, with a
// session, shares the document with the other hubs' pages of it: each page gets the presence
// message of the hubs that have it open (its own hub first) whenever one comes, goes or turns a
// page; a presenting page (mode 1) passes its page to the watching pages (mode 2) at every turn and
// on "sendPresentationPosition", and a watching page shows it. The session talks over
// <url>/events (a stream of "presences" and "position" events) and POST <url>/page, <url>/mode
// and <url>/position, each with ?key=&hubId=.
// options:
//   pageCount         the number of pages
//   firstPage         the page shown first
//   show(page)        shows that page
//   pageSize(page)    [width, height] of the page
//   onMode(mode)      told of each presentation mode set (0 editing, 1 presenting, 2 watching)
//   seen(request)     told of each request that reached the page: "getPageCount",
//                     "setCurrentDocumentPage/3", "position/4" ...
//   session           {url, key, hubId}, or null: no shared session
// The page says itself when it has loaded (ipc.onDocumentLoadFinished). The answer's turnTo(page)
// turns the page as the user does.
(function () {
    'use strict';

    window.openDocumentChannel = function (ipc, options) {
        var shown = options.firstPage;
        var mode = 0;
        var seen = options.seen || function () {};
        var session = options.session;

        function sessionAddress(what, value) {
            return session.url + '/' + what + '?key=' + encodeURIComponent(session.key) + '&hubId='
                + encodeURIComponent(session.hubId) + (value === undefined ? '' : '&value=' + value);
        }
        function tell(what, value) {
            if (!session)
                return;
            var request = new XMLHttpRequest();
            request.open('POST', sessionAddress(what, value));
            request.send();
        }
        function turnTo(page) {
            page = Math.max(0, Math.min(options.pageCount - 1, page));
            shown = page;
            options.show(page);
            ipc.onGetCurrentDocumentPage(shown);
            tell('page', page);
        }

        ipc.getCurrentDocumentPage.connect(function () { seen('getCurrentDocumentPage'); ipc.onGetCurrentDocumentPage(shown); });
        ipc.getPageCount.connect(function () { seen('getPageCount'); ipc.onGetPageCount(options.pageCount); });
        ipc.setCurrentDocumentPage.connect(function (page) { seen('setCurrentDocumentPage/' + page); turnTo(page); });
        ipc.getPageDimensions.connect(function () {
            seen('getPageDimensions');
            var size = options.pageSize(shown);
            ipc.onGetPageDimensions(size[0], size[1]);
        });
        ipc.setPresentationMode.connect(function (value) {
            seen('setPresentationMode/' + value);
            mode = value;
            if (options.onMode)
                options.onMode(value);
            tell('mode', value);
        });
        ['sendPresentationPosition', 'endDemonstrationMode', 'showDemonstrationButton', 'hideDemonstrationButton'].forEach(function (name) {
            ipc[name].connect(function () { seen(name); });
        });
        ipc.sendPresentationPosition.connect(function () { if (mode === 1) tell('position'); });

        if (session) {
            var events = new EventSource(session.url + '/events?key=' + encodeURIComponent(session.key) + '&hubId='
                                         + encodeURIComponent(session.hubId) + '&page=' + shown);
            events.addEventListener('presences', function (event) { ipc.onUserPresences(event.data); });
            events.addEventListener('position', function (event) {
                if (mode !== 2)
                    return;
                var page = parseInt(event.data, 10);
                seen('position/' + page);
                turnTo(page);
            });
        }
        return { turnTo: turnTo, shown: function () { return shown; } };
    };
}());
