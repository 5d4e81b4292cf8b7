// hub-server.js: the caregivers' page's only way to a facility's CouchDB:
// logging in with CouchDB's session (POST /_session; the browser keeps its
// cookie, sent with every request through credentials: 'include'), reading
// the design document's views, logging out. Every failure comes out as a
// HubError whose kind the page turns into words a caregiver can act on; the
// password is used for the one login request and kept nowhere.
// window.KettavoHubServer.
'use strict';

(function () {
  const LOCAL_HOSTS = ['localhost', '127.0.0.1', '[::1]'];
  const DESIGN = '_design/kettavo';
  // Beyond this a request is taken as unanswered.
  const TIMEOUT_MS = 20000;

  class HubError extends Error {
    // kind: address, https, unreachable, password, database, read, design, session, server.
    constructor(kind, detail) {
      super(kind + (detail ? ': ' + detail : ''));
      this.kind = kind;
    }
  }

  // The server's address as the page calls it, or a HubError: https://,
  // except to this computer.
  function serverAddress(text) {
    let url;
    try {
      url = new URL(String(text).trim());
    } catch (e) {
      throw new HubError('address');
    }
    if ((url.protocol !== 'https:' && url.protocol !== 'http:') || !url.hostname ||
        url.username || url.password || url.search || url.hash) {
      throw new HubError('address');
    }
    if (url.protocol === 'http:' && !LOCAL_HOSTS.includes(url.hostname)) throw new HubError('https');
    return url.origin + url.pathname.replace(/\/+$/, '');
  }

  class Server {
    constructor(address, database) {
      this.base = serverAddress(address);
      this.database = String(database).trim();
      if (!/^[a-z][a-z0-9_$()+/-]*$/.test(this.database)) throw new HubError('database');
    }

    async request(method, path, body) {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), TIMEOUT_MS);
      let answer;
      try {
        answer = await fetch(this.base + path, {
          method, credentials: 'include', cache: 'no-store', signal: abort.signal,
          headers: body === undefined ? {Accept: 'application/json'}
            : {Accept: 'application/json', 'Content-Type': 'application/json'},
          body: body === undefined ? undefined : JSON.stringify(body),
        });
      } catch (e) {
        // Refused, unanswered, a certificate not trusted, or the server not
        // allowing this site (CORS): the browser tells them apart to nobody.
        throw new HubError('unreachable', String(e));
      } finally {
        clearTimeout(timer);
      }
      let value = null;
      try {
        value = JSON.parse(await answer.text());
      } catch (e) {
        value = null;
      }
      return {status: answer.status, value};
    }

    // Logs in as a caregiver and checks that the database is there to read.
    async login(name, password) {
      const session = await this.request('POST', '/_session', {name, password});
      if (session.status === 401) throw new HubError('password');
      if (session.status !== 200 || !session.value || session.value.ok !== true) {
        throw new HubError('server', 'HTTP ' + session.status);
      }
      const info = await this.request('GET', '/' + encodeURIComponent(this.database));
      if (info.status === 404) throw new HubError('database');
      if (info.status === 401 || info.status === 403) throw new HubError('read');
      if (info.status !== 200) throw new HubError('server', 'HTTP ' + info.status);
      return {name: session.value.name};
    }

    async logout() {
      try {
        await this.request('DELETE', '/_session');
      } catch (e) {
        // Gone already, or unreachable: the cookie ends with its time anyway.
      }
    }

    // A view's answer: its query's members are JSON-encoded as CouchDB reads them.
    async view(name, query) {
      const params = Object.entries(query || {}).map(([key, value]) =>
        encodeURIComponent(key) + '=' + encodeURIComponent(JSON.stringify(value))).join('&');
      const path = '/' + encodeURIComponent(this.database) + '/' + DESIGN + '/_view/' + name +
                   (params ? '?' + params : '');
      const answer = await this.request('GET', path);
      if (answer.status === 200 && answer.value && Array.isArray(answer.value.rows)) {
        return answer.value;
      }
      if (answer.status === 401) throw new HubError('session');
      if (answer.status === 403) throw new HubError('read');
      if (answer.status === 404) throw new HubError('design');
      throw new HubError('server', 'HTTP ' + answer.status);
    }
  }

  window.KettavoHubServer = Object.freeze({Server, HubError, serverAddress});
})();
