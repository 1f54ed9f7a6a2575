'use strict';

const crypto = require('crypto');
const { parseJson } = require('./http');

// The release and hub service: the update information of a version, the installer download and
// the hub's renaming. A test publishes a release with control "/release":
//   { appVersionTag, appVersionCode, releaseNotes, forced, updateMethod,
//     installerBase64 | installerSize,   the installer's bytes (a size gives a fixed pattern)
//     md5Sum,                            stated digest (default: the installer's own)
//     downloadSize,                      stated size (default: the installer's length)
//     downloadUrl,                       default: this service's download path
//     throttleBytesPerSecond,            the download's pace (default: all at once)
//     servedBytes,                       bytes the download sends: the installer, then filler
//     contentLength,                     the download's declared length ("none": chunked)
//     updateInfoBytes, updateInfoLength } the same for the update information, whose release
//                                        notes are padded to that length
// Bodies given by a length are made as they are sent, so gigabytes cost the stand-in nothing.
// Without a release the update information answers 204.
function register(service) {
    service.release = null;

    service.setRelease = (input) => {
        if (!input || !input.appVersionTag) {
            service.release = null;
            return;
        }
        const installer = input.installerBase64 !== undefined
            ? Buffer.from(input.installerBase64, 'base64')
            : Buffer.alloc(input.installerSize || 4096, 'tessary-installer-');
        service.release = { ...input, installer };
    };

    service.router.on('GET', '/pub/releases/:application/:version/update/info', ({ baseUrl }) => {
        const release = service.release;
        if (!release)
            return { status: 204 };
        const digest = crypto.createHash('md5').update(release.installer).digest('hex');
        const answer = {
            status: 200,
            json: {
                downloadUrl: release.downloadUrl || `${baseUrl}/pub/releases/download/${encodeURIComponent(release.appVersionTag)}`,
                downloadSize: release.downloadSize !== undefined ? release.downloadSize : release.installer.length,
                md5Sum: release.md5Sum !== undefined ? release.md5Sum : digest,
                appVersionCode: release.appVersionCode || 0,
                appVersionTag: release.appVersionTag,
                updateMethod: release.updateMethod || 'installer',
                releaseNotes: release.releaseNotes || '',
                forced: !!release.forced,
            },
        };
        if (release.updateInfoBytes === undefined && release.updateInfoLength === undefined)
            return answer;
        const text = JSON.stringify({ ...answer.json, releaseNotes: '' });
        const at = text.indexOf('"releaseNotes":"') + '"releaseNotes":"'.length;
        const head = Buffer.from(text.slice(0, at), 'utf8');
        const tail = Buffer.from(text.slice(at), 'utf8');
        return {
            status: 200,
            headers: { 'Content-Type': 'application/json' },
            stream: { head, tail, size: Math.max(release.updateInfoBytes || 0, head.length + tail.length),
                contentLength: release.updateInfoLength },
        };
    });

    service.router.on('GET', '/pub/releases/download/:tag', ({ params }) => {
        const release = service.release;
        if (!release || release.appVersionTag !== params.tag)
            return { status: 404, json: { error: 'no such release' } };
        if (release.servedBytes !== undefined || release.contentLength !== undefined) {
            return {
                status: 200,
                headers: { 'Content-Type': 'application/octet-stream' },
                stream: { head: release.installer,
                    size: release.servedBytes !== undefined ? release.servedBytes : release.installer.length,
                    contentLength: release.contentLength },
            };
        }
        return {
            status: 200,
            headers: { 'Content-Type': 'application/octet-stream' },
            body: release.installer,
            throttleBytesPerSecond: release.throttleBytesPerSecond,
        };
    });

    service.router.on('PUT', '/sec/hub', ({ body, hub }) => {
        const input = parseJson(body);
        if (!input || typeof input !== 'object' || typeof input.hubName !== 'string' || !input.hubName.trim())
            return { status: 400, json: { error: 'malformed hub name' } };
        hub.hubName = input.hubName;
        return { status: 200, json: { hubName: hub.hubName } };
    });
}

module.exports = { register };
