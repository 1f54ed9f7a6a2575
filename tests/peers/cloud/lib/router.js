'use strict';

// Routes by verb and path pattern ("/sec/hub/workspaces/:workspace"). Paths are compared
// segment by segment after percent-decoding each segment, so an encoded "/" inside an id stays
// inside its segment, as on the real service.
class Router {
    constructor() {
        this.routes = [];
    }

    on(method, pattern, handler) {
        this.routes.push({ method, parts: pattern.split('/').slice(1), handler });
    }

    // { handler, params } for the route, { methodNotAllowed: true } when only the verb differs,
    // or null.
    match(method, segments) {
        let pathMatched = false;
        for (const route of this.routes) {
            const params = matchParts(route.parts, segments);
            if (!params)
                continue;
            if (route.method === method)
                return { handler: route.handler, params };
            pathMatched = true;
        }
        return pathMatched ? { methodNotAllowed: true } : null;
    }
}

function matchParts(parts, segments) {
    if (parts.length !== segments.length)
        return null;
    const params = {};
    for (let i = 0; i < parts.length; ++i) {
        if (parts[i].startsWith(':'))
            params[parts[i].slice(1)] = segments[i];
        else if (parts[i] !== segments[i])
            return null;
    }
    return params;
}

// The decoded segments of a raw path ("/a/b%2Fc" gives ["a", "b/c"]); null when a segment is
// not valid percent-encoding.
function splitPath(rawPath) {
    try {
        return rawPath.split('/').slice(1).map((segment) => decodeURIComponent(segment));
    } catch (e) {
        return null;
    }
}

module.exports = { Router, splitPath };
