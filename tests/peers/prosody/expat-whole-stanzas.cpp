// Preloaded into the test XMPP server (prosody): every expat parser it makes parses what has come
// at once. Debian's expat (2.5.0-1+deb12u2 on) defers the parsing of a token that came in pieces
// until about as many bytes again have come, and Debian 12's lua-expat cannot turn that off: a
// large stanza (the hub server's event of a long item) waited on its stream for the next traffic.
// Where expat has no deferral, nothing changes.
#include <dlfcn.h>
#include <expat.h>

namespace {

using SetDeferral = XML_Bool (*)(XML_Parser, XML_Bool);

// Expat's own function of that name. Lua opens lua-expat, and so expat, as a local library: its
// functions are not found after this one in the process's order, but in expat itself (loaded
// already, as the library calling here depends on it).
template <typename Function>
Function next(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (!function) {
        static void* const expat = dlopen("libexpat.so.1", RTLD_NOW | RTLD_LOCAL);
        function = expat ? dlsym(expat, name) : nullptr;
    }
    return reinterpret_cast<Function>(function);
}

XML_Parser parsingAtOnce(XML_Parser parser)
{
    static const auto setDeferral = next<SetDeferral>("XML_SetReparseDeferralEnabled");
    if (parser && setDeferral)
        setDeferral(parser, XML_FALSE);
    return parser;
}

} // namespace

extern "C" {

XML_Parser XML_ParserCreate(const XML_Char* encoding)
{
    static const auto create = next<XML_Parser (*)(const XML_Char*)>("XML_ParserCreate");
    return create ? parsingAtOnce(create(encoding)) : nullptr;
}

XML_Parser XML_ParserCreateNS(const XML_Char* encoding, XML_Char separator)
{
    static const auto create = next<XML_Parser (*)(const XML_Char*, XML_Char)>("XML_ParserCreateNS");
    return create ? parsingAtOnce(create(encoding, separator)) : nullptr;
}

XML_Parser XML_ParserCreate_MM(const XML_Char* encoding, const XML_Memory_Handling_Suite* memory, const XML_Char* separator)
{
    static const auto create =
        next<XML_Parser (*)(const XML_Char*, const XML_Memory_Handling_Suite*, const XML_Char*)>("XML_ParserCreate_MM");
    return create ? parsingAtOnce(create(encoding, memory, separator)) : nullptr;
}

// A reset parser takes expat's defaults again.
XML_Bool XML_ParserReset(XML_Parser parser, const XML_Char* encoding)
{
    static const auto reset = next<XML_Bool (*)(XML_Parser, const XML_Char*)>("XML_ParserReset");
    if (!reset)
        return XML_FALSE;
    const XML_Bool done = reset(parser, encoding);
    parsingAtOnce(parser);
    return done;
}

} // extern "C"
