'use strict';

const { parseJson } = require('./http');

// Sign-in and token refresh at "/login".
function register(service) {
    service.router.on('POST', '/login', ({ req, body }) => {
        const userId = req.headers['x-user-id'];
        if (!userId)
            return { status: 400, json: { error: 'missing X-User-Id' } };
        const credentials = parseJson(body);
        if (!credentials || typeof credentials !== 'object' || typeof credentials.password !== 'string'
            || typeof credentials.hubSerialNumber !== 'string')
            return { status: 400, json: { error: 'malformed sign-in' } };
        const hub = service.hubs.get(credentials.hubSerialNumber);
        if (!hub || hub.password !== credentials.password)
            return { status: 401, json: { error: 'wrong credentials' } };
        hub.userId = userId;
        return {
            status: 200,
            json: { apiToken: service.issueToken(hub.serialNumber), apiTokenDuration: service.tokenDuration },
        };
    });

    service.router.on('PUT', '/login', ({ req }) => {
        const hub = service.authenticate(req);
        if (!hub)
            return { status: 401, json: { error: 'invalid or missing API token' } };
        return {
            status: 204,
            headers: {
                'X-Api-Token': service.issueToken(hub.serialNumber),
                'X-Api-Token-Duration': String(service.tokenDuration),
            },
        };
    });
}

module.exports = { register };
