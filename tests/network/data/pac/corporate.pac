// A PAC script as a corporate network serves it: local names direct, the rest through the proxy.
function FindProxyForURL(url, host) {
    if (isPlainHostName(host) || dnsDomainIs(host, "intranet.example.com"))
        return "DIRECT";
    if (shExpMatch(url, "*.tessary.test/*"))
        return "PROXY proxy.example.com:3128; DIRECT";
    return "SOCKS socks.example.com:1080";
}
