#include "app/Logging.h"

#include <cstring>

namespace tessary::log {

QByteArray qualifiedName(const char* prettyFunction)
{
    if (!prettyFunction)
        return QByteArray();
    const char* begin = prettyFunction;
    const size_t length = std::strlen(prettyFunction);

    // The parameter list of the named function is the first '(' outside template brackets,
    // skipping "operator()" and "operator<" style names.
    int depth = 0;
    size_t open = length;
    for (size_t i = 0; i < length; ++i) {
        const char c = begin[i];
        if (c == '<') {
            if (i >= 8 && std::strncmp(begin + i - 8, "operator", 8) == 0)
                continue;
            ++depth;
        } else if (c == '>') {
            if (i >= 9 && std::strncmp(begin + i - 9, "operator-", 9) == 0)
                continue;
            if (depth > 0)
                --depth;
        } else if (c == '(' && depth == 0) {
            if (i >= 8 && std::strncmp(begin + i - 8, "operator", 8) == 0 && i + 1 < length && begin[i + 1] == ')') {
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    if (open == length)
        return QByteArray(prettyFunction);

    // Walk back to the blank that separates the return type, outside template brackets.
    size_t start = 0;
    depth = 0;
    for (size_t i = open; i-- > 0;) {
        const char c = begin[i];
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return QByteArray(begin + start, int(open - start));
}

} // namespace tessary::log
