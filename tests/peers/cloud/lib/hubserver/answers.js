'use strict';

// The hub server's answers to the eight requests a hub sends, and the scripted deviations a test
// asks for. Everything is built as XML text: the tests need answers a real server would never
// send (wrong ids, errors that repeat the request, silence).

const { escape } = require('./xmltext');

// element name -> how the default answer fills the element
const REQUESTS = new Set([
    'get-hub-jid', 'open-workspace', 'join-workspace', 'leave-workspace',
    'open-board', 'close-board', 'open-file', 'close-file',
]);

function attributes(pairs) {
    return pairs
        .filter(([, value]) => value !== undefined && value !== null && value !== '')
        .map(([name, value]) => ` ${name}="${escape(String(value))}"`)
        .join('');
}

function hubInfo(hub) {
    if (!hub) return '';
    return `<hub-info${attributes([['name', hub.name], ['id', hub.id]])}/>`;
}

function presence(hubs) {
    if (!hubs || hubs.length === 0) return '';
    return `<presence>${hubs.map(hubInfo).join('')}</presence>`;
}

// At most this many hubs share a workspace, unless the test sets another limit.
const WORKSPACE_LIMIT = 2;

// The hub server's own answer to an open, join or leave of a workspace when no rule says
// otherwise: the workspaces' hubs are kept in `workspaces` (id -> {hubs: [hub ids], in order}).
// A workspace another hub holds is "ongoing" for an open (naming the first holder), a join beyond
// the limit is "full".
function workspaceOutcome(name, workspaceId, sender, workspaces, directory, limit = WORKSPACE_LIMIT) {
    let workspace = workspaces.get(workspaceId);
    if (!workspace) {
        workspace = { hubs: [] };
        workspaces.set(workspaceId, workspace);
    }
    const holds = workspace.hubs.includes(sender);
    if (name === 'leave-workspace') {
        workspace.hubs = workspace.hubs.filter((hub) => hub !== sender);
        return {};
    }
    if (name === 'open-workspace' && !holds && workspace.hubs.length > 0) {
        const holder = workspace.hubs[0];
        const entry = directory.get(holder);
        return { status: 'ongoing', hubInfo: { id: holder, name: entry ? entry.name : holder } };
    }
    if (name === 'join-workspace' && !holds && workspace.hubs.length >= limit)
        return { status: 'full' };
    if (!holds)
        workspace.hubs.push(sender);
    return {};
}

// The answer element for a request, from the request's own attributes, the hub directory and the
// rule that applies (if any).
function answerElement(name, attrs, directory, rule) {
    rule = rule || {};
    switch (name) {
    case 'get-hub-jid': {
        const entry = directory.get(attrs['hub-id']);
        const status = rule.status !== undefined ? rule.status : entry && entry.status;
        const jid = rule.hubJid !== undefined ? rule.hubJid : entry && entry.jid;
        const hub = rule.hubInfo !== undefined ? rule.hubInfo : entry && { id: attrs['hub-id'], name: entry.name };
        return `<get-hub-jid${attributes([['hub-id', attrs['hub-id']], ['status', status], ['hub-jid', jid]])}>${hubInfo(hub)}</get-hub-jid>`;
    }
    case 'open-workspace':
    case 'join-workspace': {
        const fallback = name === 'open-workspace' ? 'open' : 'joined';
        const status = rule.status !== undefined ? rule.status : fallback;
        const workspaceId = rule.workspaceId !== undefined ? rule.workspaceId : attrs['workspace-id'];
        return `<${name}${attributes([['workspace-id', workspaceId], ['status', status]])}>${hubInfo(rule.hubInfo)}</${name}>`;
    }
    case 'leave-workspace':
        return `<leave-workspace${attributes([['workspace-id', rule.workspaceId !== undefined ? rule.workspaceId : attrs['workspace-id']]])}/>`;
    case 'open-board':
    case 'close-board':
        return `<${name}${attributes([['workspace-id', attrs['workspace-id']], ['board-id', attrs['board-id']]])}>` +
            `${name === 'open-board' ? presence(rule.presence) : ''}</${name}>`;
    case 'open-file':
    case 'close-file':
        return `<${name}${attributes([['workspace-id', attrs['workspace-id']], ['file-uuid', attrs['file-uuid']]])}>` +
            `${name === 'open-file' ? presence(rule.presence) : ''}</${name}>`;
    default:
        return '';
    }
}

// The hub id of the directory entry whose address sent the request; the address itself when no
// entry has it.
function senderHubId(from, directory) {
    for (const [hubId, entry] of directory)
        if (entry.jid && entry.jid.toLowerCase() === String(from).toLowerCase()) return hubId;
    return from;
}

// The whole answer stanza, or null when the rule says to stay silent.
function answerStanza({ request, name, attrs, directory, rule, namespace, component, workspaces, limit }) {
    if (rule && rule.silent) return null;
    if (!rule && workspaces && ['open-workspace', 'join-workspace', 'leave-workspace'].includes(name))
        rule = workspaceOutcome(name, attrs['workspace-id'], senderHubId(request.attrs.from, directory), workspaces, directory, limit);
    const id = rule && rule.wrongId ? `wrong-${request.attrs.id}` : request.attrs.id;
    const from = rule && rule.from ? rule.from : component;
    const wrapper = (inner) => `<hub xmlns="${escape(namespace)}" ts="${Date.now()}">${inner}</hub>`;
    const element = answerElement(name, attrs, directory, rule);
    if (rule && rule.error) {
        const error = rule.error;
        const code = error.code !== undefined ? ` code="${error.code}"` : '';
        const body = error.withElement ? wrapper(element) : '';
        return `<iq type="error" id="${escape(id)}" to="${escape(request.attrs.from)}" from="${escape(from)}">${body}` +
            `<error type="${escape(error.type || 'cancel')}"${code}>` +
            `<${error.condition || 'item-not-found'} xmlns="urn:ietf:params:xml:ns:xmpp-stanzas"/></error></iq>`;
    }
    if (name === 'get-hub-jid' && !directory.has(attrs['hub-id']) && !(rule && rule.status)) {
        return `<iq type="error" id="${escape(id)}" to="${escape(request.attrs.from)}" from="${escape(from)}">` +
            '<error type="cancel" code="404"><item-not-found xmlns="urn:ietf:params:xml:ns:xmpp-stanzas"/></error></iq>';
    }
    const type = rule && rule.type ? rule.type : 'result';
    return `<iq type="${escape(type)}" id="${escape(id)}" to="${escape(request.attrs.from)}" from="${escape(from)}">` +
        `${wrapper(element)}</iq>`;
}

module.exports = { REQUESTS, answerStanza, senderHubId, hubInfo, attributes, WORKSPACE_LIMIT };
