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
//     throttleBytesPerSecond }           the download's pace (default: all at once)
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
        return {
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
    });

    service.router.on('GET', '/pub/releases/download/:tag', ({ params }) => {
        const release = service.release;
        if (!release || release.appVersionTag !== params.tag)
            return { status: 404, json: { error: 'no such release' } };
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
